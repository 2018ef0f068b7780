target_sources(kovrin_core PRIVATE
)
target_sources(kovrin_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FileIcons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Sound.cpp
)
