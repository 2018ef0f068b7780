target_sources(kovrin_core PRIVATE
)
# The copy/move engine (no widgets).
target_sources(kovrin_fileops PRIVATE
)
target_sources(kovrin_gui PRIVATE
)
