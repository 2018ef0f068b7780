target_sources(kovrin_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FileRowBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Duplicates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileListModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Sorting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListFind.cpp
)
# The copy/move engine (no widgets).
target_sources(kovrin_fileops PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FileOperation.cpp
)
target_sources(kovrin_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MainWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileListDelegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CopyMoveJob.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JobRunner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CountWindow.cpp
)
