target_sources(kovrin_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ShellErrors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesktopEntries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShellTexts.cpp
)
target_sources(kovrin_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FileIcons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Shell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileDialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OpenWith.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PropertiesWindow.cpp
)
