target_sources(kovrin_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DumpReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DumpLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DumpSearch.cpp
)
target_sources(kovrin_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/HexView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DumpViewer.cpp
)
