target_sources(kovrin_core PRIVATE
)
target_sources(kovrin_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Hover.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Look.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShadowLabel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppIcon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FindDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuImages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/About.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AboutTexts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuorRxLabel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuorBitBtn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaptionBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KovrinWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AniCursor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Cursors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuorLabel.cpp
)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/About.cpp APPEND PROPERTY COMPILE_DEFINITIONS KOVRIN_VERSION="${PROJECT_VERSION}")
