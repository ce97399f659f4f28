# Cross builds for 32-bit Windows, in two trees because one tree has one
# compiler and the two parts need different thread models of mingw-w64:
# - win32 (cmake/mingw-i686-win32.cmake): gen_folvane.dll and the probe. Without
#   libwinpthread it imports nothing that Windows XP lacks, which the build
#   checks.
# - posix (cmake/mingw-i686.cmake): the test host (which is also the demo);
#   GoogleTest needs std::mutex. The probe, which users run too, is built
#   in the win32 tree and checked as the DLL is.
# Everything is linked statically so that the programs import only system
# DLLs.
#
# The same two trees for 64-bit Windows (cmake/mingw-x86_64*.cmake) carry the
# test host where the machine's kernel runs no 32-bit programs; their
# libraries are the mingw64-* ones of build/deps.
set(DEPS ${CMAKE_SOURCE_DIR}/build/deps)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "AMD64")
  set(DEPS_KIND mingw64)
else()
  set(DEPS_KIND mingw)
endif()
set(JPEG_PREFIX ${DEPS}/${DEPS_KIND}-libjpeg)
set(GTEST_PREFIX ${DEPS}/${DEPS_KIND}-gtest)

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -v ERROR_VARIABLE compiler_about OUTPUT_QUIET)
string(REGEX MATCH "Thread model: ([a-z0-9]+)" _ "${compiler_about}")
set(THREAD_MODEL ${CMAKE_MATCH_1})
if(NOT THREAD_MODEL MATCHES "^(win32|posix)$")
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER}: unknown thread model '${THREAD_MODEL}'")
endif()

add_library(jpeg_mingw STATIC IMPORTED)
set_target_properties(jpeg_mingw PROPERTIES
  IMPORTED_LOCATION ${JPEG_PREFIX}/lib/libjpeg.a
  INTERFACE_INCLUDE_DIRECTORIES ${JPEG_PREFIX}/include)

# The other image libraries, built by scripts/setup with the win32-model
# compiler (plain C, no threads), so that both trees can link them.
function(folvane_mingw_library target prefix file)
  if(NOT EXISTS ${prefix}/lib/${file})
    message(FATAL_ERROR "no ${prefix}/lib/${file}: run scripts/setup")
  endif()
  add_library(${target} STATIC IMPORTED)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION ${prefix}/lib/${file}
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include)
endfunction()
folvane_mingw_library(zlib_mingw ${DEPS}/${DEPS_KIND}-zlib libz.a)
folvane_mingw_library(png_mingw ${DEPS}/${DEPS_KIND}-libpng libpng.a)
set_target_properties(png_mingw PROPERTIES INTERFACE_LINK_LIBRARIES zlib_mingw)
folvane_mingw_library(gif_mingw ${DEPS}/${DEPS_KIND}-giflib libgif.a)
folvane_mingw_library(webp_mingw ${DEPS}/${DEPS_KIND}-libwebp libwebp.a)
# Little CMS, the colour management library, built the same way.
folvane_mingw_library(lcms2_mingw ${DEPS}/${DEPS_KIND}-lcms2 liblcms2.a)

set(STATIC_LINK -static -static-libgcc -static-libstdc++)

# Our own art, drawn by the native generator from pixel rows in code
# (tools/artgen): the native tree builds it and this tree is handed it.
if(NOT FOLVANE_ARTGEN)
  message(FATAL_ERROR "FOLVANE_ARTGEN: give the folvane-artgen that the native tree builds "
    "(scripts/lib/build.sh does)")
endif()
add_executable(artgen_native IMPORTED)
set_target_properties(artgen_native PROPERTIES IMPORTED_LOCATION ${FOLVANE_ARTGEN})
set(ART_DIR ${CMAKE_BINARY_DIR}/art)
set(ART_FILES ${ART_DIR}/frame.bmp ${ART_DIR}/font.bmp ${ART_DIR}/caption.bmp
  ${ART_DIR}/credits.bmp ${ART_DIR}/cursor_205.cur ${ART_DIR}/cursor_206.cur ${ART_DIR}/cursor_207.cur
  ${ART_DIR}/cursor_208.cur ${ART_DIR}/cursor_209.cur ${ART_DIR}/cursor_210.cur ${ART_DIR}/folvane.ico ${ART_DIR}/wizard.bmp
  ${ART_DIR}/player_main.bmp ${ART_DIR}/player_equalizer.bmp ${ART_DIR}/player_playlist.bmp)
add_custom_command(
  OUTPUT ${ART_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ART_DIR}
  COMMAND artgen_native ${ART_DIR}
  DEPENDS ${FOLVANE_ARTGEN}
  COMMENT "Drawing the built-in art")
add_custom_target(art DEPENDS ${ART_FILES})

add_library(folvane_core STATIC ${CORE_SOURCES})
target_include_directories(folvane_core PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(folvane_core PRIVATE ${WARNINGS} -ffunction-sections -fdata-sections)
target_link_libraries(folvane_core PUBLIC jpeg_mingw png_mingw gif_mingw webp_mingw lcms2_mingw)

if(THREAD_MODEL STREQUAL "win32")
  file(GLOB RC_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/res/*.rc)
  add_library(gen_folvane SHARED ${WIN_SOURCES} ${RC_FILES} ${CMAKE_SOURCE_DIR}/plugin/gen_folvane.def)
  add_dependencies(gen_folvane art)
  set_target_properties(gen_folvane PROPERTIES PREFIX "" OUTPUT_NAME gen_folvane)
  target_compile_options(gen_folvane PRIVATE ${WARNINGS} -ffunction-sections -fdata-sections)
  target_compile_definitions(gen_folvane PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)
  target_include_directories(gen_folvane PRIVATE ${CMAKE_SOURCE_DIR}/res ${ART_DIR})
  # The scripts take in files the resource compiler reports to nobody.
  set_source_files_properties(${RC_FILES} PROPERTIES OBJECT_DEPENDS
    "${ART_FILES};${CMAKE_SOURCE_DIR}/res/release_history.txt;${CMAKE_SOURCE_DIR}/res/resource_ids.h;${CMAKE_SOURCE_DIR}/res/version.h")
  target_link_options(gen_folvane PRIVATE ${STATIC_LINK} -s -Wl,--gc-sections)
  target_link_libraries(gen_folvane PRIVATE folvane_core gdi32 user32 kernel32)
  # Part of linking: a DLL that XP's loader would refuse is removed again,
  # and its import list is kept beside it for reading.
  if(NOT CMAKE_OBJDUMP)
    find_program(CMAKE_OBJDUMP i686-w64-mingw32-objdump REQUIRED)
  endif()
  # (The 64-bit build, for the test host alone, is not checked.)
  if(DEPS_KIND STREQUAL "mingw")
    add_custom_command(TARGET gen_folvane POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:gen_folvane> -DOBJDUMP=${CMAKE_OBJDUMP}
        -DLIST=${CMAKE_BINARY_DIR}/gen_folvane.imports.txt -DREMOVE_ON_FAILURE=ON
        -P ${CMAKE_SOURCE_DIR}/cmake/check_xp_imports.cmake
      VERBATIM)
  endif()
  # The probe, for the users of the plug-in as well: it runs where the DLL
  # loads, so it is built with the same runtime and checked the same way.
  file(GLOB PROBE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/probe/*.cpp)
  list(FILTER PROBE_SOURCES EXCLUDE REGEX "_posix\\.cpp$")
  # The probe uses the plug-in's own folder listing, readers and code page.
  list(APPEND PROBE_SOURCES ${CMAKE_SOURCE_DIR}/content/search/directory_lister_win.cpp ${CMAKE_SOURCE_DIR}/core/file_stamp_win.cpp
    ${CMAKE_SOURCE_DIR}/content/loader/image_decode_win.cpp ${CMAKE_SOURCE_DIR}/content/loader/file_mapping_win.cpp
    ${CMAKE_SOURCE_DIR}/content/loader/song_pictures_win.cpp
    ${CMAKE_SOURCE_DIR}/content/tags/text_codec_win.cpp ${CMAKE_SOURCE_DIR}/core/utf8_win.cpp)
  add_executable(folvane-probe ${PROBE_SOURCES})
  target_compile_definitions(folvane-probe PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)
  target_compile_options(folvane-probe PRIVATE ${WARNINGS})
  target_link_options(folvane-probe PRIVATE ${STATIC_LINK})
  target_link_libraries(folvane-probe PRIVATE folvane_core gdi32 user32 shell32)
  if(DEPS_KIND STREQUAL "mingw")
    add_custom_command(TARGET folvane-probe POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:folvane-probe> -DOBJDUMP=${CMAKE_OBJDUMP}
        -DLIST=${CMAKE_BINARY_DIR}/folvane-probe.imports.txt -DREMOVE_ON_FAILURE=ON
        -P ${CMAKE_SOURCE_DIR}/cmake/check_xp_imports.cmake
      VERBATIM)
  endif()
  return()
endif()

# The imports of the test host are not checked: it is ours and runs only
# under Wine and on the machines of the people who build.

# BMP, JPEG and PNG writers for the host's fixtures and its screenshots.
file(GLOB IMAGEWRITE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/imagewrite/*.cpp)
add_library(folvane_imagewrite STATIC ${IMAGEWRITE_SOURCES})
target_include_directories(folvane_imagewrite PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(folvane_imagewrite PRIVATE ${WARNINGS})
target_link_libraries(folvane_imagewrite PUBLIC jpeg_mingw zlib_mingw)
# The test host: a stand-in for the player that loads gen_folvane.dll as the
# player does. Run with --demo it is the demo; otherwise it runs the host tests.
add_library(gtest_mingw STATIC IMPORTED)
set_target_properties(gtest_mingw PROPERTIES
  IMPORTED_LOCATION ${GTEST_PREFIX}/lib/libgtest.a
  INTERFACE_INCLUDE_DIRECTORIES ${GTEST_PREFIX}/include)
file(GLOB HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/host/*.cpp)
file(GLOB HOST_RC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/host/*.rc)
set_source_files_properties(${HOST_RC} PROPERTIES OBJECT_DEPENDS "${ART_FILES}")
# The host tests also call the DLL's Win32 readers directly, compiled in.
list(APPEND HOST_SOURCES ${CMAKE_SOURCE_DIR}/content/search/directory_lister_win.cpp ${CMAKE_SOURCE_DIR}/content/loader/image_decode_win.cpp
  ${CMAKE_SOURCE_DIR}/core/file_stamp_win.cpp ${CMAKE_SOURCE_DIR}/content/loader/file_mapping_win.cpp
  ${CMAKE_SOURCE_DIR}/content/loader/song_pictures_win.cpp)
add_executable(folvane_host ${HOST_SOURCES} ${HOST_RC})
add_dependencies(folvane_host art)
target_compile_options(folvane_host PRIVATE ${WARNINGS})
target_compile_definitions(folvane_host PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)
target_include_directories(folvane_host PRIVATE ${CMAKE_SOURCE_DIR} ${ART_DIR})
target_link_options(folvane_host PRIVATE ${STATIC_LINK})
target_link_libraries(folvane_host PRIVATE folvane_core folvane_imagewrite gtest_mingw
  gdi32 user32 kernel32 shell32 comctl32 psapi)

