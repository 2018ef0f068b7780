target_sources(kovrin_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ResultTexts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LangTexts.cpp
)
target_sources(kovrin_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MessageWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Messages.cpp
)
