# Cross-compiling for 64-bit Windows with mingw-w64's win32 thread model: the
# plug-in and the probe from the same sources as the release, for the test
# host of cmake/mingw-x86_64.cmake where no 32-bit Wine runs. What users get
# is always the 32-bit build.
set(MINGW_ARCH x86_64)
set(MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
