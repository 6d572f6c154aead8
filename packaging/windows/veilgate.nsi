; The Windows installer, in Korean: per machine under Program Files, with administrator rights,
; a Start-menu shortcut and an uninstaller registered with Windows. /S installs silently.
; Installing over an earlier version removes what that version placed, first closing a running
; program through its window; the uninstaller does the same and removes what it placed. An
; update goes where the earlier version is, unless /D= or the folder page names another: then
; the install moves there, the engine the user placed in vendor\ with it.
; Everything in the install folder runs with administrator rights: only administrators and
; SYSTEM may change the folder, and a folder that holds anything but an earlier version is
; refused.
; makensis -DVERSION=... -DVERSION_QUAD=a.b.c.d -DFILELIST=... -DUNFILELIST=...
;          -DUNFOLDERLIST=... -DOUTFILE=... [-DPROJECT_URL=...] [-DSIGN=... -DSETUP_NAME=...]
;          veilgate.nsi
; A 64-bit installer, as the program is (and as Wine without its 32-bit part can run).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include LogicLib.nsh
!include WinMessages.nsh
!include FileFunc.nsh

!define PRODUCT "베일게이트"
!define GUIDE "사용 안내"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Veilgate"
; Qt 6.8 supports Windows 10 from version 1809 on.
!define MINIMUM_BUILD 17763
; How long a running program may take to switch off and end.
!define CLOSE_WAIT_MS 30000

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; The same installer from the same files on every builder: no file times stored.
SetDateSave off
; Signed, the uninstaller and the installer get their signatures as they are written: new ones,
; or for a rebuild those of the signed release.
!ifdef SIGN
    !uninstfinalize '"${SIGN}" "%1" uninstall.exe'
    !finalize '"${SIGN}" "%1" "${SETUP_NAME}"'
!endif
InstallDir "$PROGRAMFILES64\Veilgate"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1042 "ProductName" "Veilgate"
VIAddVersionKey /LANG=1042 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1042 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1042 "FileDescription" "${PRODUCT} 설치 프로그램"
VIAddVersionKey /LANG=1042 "CompanyName" "Veilgate"
VIAddVersionKey /LANG=1042 "LegalCopyright" "GPL-3.0-or-later"

!define MUI_ICON "..\..\res\veilgate.ico"
!define MUI_UNICON "..\..\res\veilgate.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "${PRODUCT} 실행"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "..\..\LICENSE"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE FolderPageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Korean"

; Closes every running veilgate.exe of the folder on top of the stack the way a user does: a
; close request to its window, so that its close guard switches the engine or the MTU off. The
; window's caption is the product's name, " v " and the running version, which may be an older
; one. Interactively the user is told first and may cancel. Aborts when the user cancels or a
; program does not end in time; nothing has been changed then.
!macro DEFINE_CLOSE_RUNNING prefix
Function ${prefix}CloseRunning
    Exch $R0 ; the folder
    Push $R1 ; a top-level window
    Push $R2
    Push $R3
    Push $R4 ; its process
    Push $R5 ; asked the user already
    StrCpy $R1 0
    StrCpy $R5 ""
    ${Do}
        FindWindow $R1 "" "" 0 $R1
        ${If} $R1 == 0
            ${Break}
        ${EndIf}
        System::Call 'user32::GetWindowTextW(p R1, w .R2, i ${NSIS_MAX_STRLEN})'
        StrCpy $R2 $R2 7
        ${If} $R2 != "${PRODUCT} v"
            ${Continue}
        ${EndIf}
        System::Call 'user32::GetWindowThreadProcessId(p R1, *i .R3)'
        ; SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION
        System::Call 'kernel32::OpenProcess(i 0x101000, i 0, i R3) p .R4'
        ${If} $R4 P= 0
            ${Continue}
        ${EndIf}
        System::Call 'kernel32::QueryFullProcessImageNameW(p R4, i 0, w .R2, *i ${NSIS_MAX_STRLEN})'
        ${If} $R2 != "$R0\veilgate.exe"
            System::Call 'kernel32::CloseHandle(p R4)'
            ${Continue}
        ${EndIf}
        ${If} $R5 == ""
            StrCpy $R5 asked
            MessageBox MB_OKCANCEL|MB_ICONINFORMATION \
                "${PRODUCT}가 실행 중입니다. 계속하면 ${PRODUCT}를 닫습니다. 우회가 켜져 있으면 먼저 끕니다." \
                /SD IDOK IDOK close
            System::Call 'kernel32::CloseHandle(p R4)'
            DetailPrint "취소되었습니다. 바뀐 것은 없습니다."
            Abort
        close:
        ${EndIf}
        DetailPrint "${PRODUCT}를 닫는 중..."
        System::Call 'user32::PostMessageW(p R1, i ${WM_CLOSE}, p 0, p 0)'
        System::Call 'kernel32::WaitForSingleObject(p R4, i ${CLOSE_WAIT_MS}) i .R3'
        System::Call 'kernel32::CloseHandle(p R4)'
        ${If} $R3 != 0
            DetailPrint "${PRODUCT}가 끝나지 않았습니다. 바뀐 것은 없습니다."
            MessageBox MB_OK|MB_ICONSTOP \
                "${PRODUCT}가 끝나지 않았습니다. ${PRODUCT}를 직접 닫은 뒤 다시 실행하십시오. 바뀐 것은 없습니다." \
                /SD IDOK
            Abort
        ${EndIf}
        ; Windows may have come and gone meanwhile: look again from the first.
        StrCpy $R1 0
    ${Loop}
    Pop $R5
    Pop $R4
    Pop $R3
    Pop $R2
    Pop $R1
    Pop $R0
FunctionEnd
!macroend
!insertmacro DEFINE_CLOSE_RUNNING ""
!insertmacro DEFINE_CLOSE_RUNNING "un."

Function .onInit
    SetRegView 64
    SetShellVarContext all
    ; The version as the system has it, whatever the installer's manifest declares.
    System::Call '*(i 276, i, i, i, i, &w128) p .r0'
    System::Call 'ntdll::RtlGetVersion(p r0)'
    System::Call '*$0(i, i .r1, i, i .r2)'
    System::Free $0
    ${If} $1 < 10
    ${OrIf} $2 < ${MINIMUM_BUILD}
        MessageBox MB_OK|MB_ICONSTOP \
            "${PRODUCT}는 64비트 Windows 10(버전 1809) 이상이 필요합니다. 이 Windows에는 설치할 수 없습니다." \
            /SD IDOK
        SetErrorLevel 3
        Quit
    ${EndIf}
    ; Without /D= an update goes where the earlier version is. /D= has set $INSTDIR before this
    ; runs; NSIS leaves it out of $CMDLINE, but not out of the process's own command line.
    System::Call 'kernel32::GetCommandLineW() w .r0'
    ClearErrors
    ${GetOptions} $0 "/D=" $1
    ${If} ${Errors}
        ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $0 != ""
            StrCpy $INSTDIR $0
        ${EndIf}
    ${EndIf}
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

; Leaves "refused" on the stack when $INSTDIR holds files that are not an earlier version's: files
; someone else put there, or could still change, would run with administrator rights. The
; registered folder is taken, and so is the default one, which only administrators can make
; under Program Files: an engine the user placed stays there after uninstalling.
Function CheckFolder
    Push $0
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $INSTDIR == "$PROGRAMFILES64\Veilgate"
    ${OrIf} $0 == $INSTDIR
        StrCpy $0 ""
    ${Else}
        ${DirState} "$INSTDIR" $0
        ${If} $0 == 1
            StrCpy $0 refused
        ${Else}
            StrCpy $0 ""
        ${EndIf}
    ${EndIf}
    Exch $0
FunctionEnd

!define FOLDER_REFUSED "이 폴더에는 이미 다른 파일이 있습니다. 새 폴더나 빈 폴더를 고르십시오."

Function FolderPageLeave
    Call CheckFolder
    Pop $0
    ${If} $0 == refused
        MessageBox MB_OK|MB_ICONSTOP "${FOLDER_REFUSED}"
        Abort
    ${EndIf}
FunctionEnd

; Makes the folder on top of the stack, and everything in it, changeable by administrators and
; SYSTEM alone, whatever its parent allows: owned by the Administrators group, inheriting
; nothing, readable by users. Aborts when that fails; nothing has been installed then.
Function LockFolder
    Exch $R0
    Push $R1
    CreateDirectory "$R0"
    nsExec::Exec '"$SYSDIR\icacls.exe" "$R0" /setowner *S-1-5-32-544'
    Pop $R1
    ${If} $R1 == 0
        nsExec::Exec '"$SYSDIR\icacls.exe" "$R0" /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX'
        Pop $R1
    ${EndIf}
    ${If} $R1 != 0
        DetailPrint "폴더의 권한을 정하지 못했습니다 ($R1): $R0"
        MessageBox MB_OK|MB_ICONSTOP "폴더의 권한을 정하지 못했습니다 ($R1). 설치하지 않았습니다." /SD IDOK
        Abort
    ${EndIf}
    Pop $R1
    Pop $R0
FunctionEnd

Function StartProgram
    ; The program asks for administrator rights; the shell handles that request.
    ExecShell "open" "$INSTDIR\veilgate.exe"
FunctionEnd

; Moves what the user placed in vendor\ of the earlier folder on top of the stack (the engine)
; into vendor\ of the install folder, where the program looks for it; this version's own files
; are placed afterwards. Aborts when it cannot.
Function MoveUsersEngine
    Exch $R0
    ${If} ${FileExists} "$R0\vendor\*.*"
        DetailPrint "엔진을 옮기는 중: $R0\vendor"
        ClearErrors
        ${If} ${FileExists} "$INSTDIR\vendor\*.*"
            SetErrors
        ${Else}
            Rename "$R0\vendor" "$INSTDIR\vendor"
        ${EndIf}
        ; On another drive, or beside an engine left in the install folder: copied, then removed.
        ${If} ${Errors}
            ClearErrors
            CreateDirectory "$INSTDIR\vendor"
            CopyFiles /SILENT "$R0\vendor\*.*" "$INSTDIR\vendor"
            ${If} ${Errors}
                MessageBox MB_OK|MB_ICONSTOP "$R0\vendor의 엔진을 옮기지 못했습니다." /SD IDOK
                Abort
            ${EndIf}
            RMDir /r "$R0\vendor"
        ${EndIf}
    ${EndIf}
    Pop $R0
FunctionEnd

; Runs the earlier version's own uninstaller silently on its folder, so that exactly what it
; placed goes, an engine the user placed stays (moved along when the install moves), and one
; registration remains. Its folder is locked first (the install folder already is), and the
; uninstaller runs from a copy in the installer's own folder, beside nothing that anyone else
; placed.
Function RemoveEarlier
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == ""
    ${OrIfNot} ${FileExists} "$0\uninstall.exe"
        Return
    ${EndIf}
    DetailPrint "이전 버전을 제거하는 중: $0"
    ${If} $0 != $INSTDIR
        Push $0
        Call LockFolder
    ${EndIf}
    InitPluginsDir
    CopyFiles /SILENT "$0\uninstall.exe" "$PLUGINSDIR\earlier-uninstall.exe"
    ClearErrors
    ExecWait '"$PLUGINSDIR\earlier-uninstall.exe" /S _?=$0' $1
    ${If} ${Errors}
    ${OrIf} $1 != 0
        MessageBox MB_OK|MB_ICONSTOP "이전 버전을 제거하지 못했습니다 ($1)." /SD IDOK
        Abort
    ${EndIf}
    ; Run in place, the uninstaller cannot remove itself.
    Delete "$0\uninstall.exe"
    ${If} $0 != $INSTDIR
        Push $0
        Call MoveUsersEngine
    ${EndIf}
    RMDir "$0"
FunctionEnd

Section "Veilgate" SectionProgram
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
        Push $0
        Call CloseRunning
    ${EndIf}
    Call CheckFolder
    Pop $1
    ${If} $1 == refused
        DetailPrint "${FOLDER_REFUSED}"
        MessageBox MB_OK|MB_ICONSTOP "${FOLDER_REFUSED}" /SD IDOK
        Abort
    ${EndIf}
    Push $INSTDIR
    Call CloseRunning
    Push $INSTDIR
    Call LockFolder
    Call RemoveEarlier

    SetOutPath "$INSTDIR"
    ; The file list is the bundle's; the uninstaller removes exactly what is listed there.
    !include "${FILELIST}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\veilgate.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT} ${GUIDE}.lnk" "$INSTDIR\${GUIDE}.txt"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Veilgate"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\veilgate.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    SectionGetSize ${SectionProgram} $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
!ifdef PROJECT_URL
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${PROJECT_URL}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "HelpLink" "${PROJECT_URL}"
!endif
SectionEnd

Section "Uninstall"
    Push $INSTDIR
    Call un.CloseRunning
    !include "${UNFILELIST}"
    Delete "$INSTDIR\uninstall.exe"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\${PRODUCT} ${GUIDE}.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ; Only empty folders go: an engine file the user placed stays.
    !include "${UNFOLDERLIST}"
    RMDir "$INSTDIR"
SectionEnd
