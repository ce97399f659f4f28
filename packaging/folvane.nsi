; The installer of Folvane: puts gen_folvane.dll and the probe,
; folvane-probe.exe, into the Plugins folder of an installed Winamp and
; registers an uninstaller in the list of programs.
; Built by scripts/package, which defines:
;   VERSION    the build's version text (1.02)
;   VERSION4   the same as four numbers (1.2.0.0), for the installer's own
;              version information
;   DLL        the plug-in module to install
;   PROBE      the probe to install beside it
;   ICON       the plug-in's icon (the one in the DLL), for the installer
;              and the uninstaller
;   WIZARD     the picture of the welcome and finish pages (164 x 314)
;   OUTFILE    the installer to write
;
; Silent use: setup.exe /S [/D=C:\Program Files\Winamp] (/D= last, unquoted).
; Exit codes: 0 installed, 1 cancelled by the user, 2 failed, 3 refused: the
; folder holds no winamp.exe, 4 refused: Winamp is running.
; The uninstaller takes /S, and /PURGE to remove the settings without asking.

!ifndef VERSION | VERSION4 | DLL | PROBE | ICON | WIZARD | OUTFILE
  !error "scripts/package defines VERSION, VERSION4, DLL, PROBE, ICON, WIZARD and OUTFILE"
!endif

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "TextFunc.nsh"

!define PRODUCT "Winamp Folvane"
!define PUBLISHER "The Folvane developers"
!define PLAYER_EXE "winamp.exe"
!define PLAYER_WINDOW_CLASS "Winamp v1.x"
!define PLAYER_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Winamp"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Folvane"
!define UNINSTALLER "folvane-uninstall.exe"
!define PLUGIN_DLL "gen_folvane.dll"
!define PROBE_EXE "folvane-probe.exe"
!define SETTINGS_SECTION "QUENTARO Folvane"

!define EXIT_NO_PLAYER 3
!define EXIT_PLAYER_RUNNING 4

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}"

!define MUI_ABORTWARNING
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD}"

!define MUI_WELCOMEPAGE_TITLE "Welcome to ${PRODUCT} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "Folvane shows the pictures of the album you are listening to in a window beside Winamp.$\r$\n$\r$\nSetup puts two files into the Plugins folder of your Winamp, whose folder you choose next:$\r$\n  ${PLUGIN_DLL}, the plug-in,$\r$\n  ${PROBE_EXE}, which tells why an album shows no picture,$\r$\nand adds an uninstaller to the list of programs. The settings of an earlier version are kept.$\r$\n$\r$\nWinamp must be closed: please close it before you click Next."
!insertmacro MUI_PAGE_WELCOME

; The folder asked for is the player's own: the plug-in goes into its Plugins.
!define MUI_PAGE_HEADER_TEXT "Choose Winamp's Folder"
!define MUI_PAGE_HEADER_SUBTEXT "Choose the folder where Winamp is installed: Folvane goes into its Plugins folder."
!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup will put ${PRODUCT} (${PLUGIN_DLL} and ${PROBE_EXE}) into the Plugins folder of the Winamp installed in the folder below.$\r$\n$\r$\nIf your Winamp is elsewhere, click Browse and choose the folder that holds ${PLAYER_EXE}."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Winamp's folder"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE leaveFolderPage
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "${PRODUCT} is installed"
!define MUI_FINISHPAGE_TEXT "Start Winamp: the viewer opens beside it. Alt+B shows and hides it; a right click on it opens its menu."
!insertmacro MUI_PAGE_FINISH

; The uninstaller's folder is the Plugins folder, which other plug-ins share:
; the page names the files that go.
!define MUI_UNCONFIRMPAGE_TEXT_TOP "${PRODUCT} will be removed: ${PLUGIN_DLL}, ${PROBE_EXE} and this uninstaller are deleted from the Winamp Plugins folder below. Winamp and its other plug-ins stay as they are.$\r$\n$\r$\nClick Uninstall to continue."
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "Folvane's files are in:"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; --- Finding Winamp's folder -------------------------------------------------

; Removes one pair of surrounding double quotes and what follows the closing
; one (a command's arguments): "C:\a b\x.exe" /S gives C:\a b\x.exe.
Function unquote
  Exch $0
  Push $1
  Push $2
  StrCpy $1 $0 1
  ${If} $1 == '"'
    StrCpy $0 $0 "" 1
    StrCpy $2 0
    ${Do}
      StrCpy $1 $0 1 $2
      ${IfThen} $1 == "" ${|} ${ExitDo} ${|}
      ${If} $1 == '"'
        StrCpy $0 $0 $2
        ${ExitDo}
      ${EndIf}
      IntOp $2 $2 + 1
    ${Loop}
  ${EndIf}
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; The folder part of a path: what stands before its last backslash, or
; nothing when it has none.
Function folderOf
  Exch $0
  Push $1
  Push $2
  StrLen $2 $0
  ${Do}
    IntOp $2 $2 - 1
    ${If} $2 < 0
      StrCpy $0 ""
      ${ExitDo}
    ${EndIf}
    StrCpy $1 $0 1 $2
    ${If} $1 == "\"
      StrCpy $0 $0 $2
      ${ExitDo}
    ${EndIf}
  ${Loop}
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; $0 is a candidate for Winamp's folder (or empty). The first candidate that
; holds the player's program becomes $INSTDIR; $R9 keeps the first one given,
; shown when none holds it.
Function consider
  ${IfThen} $0 == "" ${|} Return ${|}
  StrCpy $1 $0 1 -1
  ${IfThen} $1 == "\" ${|} StrCpy $0 $0 -1 ${|}
  ${IfThen} $R9 == "" ${|} StrCpy $R9 $0 ${|}
  ${If} ${FileExists} "$0\${PLAYER_EXE}"
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

; Where the player's own installer leaves its folder, in this order: the
; program folder it records for the user, the folder of its uninstaller, and
; Winamp under the program files folder. A folder given with /D= is kept.
Function .onInit
  ${IfThen} $INSTDIR != "" ${|} Return ${|}
  StrCpy $R9 ""
  ReadRegStr $0 HKCU "Software\Winamp" ""
  Push $0
  Call unquote
  Pop $0
  Call consider
  ${IfThen} $INSTDIR != "" ${|} Return ${|}
  ReadRegStr $0 HKLM "${PLAYER_UNINSTALL_KEY}" "UninstallString"
  Push $0
  Call unquote
  Call folderOf
  Pop $0
  Call consider
  ${IfThen} $INSTDIR != "" ${|} Return ${|}
  StrCpy $0 "$PROGRAMFILES\Winamp"
  Call consider
  ${IfThen} $INSTDIR == "" ${|} StrCpy $INSTDIR $R9 ${|}
FunctionEnd

; --- Checks before anything is written ----------------------------------------

Function refuseFolderWithoutPlayer
  ${IfNot} ${FileExists} "$INSTDIR\${PLAYER_EXE}"
    MessageBox MB_OK|MB_ICONSTOP "The folder$\r$\n$\r$\n$INSTDIR$\r$\n$\r$\nholds no ${PLAYER_EXE}, so it is not Winamp's folder. Please choose the folder where Winamp is installed." /SD IDOK
    SetErrorLevel ${EXIT_NO_PLAYER}
    Abort
  ${EndIf}
FunctionEnd

; The player keeps the plug-in loaded while it runs, and writes plugin.ini
; when it closes: both must wait until it is closed.
!macro WAIT_FOR_PLAYER_CLOSED un
Function ${un}waitForPlayerClosed
  again:
    FindWindow $0 "${PLAYER_WINDOW_CLASS}"
    ${IfThen} $0 == 0 ${|} Return ${|}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Winamp is running. Please close it, then click Retry." /SD IDCANCEL IDRETRY again
    SetErrorLevel ${EXIT_PLAYER_RUNNING}
    Abort
FunctionEnd
!macroend
!insertmacro WAIT_FOR_PLAYER_CLOSED ""
!insertmacro WAIT_FOR_PLAYER_CLOSED "un."

; Leaving the folder page: a folder without the player is refused there, and
; the page stays.
Function leaveFolderPage
  ${IfNot} ${FileExists} "$INSTDIR\${PLAYER_EXE}"
    MessageBox MB_OK|MB_ICONSTOP "The folder$\r$\n$\r$\n$INSTDIR$\r$\n$\r$\nholds no ${PLAYER_EXE}, so it is not Winamp's folder. Please choose the folder where Winamp is installed."
    Abort
  ${EndIf}
  Call waitForPlayerClosed
FunctionEnd

; --- Installing ----------------------------------------------------------------

Section "Folvane"
  ; Silent runs see no folder page: the same checks run here.
  Call refuseFolderWithoutPlayer
  Call waitForPlayerClosed

  ; plugin.ini in the same folder holds the settings; it is never written
  ; here, so an upgrade keeps them.
  SetOutPath "$INSTDIR\Plugins"
  File "/oname=${PLUGIN_DLL}" "${DLL}"
  File "/oname=${PROBE_EXE}" "${PROBE}"
  WriteUninstaller "$INSTDIR\Plugins\${UNINSTALLER}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} (Winamp plug-in)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR\Plugins" "/M=${PLUGIN_DLL} /S=0K /G=0" $0 $1 $2
  ${GetSize} "$INSTDIR\Plugins" "/M=${PROBE_EXE} /S=0K /G=0" $3 $1 $2
  IntOp $0 $0 + $3
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  ; The list of programs shows the plug-in's own icon, the DLL's first.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Plugins\${PLUGIN_DLL},0"
SectionEnd

; --- Uninstalling (the uninstaller runs from the Plugins folder, its $INSTDIR) ---

Var purge

Function un.onInit
  StrCpy $purge 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PURGE" $1
  ${IfNot} ${Errors}
    StrCpy $purge 1
  ${EndIf}
FunctionEnd

; plugin.ini may be shared with other plug-ins: only our section goes, and
; the file with it when nothing else is left in it.
Function un.removeSettings
  DeleteINISec "$INSTDIR\plugin.ini" "${SETTINGS_SECTION}"
  FlushINI "$INSTDIR\plugin.ini"
  StrCpy $2 0
  ClearErrors
  FileOpen $0 "$INSTDIR\plugin.ini" r
  ${IfNot} ${Errors}
    ${Do}
      ClearErrors
      FileRead $0 $1
      ${IfThen} ${Errors} ${|} ${ExitDo} ${|}
      ${TrimNewLines} $1 $1
      ${If} $1 != ""
        StrCpy $2 1
        ${ExitDo}
      ${EndIf}
    ${Loop}
    FileClose $0
  ${EndIf}
  ${If} $2 == 0
    Delete "$INSTDIR\plugin.ini"
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Call un.waitForPlayerClosed
  Delete "$INSTDIR\${PLUGIN_DLL}"
  Delete "$INSTDIR\${PROBE_EXE}"
  ${If} ${FileExists} "$INSTDIR\plugin.ini"
    ${If} $purge == 1
      Call un.removeSettings
    ${Else}
      ; No is the default: Enter keeps them, for a later install.
      MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "Remove your Folvane settings too?$\r$\n$\r$\nThey are kept in$\r$\n$INSTDIR\plugin.ini$\r$\n(other plug-ins' settings there stay either way). No keeps them for a later install." /SD IDNO IDNO keep
      Call un.removeSettings
      keep:
    ${EndIf}
  ${EndIf}
  ; The entry names the last folder installed into: another Winamp's
  ; uninstall leaves it alone.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} "$0\Plugins" == $INSTDIR
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${EndIf}
  Delete "$INSTDIR\${UNINSTALLER}"
SectionEnd
