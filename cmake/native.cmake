# Native build: the portable core under sanitizers, its unit tests, the
# command-line probe, the tools (art generator, album maker) and the
# benchmarks.
enable_testing()
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED) # also reads back what the PNG writer writes
find_package(GIF REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp) # Debian's has no CMake package
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)

set(SANITIZE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)

# A static library twice: NAME for the tools, the probe and the benchmarks,
# NAME_asan for the unit tests, which link it under the sanitizers.
function(folvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LIBRARIES})

  set(asan_libraries)
  foreach(lib ${ARG_LIBRARIES})
    if(TARGET ${lib}_asan)
      list(APPEND asan_libraries ${lib}_asan)
    else()
      list(APPEND asan_libraries ${lib})
    endif()
  endforeach()
  add_library(${name}_asan STATIC ${ARG_SOURCES})
  target_include_directories(${name}_asan PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name}_asan PRIVATE ${WARNINGS} ${SANITIZE})
  target_link_options(${name}_asan PUBLIC ${SANITIZE})
  target_link_libraries(${name}_asan PUBLIC ${asan_libraries})
endfunction()

folvane_library(folvane_core SOURCES ${CORE_SOURCES} LIBRARIES JPEG::JPEG PNG::PNG GIF::GIF PkgConfig::WEBP
  PkgConfig::LCMS2)
# BMP, JPEG and PNG writers for the tools, the test fixtures and the benchmarks.
file(GLOB IMAGEWRITE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/imagewrite/*.cpp)
find_package(ZLIB REQUIRED) # the PNG writer deflates
folvane_library(folvane_imagewrite SOURCES ${IMAGEWRITE_SOURCES} LIBRARIES JPEG::JPEG ZLIB::ZLIB)

# The art generator: the drawing as a library that its tests link, and the
# small program that the cross builds run (handed to them as FOLVANE_ARTGEN).
file(GLOB ARTGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/artgen/*.cpp)
list(FILTER ARTGEN_SOURCES EXCLUDE REGEX "/main\\.cpp$")
folvane_library(folvane_artgen SOURCES ${ARTGEN_SOURCES} LIBRARIES folvane_imagewrite)
add_executable(folvane-artgen ${CMAKE_SOURCE_DIR}/tools/artgen/main.cpp)
target_compile_options(folvane-artgen PRIVATE ${WARNINGS})
target_link_libraries(folvane-artgen PRIVATE folvane_artgen)

# The README's user part as the release's README.txt (scripts/package runs it).
file(GLOB README_TEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/readme_text/*.cpp)
list(FILTER README_TEXT_SOURCES EXCLUDE REGEX "/main\\.cpp$")
folvane_library(folvane_readme_text SOURCES ${README_TEXT_SOURCES})
add_executable(folvane-readme-text ${CMAKE_SOURCE_DIR}/tools/readme_text/main.cpp)
target_compile_options(folvane-readme-text PRIVATE ${WARNINGS})
target_link_libraries(folvane-readme-text PRIVATE folvane_readme_text)

file(GLOB UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
add_executable(folvane_unit_tests ${UNIT_TESTS})
target_compile_options(folvane_unit_tests PRIVATE ${WARNINGS} ${SANITIZE})
target_link_libraries(folvane_unit_tests PRIVATE folvane_core_asan folvane_imagewrite_asan folvane_artgen_asan
  folvane_readme_text_asan PNG::PNG GTest::gtest_main Threads::Threads)
include(GoogleTest)
gtest_discover_tests(folvane_unit_tests DISCOVERY_TIMEOUT 60)

file(GLOB PROBE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/probe/*.cpp)
list(FILTER PROBE_SOURCES EXCLUDE REGEX "_win\\.cpp$")
if(PROBE_SOURCES)
  add_executable(folvane-probe ${PROBE_SOURCES})
  target_compile_options(folvane-probe PRIVATE ${WARNINGS})
  target_link_libraries(folvane-probe PRIVATE folvane_core)
endif()

file(GLOB ALBUM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/album/*.cpp)
if(ALBUM_SOURCES)
  add_executable(folvane-album ${ALBUM_SOURCES})
  target_compile_options(folvane-album PRIVATE ${WARNINGS})
  target_include_directories(folvane-album PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(folvane-album PRIVATE folvane_imagewrite)
endif()

find_package(benchmark QUIET)
file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
if(benchmark_FOUND AND BENCH_SOURCES)
  add_executable(folvane_bench ${BENCH_SOURCES})
  target_compile_options(folvane_bench PRIVATE ${WARNINGS})
  target_link_libraries(folvane_bench PRIVATE folvane_core folvane_imagewrite benchmark::benchmark Threads::Threads)
endif()
