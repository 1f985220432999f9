; The Windows installer: per user (no administrator rights), into the user's own programs folder,
; with a Start menu entry and an uninstaller in the system's programs list. /S installs silently.
; The folder has an ASCII name: a shortcut's target is also kept in the system's ANSI code page,
; where Cyrillic letters become "?" on an English-language Windows. The name shown is Cyrillic.
; scripts/windows.sh runs makensis with VERSION, STAGE (the portable folder), ICON, FILES (the
; list of installed files, for the uninstaller) and OUTFILE defined.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\tarvelo"

Name "Тарвело"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tarvelo"
InstallDirRegKey HKCU "${KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1049 "ProductName" "Тарвело"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка программы Тарвело"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "© 2026 Тарвело"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\tarvelo.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

; A running Тарвело keeps its program and DLLs open, and they could not be replaced or removed:
; the user is asked to close it first. Silently (/S), or when the user gives up, nothing is
; touched and the exit code is 2. The box's buttons are Windows' own, in the language of Windows
; (Retry and Cancel on an English one): the text names none of them.
!macro CloseRunningProgram
    again:
        ClearErrors
        IfFileExists "$INSTDIR\tarvelo.exe" 0 closed
        FileOpen $0 "$INSTDIR\tarvelo.exe" a
        IfErrors running
        FileClose $0
        Goto closed
    running:
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "Тарвело сейчас запущено. Закройте программу, чтобы продолжить." \
            /SD IDCANCEL IDRETRY again
        SetErrorLevel 2
        Quit
    closed:
!macroend

Section
    !insertmacro CloseRunningProgram
    SetOutPath "$INSTDIR"
    File /r "${STAGE}/*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Тарвело.lnk" "$INSTDIR\tarvelo.exe"
    WriteRegStr HKCU "${KEY}" "DisplayName" "Тарвело"
    WriteRegStr HKCU "${KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${KEY}" "DisplayIcon" "$INSTDIR\tarvelo.exe"
    WriteRegStr HKCU "${KEY}" "Publisher" "Тарвело"
    WriteRegStr HKCU "${KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${KEY}" "NoRepair" 1
    ; The size the programs list shows, in kilobytes.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKCU "${KEY}" "EstimatedSize" $0
SectionEnd

; Only what the installer put there is removed: the folder may have been one of the user's own.
Section "Uninstall"
    !insertmacro CloseRunningProgram
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Тарвело.lnk"
    DeleteRegKey HKCU "${KEY}"
SectionEnd
