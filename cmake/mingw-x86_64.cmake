# Cross-compiling for 64-bit Windows with mingw-w64's posix thread model: the
# test host, for machines whose kernel runs no 32-bit programs and so no
# 32-bit Wine. The release is never built this way.
set(MINGW_ARCH x86_64)
set(MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
