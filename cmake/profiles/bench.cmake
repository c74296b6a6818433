# Benchmark profile: the development back-end addresses with release logging (every record
# filtered out), so benchmarks measure what a release build runs.
include(${CMAKE_CURRENT_LIST_DIR}/development.cmake)
set(KIVO_DEBUG_LOG OFF)
