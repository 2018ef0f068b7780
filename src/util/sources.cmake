target_sources(kovrin_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TextMeasure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DosTime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SizeFormat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorkArea.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemInfo.cpp
)
target_sources(kovrin_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MeasureCanvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowHelpers.cpp
)
