# Writes a header with the list of embedded resources and one SHA-256 over them:
# the hash of the text made of one line "<alias>:<sha256 of the file>\n" per file,
# in sorted alias order. IntegrityCheck recomputes the same from the resources.
set(lines "")
set(names "")
foreach(f ${FILES})
  file(SHA256 ${ROOT}/${f} h)
  string(APPEND lines "${f}:${h}\n")
  string(APPEND names "    \":/${f}\",\n")
endforeach()
string(SHA256 total "${lines}")
set(content "// Generated at build time; do not edit.\n#pragma once\nnamespace kovrin::generated {\ninline constexpr const char *ResourceDigest = \"${total}\";\ninline constexpr const char *ResourceNames[] = {\n${names}    nullptr};\n}\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE ${OUT} "${content}")
