# Writes the network file NETWORK as a C++ source OUTPUT holding its bytes,
# the array nnue.cpp reads as the embedded network. Run at build time with
# cmake -P, so a cross build makes it on the host alike.
file(READ "${NETWORK}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Lines of 32 bytes keep the file readable by editors and compilers alike.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
get_filename_component(name "${NETWORK}" NAME)
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${name} by cmake/embed-network.cmake; do not edit.\n"
  "#include <cstddef>\n\n"
  "extern const unsigned char NNUE_EMBEDDED_DATA[];\n"
  "extern const size_t NNUE_EMBEDDED_SIZE;\n"
  "alignas(64) const unsigned char NNUE_EMBEDDED_DATA[] = {\n${bytes}\n};\n"
  "const size_t NNUE_EMBEDDED_SIZE = ${size};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
