# Native build: the portable core under sanitizers, its unit tests, the
# command-line probe and the benchmarks.
enable_testing()
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
find_package(JPEG REQUIRED)

set(SANITIZE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)

add_library(folvane_core STATIC ${CORE_SOURCES})
target_include_directories(folvane_core PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(folvane_core PRIVATE ${WARNINGS})
target_link_libraries(folvane_core PUBLIC JPEG::JPEG)

add_library(folvane_core_asan STATIC ${CORE_SOURCES})
target_include_directories(folvane_core_asan PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(folvane_core_asan PRIVATE ${WARNINGS} ${SANITIZE})
target_link_options(folvane_core_asan PUBLIC ${SANITIZE})
target_link_libraries(folvane_core_asan PUBLIC JPEG::JPEG)

file(GLOB UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
add_executable(folvane_unit_tests ${UNIT_TESTS})
target_compile_options(folvane_unit_tests PRIVATE ${WARNINGS} ${SANITIZE})
target_link_libraries(folvane_unit_tests PRIVATE folvane_core_asan GTest::gtest_main Threads::Threads)
include(GoogleTest)
gtest_discover_tests(folvane_unit_tests DISCOVERY_TIMEOUT 60)

file(GLOB PROBE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/probe/*.cpp)
if(PROBE_SOURCES)
  add_executable(folvane-probe ${PROBE_SOURCES})
  target_compile_options(folvane-probe PRIVATE ${WARNINGS})
  target_link_libraries(folvane-probe PRIVATE folvane_core)
endif()

file(GLOB ARTGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/artgen/*.cpp)
if(ARTGEN_SOURCES)
  add_executable(folvane-artgen ${ARTGEN_SOURCES})
  target_compile_options(folvane-artgen PRIVATE ${WARNINGS})
endif()

find_package(benchmark QUIET)
file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
if(benchmark_FOUND AND BENCH_SOURCES)
  add_executable(folvane_bench ${BENCH_SOURCES})
  target_compile_options(folvane_bench PRIVATE ${WARNINGS})
  target_link_libraries(folvane_bench PRIVATE folvane_core benchmark::benchmark Threads::Threads)
endif()
