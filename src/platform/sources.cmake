target_sources(kovrin_core PRIVATE
)
target_sources(kovrin_gui PRIVATE
)
