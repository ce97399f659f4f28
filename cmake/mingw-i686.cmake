# Cross-compiling for 32-bit Windows with mingw-w64's posix thread model: the
# test host (GoogleTest needs std::mutex). The DLL and the probe are built
# with cmake/mingw-i686-win32.cmake instead, so that they load on Windows XP.
set(MINGW_ARCH i686)
set(MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
