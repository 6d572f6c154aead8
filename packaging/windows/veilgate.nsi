; The Windows installer, in Korean: per machine under Program Files, with administrator rights,
; a Start-menu shortcut and an uninstaller registered with Windows. /S installs silently.
; Installing over an earlier version first closes a running program through its window, then
; removes everything in the folder that this version does not place but the engine the user
; placed in vendor\, and never runs a program of the earlier install; the uninstaller closes the
; program too and removes what it placed. An update goes where the earlier version is, unless
; /D= or the folder page names another: then the install moves there, the engine the user placed
; in vendor\ with it.
; Everything in the install folder runs with administrator rights: the folder tool
; (install-folder/install_folder.h) takes a folder only when nobody without administrator
; rights can change it or a folder above it, and writes its owner and permissions whole. A
; folder that holds anything but an earlier install or a vendor\ folder is refused.
; makensis -DVERSION=... -DVERSION_QUAD=a.b.c.d -DFILELIST=... -DUNFILELIST=...
;          -DUNFOLDERLIST=... -DINSTALL_FOLDER_TOOL=... -DOUTFILE=... [-DPROJECT_URL=...]
;          [-DSIGN=... -DSETUP_NAME=...] veilgate.nsi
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
; The installed files, as the value names of a key only administrators can change: the next
; update removes them itself.
!define FILES_KEY "${UNINSTALL_KEY}\Files"
!define TOOL "$PLUGINSDIR\install-folder.exe"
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
            DetailPrint "취소되었습니다. 아무것도 변경되지 않았습니다."
            Abort
        close:
        ${EndIf}
        DetailPrint "${PRODUCT}를 닫는 중..."
        System::Call 'user32::PostMessageW(p R1, i ${WM_CLOSE}, p 0, p 0)'
        System::Call 'kernel32::WaitForSingleObject(p R4, i ${CLOSE_WAIT_MS}) i .R3'
        System::Call 'kernel32::CloseHandle(p R4)'
        ${If} $R3 != 0
            DetailPrint "${PRODUCT}가 종료되지 않았습니다. 아무것도 변경되지 않았습니다."
            MessageBox MB_OK|MB_ICONSTOP \
                "${PRODUCT}가 종료되지 않았습니다. ${PRODUCT}를 직접 닫은 뒤 다시 실행하십시오. 아무것도 변경되지 않았습니다." \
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

; The plug-ins and the folder tool run with administrator rights from the folder NSIS makes in
; $TEMP: one under Program Files, where only administrators can put anything, not in the user's
; own %TEMP%, where a program of the user's could swap them. Before any plug-in is unpacked.
!macro TEMP_OF_ADMINISTRATORS
    UnsafeStrCpy $TEMP "$PROGRAMFILES64"
!macroend

Function .onInit
    !insertmacro TEMP_OF_ADMINISTRATORS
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
    !insertmacro TEMP_OF_ADMINISTRATORS
    SetRegView 64
    SetShellVarContext all
FunctionEnd

; Unpacks the folder tool beside the plug-ins, once.
Function ToolReady
    InitPluginsDir
    ${IfNot} ${FileExists} "${TOOL}"
        File "/oname=${TOOL}" "${INSTALL_FOLDER_TOOL}"
    ${EndIf}
FunctionEnd

; The folder tool's arguments for the folder on top of the stack: the folder, and for the folder
; of the registered install the key that lists its files.
Function ToolArguments
    Exch $R0
    Push $R1
    ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R1 == $R0
        StrCpy $R0 '"$R0" --registered "${FILES_KEY}"'
    ${Else}
        StrCpy $R0 '"$R0"'
    ${EndIf}
    Pop $R1
    Exch $R0
FunctionEnd

; Leaves "" on the stack when the folder on top of it may be taken, else the message that says
; why not. Changes nothing.
Function FolderRefusal
    Exch $R0
    Push $R1
    Push $R2
    Call ToolReady
    Push $R0
    Call ToolArguments
    Pop $R0
    nsExec::ExecToStack '"${TOOL}" check $R0'
    Pop $R1 ; the exit code
    Pop $R2 ; what it is about, one a line
    ${Select} $R1
    ${Case} 0
        StrCpy $R0 ""
    ${Case} 2
        StrCpy $R0 "이 컴퓨터의 고정 디스크에 있는 폴더에만 설치할 수 있습니다. 다른 폴더를 선택하십시오.$\r$\n$\r$\n$R2"
    ${Case} 3
        StrCpy $R0 "설치 경로에 정션이나 심볼릭 링크가 있어 설치할 수 없습니다. 정션이나 심볼릭 링크가 없는 경로의 폴더를 선택하십시오.$\r$\n$\r$\n$R2"
    ${Case} 4
        StrCpy $R0 "관리자가 아닌 사용자도 변경할 수 있는 폴더나 파일이 있어 설치할 수 없습니다. ${PRODUCT}는 관리자 권한으로 실행되므로 관리자만 변경할 수 있는 폴더(예: C:\Program Files 아래의 새 폴더)를 선택하십시오.$\r$\n$\r$\n$R2"
    ${Case} 5
        StrCpy $R0 "이 폴더에는 압축 파일로 받은 휴대용 ${PRODUCT}가 있습니다. 설치 프로그램은 휴대용 ${PRODUCT}가 있는 폴더에 설치하지 않습니다. 다른 폴더를 선택하거나, 휴대용 ${PRODUCT}를 삭제한 뒤 다시 설치하십시오."
    ${Case} 6
        StrCpy $R0 "이 폴더에는 이미 다른 파일이 있습니다. 새 폴더나 빈 폴더를 선택하십시오.$\r$\n$\r$\n$R2"
    ${CaseElse}
        StrCpy $R0 "폴더를 확인하지 못했습니다 ($R1). 설치하지 않았습니다.$\r$\n$\r$\n$R2"
    ${EndSelect}
    Pop $R2
    Pop $R1
    Exch $R0
FunctionEnd

; Aborts with the message of FolderRefusal when the folder on top of the stack may not be taken;
; nothing has been changed then.
Function RefuseUnsuitable
    Exch $R0
    Push $R1
    Push $R0
    Call FolderRefusal
    Pop $R1
    ${If} $R1 != ""
        DetailPrint "설치할 수 없는 폴더입니다: $R0"
        MessageBox MB_OK|MB_ICONSTOP "$R1" /SD IDOK
        Abort
    ${EndIf}
    Pop $R1
    Pop $R0
FunctionEnd

Function FolderPageLeave
    Push $INSTDIR
    Call FolderRefusal
    Pop $0
    ${If} $0 != ""
        MessageBox MB_OK|MB_ICONSTOP "$0"
        Abort
    ${EndIf}
FunctionEnd

; Makes the missing folders of the path on top of the stack and the folder itself changeable by
; administrators and SYSTEM alone, whatever their parents allow: owned by the Administrators
; group, a DACL of their own written whole (administrators and SYSTEM: full control, users: read
; and run); and removes what is in the folder but an engine the user placed in vendor\, which
; takes the folder's permissions. Aborts when that fails; nothing has been installed then.
Function TakeFolder
    Exch $R0
    Push $R1
    DetailPrint "폴더를 준비하는 중: $R0"
    Call ToolReady
    Push $R0
    Call ToolArguments
    Pop $R1
    ; What it removed goes into the details, one a line.
    nsExec::ExecToLog '"${TOOL}" take $R1'
    Pop $R1
    ${If} $R1 != 0
        DetailPrint "폴더 권한을 설정하지 못했습니다 ($R1): $R0"
        MessageBox MB_OK|MB_ICONSTOP "폴더 권한을 설정하지 못했습니다 ($R1). 설치하지 않았습니다." /SD IDOK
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

Section "Veilgate" SectionProgram
    ; The earlier install's folder is taken like any other, and nothing of it runs: the folder
    ; tool removes what it placed, in place or in the earlier folder when the install moves.
    ReadRegStr $R9 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R9 != ""
        Push $R9
        Call CloseRunning
    ${EndIf}
    Push $INSTDIR
    Call CloseRunning
    ; Both folders are checked before either changes.
    Push $INSTDIR
    Call RefuseUnsuitable
    ${If} $R9 != ""
    ${AndIf} $R9 != $INSTDIR
        Push $R9
        Call RefuseUnsuitable
    ${EndIf}
    Push $INSTDIR
    Call TakeFolder
    ${If} $R9 != ""
    ${AndIf} $R9 != $INSTDIR
    ${AndIf} ${FileExists} "$R9\*.*"
        DetailPrint "이전 버전을 제거하는 중: $R9"
        Push $R9
        Call TakeFolder
        Push $R9
        Call MoveUsersEngine
        RMDir "$R9"
    ${EndIf}

    DeleteRegKey HKLM "${FILES_KEY}"
    SetOutPath "$INSTDIR"
    ; The file list is the bundle's, each file also listed under FILES_KEY; the uninstaller
    ; removes exactly what is listed there.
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
    ; Only empty folders go: an engine file the user placed stays, and the user is told.
    !include "${UNFOLDERLIST}"
    ${If} ${FileExists} "$INSTDIR\vendor\*.*"
        DetailPrint "직접 넣은 엔진 파일은 삭제하지 않았습니다: $INSTDIR\vendor"
        MessageBox MB_OK|MB_ICONINFORMATION \
            "${PRODUCT}를 제거했습니다. 직접 넣은 엔진 파일은 삭제하지 않았으며 $INSTDIR\vendor 폴더에 남아 있습니다. 필요하지 않으면 이 폴더를 직접 삭제하십시오." \
            /SD IDOK
    ${EndIf}
    RMDir "$INSTDIR"
SectionEnd
