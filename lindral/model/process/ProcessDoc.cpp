#include <model/process/ProcessDoc.h>

ProcessDoc::ProcessDoc() = default;

ProcessDoc::~ProcessDoc() = default;
