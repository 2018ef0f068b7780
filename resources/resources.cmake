# Every file below resources/ (but this script) is embedded under ":/" with its
# relative path. The build also writes a digest of those files; the program
# recomputes it from the embedded copies at start and refuses a damaged build.
file(GLOB_RECURSE KOVRIN_RESOURCE_FILES RELATIVE ${PROJECT_SOURCE_DIR}/resources
     CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*)
list(FILTER KOVRIN_RESOURCE_FILES EXCLUDE REGEX "\\.cmake$")
list(SORT KOVRIN_RESOURCE_FILES)

set(_abs)
foreach(f ${KOVRIN_RESOURCE_FILES})
  list(APPEND _abs ${PROJECT_SOURCE_DIR}/resources/${f})
  set_source_files_properties(${PROJECT_SOURCE_DIR}/resources/${f} PROPERTIES QT_RESOURCE_ALIAS ${f})
endforeach()

if(KOVRIN_RESOURCE_FILES)
  qt_add_resources(kovrin_gui kovrin_resources PREFIX "/" BASE ${PROJECT_SOURCE_DIR}/resources FILES ${_abs})
endif()

set(KOVRIN_DIGEST_HEADER ${PROJECT_BINARY_DIR}/generated/ResourceDigest.h)
add_custom_command(
  OUTPUT ${KOVRIN_DIGEST_HEADER}
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR}/resources
          "-DFILES=${KOVRIN_RESOURCE_FILES}" -DOUT=${KOVRIN_DIGEST_HEADER}
          -P ${PROJECT_SOURCE_DIR}/tools/resource_digest.cmake
  DEPENDS ${_abs} ${PROJECT_SOURCE_DIR}/tools/resource_digest.cmake
  COMMENT "Digest of the embedded resources"
  VERBATIM)
add_custom_target(kovrin_resource_digest DEPENDS ${KOVRIN_DIGEST_HEADER})
add_dependencies(kovrin_gui kovrin_resource_digest)
target_include_directories(kovrin_gui PUBLIC ${PROJECT_BINARY_DIR}/generated)
