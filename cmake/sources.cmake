# The sources of the plug-in, by kind: a file is either portable (no
# <windows.h>) or Win32, and the Win32 ones end in _win.cpp. New files are
# picked up by the globs (subfolders too), so adding a module never means
# editing a CMake file.
# Shared by the main project and the fuzz project.
set(FOLVANE_SUBSYSTEMS core ground content display prefs plugin)

function(folvane_sources root core_var win_var)
  set(core)
  set(win)
  foreach(dir ${FOLVANE_SUBSYSTEMS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${root}/${dir}/*.cpp)
    foreach(f ${found})
      if(f MATCHES "_win\\.cpp$")
        list(APPEND win ${f})
      else()
        list(APPEND core ${f})
      endif()
    endforeach()
  endforeach()
  set(${core_var} ${core} PARENT_SCOPE)
  set(${win_var} ${win} PARENT_SCOPE)
endfunction()
