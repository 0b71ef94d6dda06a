# Writes the bytes of a string-table file into a C++ source, so that the program's own table is
# part of the library. The library parses it at first use with the reader of language modules.
#   cmake -DINPUT=<table.txt> -DOUTPUT=<source.cpp> -DSYMBOL=<name> -P EmbedStrings.cmake
# The source defines `const unsigned char SYMBOL[]` (zero-terminated) and `SYMBOL_size`.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
# Sixteen bytes a line keeps the generated lines short.
string(REPEAT "[0-9a-f]" 32 line_of_hex)
string(REGEX REPLACE "(${line_of_hex})" "\\1\n    " bytes "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
file(WRITE "${OUTPUT}"
"// Generated from ${INPUT}; edit that file.\n"
"#include <cstddef>\n\n"
"extern const unsigned char ${SYMBOL}[];\n"
"extern const std::size_t ${SYMBOL}_size;\n\n"
"const unsigned char ${SYMBOL}[] = {\n    ${bytes}0x00};\n"
"const std::size_t ${SYMBOL}_size = ${size};\n")
