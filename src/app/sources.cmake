target_sources(kovrin_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/InstanceGuard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExceptionLog.cpp
)
target_sources(kovrin_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SplashWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RunningWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Integrity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Application.cpp
)
