#pragma once

#include <model/core/lxSubscriber.h>

// Runs what the user opens when it is neither a tree branch nor a pane: a file-based activity
// or an external application named by a file path (a program is started, a document opened
// through the desktop), and a process-model application (started by the back end). One per
// document; the document record owns it.
class aStarter : public lxSubscriber
{
public:
    // For the record (not owned) that makes it; null: the document active now.
    explicit aStarter(const OC_Document* record = nullptr);
    ~aStarter() override;

    void process(sEvent& event) override;

    // Starts or opens the file a path names, or tells the user why not.
    static void start_file(const std::string& path);
};
