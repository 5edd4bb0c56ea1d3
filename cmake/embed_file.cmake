# Writes OUTPUT, a C++ source whose function FUNCTION() (declared in INCLUDE)
# returns the bytes of INPUT as a std::string_view. Run with cmake -P.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
get_filename_component(input_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new"
  "// Generated at build time from ${input_name}.\n"
  "#include \"${INCLUDE}\"\n\n"
  "namespace {\nconst unsigned char kBytes[] = {${bytes}};\n}  // namespace\n\n"
  "std::string_view ${FUNCTION}() { return {reinterpret_cast<const char*>(kBytes), sizeof kBytes}; }\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
