/*
 * Defines the constructor and destructor out of line, both defaulted.
 */
#include <diagrams/ProcessDoc.h>

ProcessDoc::ProcessDoc() = default;

ProcessDoc::~ProcessDoc() = default;
