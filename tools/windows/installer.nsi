; Zeltamora's installer: for the current user alone, no administrator rights. The program goes
; to %LOCALAPPDATA%\Programs\Zeltamora; the user's records live in %APPDATA%\zeltamora, made on
; the first start, and an uninstall leaves them where they are.
; makensis -DSTAGE=<folder of cmake --install> -DOUTFILE=<setup.exe> -DVERSION=1.0 installer.nsi
; A 64-bit installer, for the 64-bit program (and for Wine without its 32-bit part).
Target amd64-unicode
!include "MUI2.nsh"

!define PRODUCT "Zeltamora"
!define SHORTCUT "Zeltamora 歩行記録"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zeltamora"

Name "${SHORTCUT}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
Icon "${STAGE}\zeltamora.ico"
UninstallIcon "${STAGE}\zeltamora.ico"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1041 "ProductName" "${SHORTCUT}"
VIAddVersionKey /LANG=1041 "FileDescription" "${SHORTCUT} のセットアップ"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "GNU General Public License 3 以降"

!define MUI_ICON "${STAGE}\zeltamora.ico"
!define MUI_UNICON "${STAGE}\zeltamora.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\zeltamora.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

Section
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${SHORTCUT}.lnk" "$INSTDIR\zeltamora.exe" "" "$INSTDIR\zeltamora.ico"
    CreateShortcut "$DESKTOP\${SHORTCUT}.lnk" "$INSTDIR\zeltamora.exe" "" "$INSTDIR\zeltamora.ico"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${SHORTCUT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Zeltamora developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zeltamora.ico"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes what the installer put there, by name: a folder the user chose may hold other files,
; and the records in %APPDATA% are the user's.
Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\${SHORTCUT}.lnk"
    Delete "$DESKTOP\${SHORTCUT}.lnk"
    !include "${STAGE}\..\uninstall-files.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
