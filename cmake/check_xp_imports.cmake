# Fails when a Windows module imports anything that Windows XP SP3 lacks: a
# DLL that imports one missing function is refused by XP's loader as a whole.
#   cmake -DMODULE=gen_folvane.dll -DOBJDUMP=i686-w64-mingw32-objdump
#         [-DLIST=imports.txt] [-DREMOVE_ON_FAILURE=ON] -P check_xp_imports.cmake
# LIST receives every import as "DLL!Function". With REMOVE_ON_FAILURE a
# failing module is deleted, so that no build leaves one behind to be copied.

# Functions that first appeared in Vista or later, as anchored regular
# expressions. The runtime libraries are what usually brings them in.
set(POST_XP_FUNCTIONS
  # 64-bit tick count: libwinpthread's timed waits call it.
  "GetTickCount64"
  # Slim reader/writer locks (the Try forms from 7 on).
  "InitializeSRWLock" "(Acquire|Release|TryAcquire)SRWLock(Exclusive|Shared)"
  # Condition variables.
  "InitializeConditionVariable" "SleepConditionVariable(CS|SRW)" "Wake(All)?ConditionVariable"
  # One-time initialisation.
  "InitOnce[A-Za-z]*"
  # The new thread pool; XP has only QueueUserWorkItem and RegisterWaitForSingleObject.
  "[A-Za-z]*Threadpool[A-Za-z]*" "[A-Za-z]*WhenCallbackReturns" "CallbackMayRunLong"
  "DisassociateCurrentThreadFromCallback"
  # Fibre-local storage (Server 2003 has it, XP does not).
  "Fls(Alloc|Free|GetValue|SetValue)"
  "GetFinalPathNameByHandle[AW]"
  # Locales named by string rather than by LCID.
  "GetLocaleInfoEx" "LCMapStringEx" "CompareStringEx" "CompareStringOrdinal" "FindNLSStringEx"
  "GetNLSVersionEx" "GetUserDefaultLocaleName" "GetSystemDefaultLocaleName" "LocaleNameToLCID"
  "LCIDToLocaleName" "IsValidLocaleName" "ResolveLocaleName" "EnumSystemLocalesEx"
  "Get(Date|Time|Number|Currency|Duration)FormatEx" "GetCalendarInfoEx" "EnumDateFormatsExEx"
  "EnumTimeFormatsEx" "EnumCalendarInfoExEx"
  "(Get|Set)(User|System|Thread|Process)PreferredUILanguages"
  # Synchronisation objects created with access flags, critical sections with flags.
  "InitializeCriticalSectionEx" "Create(Event|Mutex|Semaphore|WaitableTimer)Ex[AW]"
  # Files, processes and threads.
  "GetFileInformationByHandleEx" "SetFileInformationByHandle" "CancelIoEx" "CancelSynchronousIo"
  "CreateSymbolicLink[AW]" "QueryFullProcessImageName[AW]" "GetQueuedCompletionStatusEx"
  "GetErrorMode" "(Get|Set)ThreadErrorMode" "FlushProcessWriteBuffers" "GetCurrentProcessorNumber"
  "GetThreadId" "GetProcessIdOfThread" "GetSystemTimePreciseAsFileTime" "RaiseFailFastException"
  "GetLogicalProcessorInformationEx" "SetDefaultDllDirectories" "(Add|Remove)DllDirectory"
  # Windows: DPI awareness, message filters, task dialogs.
  "(Set|Is)ProcessDPIAware" "ChangeWindowMessageFilter(Ex)?" "GetDpiFor[A-Za-z]*"
  "[A-Za-z]*DpiAwareness[A-Za-z]*" "TaskDialog(Indirect)?"
)

# Modules that XP does not have, or that a static build must not need.
set(FOREIGN_DLLS
  "api-ms-win-.*" "ext-ms-win-.*" "ucrtbase\\.dll" "vcruntime.*\\.dll" "bcrypt\\.dll"
  "libwinpthread-1\\.dll" "libstdc\\+\\+-6\\.dll" "libgcc_s_.*\\.dll"
)

if(NOT MODULE OR NOT OBJDUMP)
  message(FATAL_ERROR "check_xp_imports: MODULE and OBJDUMP must be given")
endif()
execute_process(COMMAND ${OBJDUMP} -p ${MODULE}
  OUTPUT_VARIABLE dump ERROR_VARIABLE dump_error RESULT_VARIABLE dump_result)
if(NOT dump_result EQUAL 0)
  message(FATAL_ERROR "check_xp_imports: ${OBJDUMP} -p ${MODULE} failed: ${dump_error}")
endif()

# objdump lists each imported module as "\tDLL Name: X" followed by one
# "\t<vma>\t <hint>  <name>" line per function, up to a blank line.
string(REPLACE ";" "," dump "${dump}")
string(REPLACE "\n" ";" lines "${dump}")
set(imports)
set(bad)
set(dll "")
set(saw_import_table FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^\tDLL Name: (.+)$")
    set(dll "${CMAKE_MATCH_1}")
    set(saw_import_table TRUE)
    string(TOLOWER "${dll}" dll_lower)
    foreach(pattern IN LISTS FOREIGN_DLLS)
      if(dll_lower MATCHES "^${pattern}$")
        list(APPEND bad "${dll} (the module itself)")
      endif()
    endforeach()
  elseif(dll AND line MATCHES "^\t[0-9a-fA-F]+\t +[0-9]+  ([^ ]+)")
    set(function "${CMAKE_MATCH_1}")
    list(APPEND imports "${dll}!${function}")
    foreach(pattern IN LISTS POST_XP_FUNCTIONS)
      if(function MATCHES "^(${pattern})$")
        list(APPEND bad "${dll}!${function}")
        break()
      endif()
    endforeach()
  elseif(line STREQUAL "")
    set(dll "")
  endif()
endforeach()

if(NOT saw_import_table)
  message(FATAL_ERROR "check_xp_imports: no import table found in ${MODULE}")
endif()
if(LIST)
  list(JOIN imports "\n" text)
  file(WRITE ${LIST} "${text}\n")
endif()
if(bad)
  list(JOIN bad "\n  " text)
  set(removed "")
  if(REMOVE_ON_FAILURE)
    file(REMOVE ${MODULE})
    set(removed " (removed)")
  endif()
  message(FATAL_ERROR "${MODULE}${removed} would not load on Windows XP; it imports:\n  ${text}")
endif()
list(LENGTH imports count)
message(STATUS "${MODULE}: ${count} imports, all present on Windows XP SP3")
