# Writes OUTPUT, a C++ file whose function NAMESPACE::FUNCTION() returns the text of INPUT exactly, as
# a std::string_view over one raw string literal (cmake/results.cmake runs it when INPUT changes).
#   cmake -DINPUT=... -DOUTPUT=... -DNAMESPACE=... -DFUNCTION=... -P embed_text.cmake
# It stops when the text holds the literal's closing delimiter or a NUL, which a raw string cannot carry.

file(READ "${INPUT}" text)
file(SIZE "${INPUT}" size)
string(LENGTH "${text}" length)
if(NOT length EQUAL size)
  message(FATAL_ERROR "embed_text: ${INPUT} holds a NUL byte (read ${length} of ${size} bytes)")
endif()
set(delimiter "qv_embed")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "embed_text: ${INPUT} holds the raw string's delimiter )${delimiter}\"")
endif()
file(WRITE "${OUTPUT}.new"
  "// Made by cmake/embed_text.cmake from ${INPUT}: do not edit.\n"
  "#include <string_view>\n\n"
  "namespace ${NAMESPACE} {\n"
  "namespace {\n"
  "constexpr char kText[] = R\"${delimiter}(${text})${delimiter}\";\n"
  "}  // namespace\n\n"
  "std::string_view ${FUNCTION}() { return {kText, sizeof kText - 1}; }\n\n"
  "}  // namespace ${NAMESPACE}\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
