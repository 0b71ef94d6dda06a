#include <model/nodes/pxbNode.h>

pxbProcess::~pxbProcess() = default;
