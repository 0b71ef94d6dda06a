#include <panes/LindralListItem.h>

LindralListItem::LindralListItem(sElement* element) : element(element) {}

LindralListItem::~LindralListItem() = default;
