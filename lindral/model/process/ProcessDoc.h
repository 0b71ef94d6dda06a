#pragma once

#include <kesto/sElement.h>

// The process-diagram document of one workplace document: an untyped holder element for the
// diagrams the process view shows; it has no model and no file. The document record owns it.
class ProcessDoc : public sElement
{
public:
    ProcessDoc();
    ProcessDoc(const ProcessDoc&) = delete;
    ProcessDoc& operator=(const ProcessDoc&) = delete;
    ~ProcessDoc() override;
};
