target_sources(kovrin_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/WorkArea.cpp
)
target_sources(kovrin_gui PRIVATE
)
