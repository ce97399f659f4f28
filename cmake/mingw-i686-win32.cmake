# Cross-compiling for 32-bit Windows with mingw-w64's win32 thread model: no
# libwinpthread, so nothing newer than Windows XP is pulled in by the runtime.
# The DLL and the probe are built this way; GoogleTest needs the posix model.
set(MINGW_ARCH i686)
set(MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
