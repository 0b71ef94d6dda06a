#pragma once

class sAttributes;
class sWritableContext;

// Writes the lines of the list's own attributes in their order, as each attribute's
// write(sWritableContext&) makes its line, for a context whose lines carry neither views nor
// aliases. The lines of plain attributes are made here, the others by their own write.
void write_attribute_lines(sWritableContext& context, const sAttributes& list);
