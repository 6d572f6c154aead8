; The Windows installer: per machine under Program Files, with administrator rights, a
; Start-menu shortcut and an uninstaller registered with Windows. /S installs silently.
; makensis -DVERSION=... -DBUNDLE=<folder of the portable bundle> -DOUTFILE=... veilgate.nsi
; A 64-bit installer, as the program is (and as Wine without its 32-bit part can run).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

Name "Veilgate ${VERSION}"
OutFile "${OUTFILE}"
; The same installer from the same files on every builder: no file times stored.
SetDateSave off
; With a certificate, the uninstaller and the installer are signed as they are written.
!ifdef SIGN
    !uninstfinalize '"${SIGN}" "%1"'
    !finalize '"${SIGN}" "%1"'
!endif
InstallDir "$PROGRAMFILES64\Veilgate"
ShowInstDetails show
ShowUninstDetails show

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Veilgate"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Veilgate"
    SetOutPath "$INSTDIR"
    ; The file list is the bundle's; the uninstaller removes exactly what is listed there.
    !include "${FILELIST}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Veilgate.lnk" "$INSTDIR\veilgate.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Veilgate"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Veilgate"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\veilgate.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    !include "${UNFILELIST}"
    Delete "$INSTDIR\uninstall.exe"
    Delete "$SMPROGRAMS\Veilgate.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ; Only empty folders go: an engine file the user placed stays.
    !include "${UNFOLDERLIST}"
    RMDir "$INSTDIR"
SectionEnd
