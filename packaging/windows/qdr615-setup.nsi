; The Windows installer: Qdr615.exe, Qdr615Control.ocx, qdr615core.dll, the licence and the
; README into one folder, the control registered (for all users when run elevated, else for the
; current user), a Start-menu shortcut, and an uninstaller that undoes all of it.
; Switches: /S silent; /D=FOLDER the install folder (last on the line); /CURRENTUSER installs for
; this user alone even when elevated. A step that fails stops the job with a message (silent: a
; non-zero exit), and nothing is reported done that is not.
; Defines (makensis -D...): VERSION, TARGET (amd64-unicode or x86-unicode), OUTFILE, BINDIR (the
; programs and libraries to install), SOURCEDIR (the source tree, for the licence and README).
Unicode true
Target ${TARGET}
Name "QDR615"
Caption "QDR615 ${VERSION} Setup"
UninstallCaption "QDR615 ${VERSION} Uninstall"
OutFile "${OUTFILE}"
RequestExecutionLevel highest
SetCompressor /SOLID lzma
ShowInstDetails hide
ShowUninstDetails hide
; A file that cannot be written is retried or ends the install, never skipped.
AllowSkipFiles off
BrandingText "QDR615 ${VERSION}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QDR615"
!define PUBLISHER "The QDR615 scope software authors"
!define CLSID "{C1B12D20-57D1-4D94-B103-0E7AD82C7EC8}"

Var AllUsers

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs QDR615 ${VERSION}: the program for the QDR615 two-channel oscilloscope on a serial port, its scope control and its device library.$\r$\n$\r$\nClose QDR615 if it is running, then click Next."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${SOURCEDIR}\LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Qdr615.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Run QDR615"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Ends the job: the words in the details and a message box (none when silent), exit status 2.
!macro FAIL MESSAGE
    DetailPrint "${MESSAGE}"
    SetDetailsView show
    MessageBox MB_OK|MB_ICONSTOP "${MESSAGE}" /SD IDOK
    SetErrorLevel 2
    Abort "${MESSAGE}"
!macroend

!macro SET_SCOPE
    ${If} $AllUsers == 1
        SetShellVarContext all
    ${Else}
        SetShellVarContext current
    ${EndIf}
!macroend

; Waits until no running copy holds the installed program's files: a running program keeps its
; image and its libraries open, so opening them for writing fails. Retry or Cancel; silent
; installs cancel at once.
!macro CLOSE_RUNNING un
Function ${un}CloseRunning
    retry:
    StrCpy $R1 ""
    ${ForEach} $R0 0 2 + 1
        ${If} $R0 == 0
            StrCpy $R2 "$INSTDIR\Qdr615.exe"
        ${ElseIf} $R0 == 1
            StrCpy $R2 "$INSTDIR\Qdr615Control.ocx"
        ${Else}
            StrCpy $R2 "$INSTDIR\qdr615core.dll"
        ${EndIf}
        ${If} ${FileExists} $R2
            ClearErrors
            FileOpen $R3 $R2 a
            ${If} ${Errors}
                StrCpy $R1 $R2
            ${Else}
                FileClose $R3
            ${EndIf}
        ${EndIf}
    ${Next}
    ${If} $R1 != ""
        DetailPrint "In use: $R1"
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "QDR615 is running from $INSTDIR ($R1 is in use).$\r$\nClose every QDR615 window, then click Retry." /SD IDCANCEL IDRETRY retry
        !insertmacro FAIL "QDR615 is running from $INSTDIR: close it and run this again. Nothing was changed."
    ${EndIf}
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING ""
!insertmacro CLOSE_RUNNING "un."

; $R0 = the folder's full short form when it exists (case and 8.3 names aside), else "".
!macro FOLDER_KEY un
Function ${un}FolderKey
    ClearErrors
    GetFullPathName /SHORT $R0 $R0
    ${If} ${Errors}
        StrCpy $R0 ""
    ${EndIf}
FunctionEnd
!macroend
!insertmacro FOLDER_KEY ""
!insertmacro FOLDER_KEY "un."

Function .onInit
    ; Elevated (an administrator's installer) installs for every user; otherwise, or when asked
    ; with /CURRENTUSER, for this user.
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/CURRENTUSER" $R1
    ${If} ${Errors}
        UserInfo::GetAccountType
        Pop $0
        ${If} $0 == "Admin"
            StrCpy $AllUsers 1
        ${Else}
            StrCpy $AllUsers 0
        ${EndIf}
    ${Else}
        StrCpy $AllUsers 0
    ${EndIf}
    !insertmacro SET_SCOPE
    ; /D= sets the folder before this runs; otherwise the earlier install's folder, or the default.
    ${If} $INSTDIR == ""
        ReadRegStr $INSTDIR SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${EndIf}
    ${If} $INSTDIR == ""
        ${If} $AllUsers == 1
!if "${TARGET}" == "amd64-unicode"
            StrCpy $INSTDIR "$PROGRAMFILES64\QDR615"
!else
            StrCpy $INSTDIR "$PROGRAMFILES32\QDR615"
!endif
        ${Else}
            StrCpy $INSTDIR "$LOCALAPPDATA\Programs\QDR615"
        ${EndIf}
    ${EndIf}
FunctionEnd

Section "QDR615"
    ; One install per scope: another folder's would lose its uninstall entry to this one.
    ReadRegStr $R0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R0 != ""
    ${AndIf} ${FileExists} "$R0\uninstall.exe"
        StrCpy $R4 $R0
        Call FolderKey
        StrCpy $R5 $R0
        StrCpy $R0 $INSTDIR
        Call FolderKey
        ${If} $R0 != $R5
            !insertmacro FAIL "QDR615 is already installed in $R4. Uninstall it first, or install into that folder."
        ${EndIf}
    ${EndIf}
    Call CloseRunning

    SetOutPath "$INSTDIR"
    File "${BINDIR}\Qdr615.exe"
    File "${BINDIR}\Qdr615Control.ocx"
    File "${BINDIR}\qdr615core.dll"
    File "/oname=LICENSE.txt" "${SOURCEDIR}\LICENSE"
    File "/oname=README.md" "${SOURCEDIR}\README.md"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The entry comes before the registration, so a failed one leaves an install that can be
    ; removed. Its hive records the scope; InstallLocation the one folder its uninstaller owns.
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "QDR615"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Qdr615.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0

    ; The control registers itself: the machine's classes, or the user's own through DllInstall.
    DetailPrint "Registering the QDR615 control"
    ${If} $AllUsers == 1
        ExecWait '"$SYSDIR\regsvr32.exe" /s "$INSTDIR\Qdr615Control.ocx"' $0
    ${Else}
        ExecWait '"$SYSDIR\regsvr32.exe" /s /n /i:user "$INSTDIR\Qdr615Control.ocx"' $0
    ${EndIf}
    ${If} $0 != 0
        !insertmacro FAIL "The QDR615 control could not be registered (regsvr32 status $0), so the program cannot show the scope. The files stay in $INSTDIR; its uninstaller removes them."
    ${EndIf}

    CreateDirectory "$SMPROGRAMS\QDR615"
    CreateShortCut "$SMPROGRAMS\QDR615\QDR615.lnk" "$INSTDIR\Qdr615.exe"
SectionEnd

Function un.onInit
    ; This uninstaller acts only on the install whose entry names its own folder, in that
    ; entry's scope: a copy elsewhere, or another account's install, is not its to remove.
    StrCpy $R0 $INSTDIR
    Call un.FolderKey
    StrCpy $R5 $R0
    StrCpy $AllUsers ""
    ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R0 != ""
        Call un.FolderKey
        ${If} $R0 == $R5
            StrCpy $AllUsers 1
        ${EndIf}
    ${EndIf}
    ${If} $AllUsers == ""
        ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $R0 != ""
            Call un.FolderKey
            ${If} $R0 == $R5
                StrCpy $AllUsers 0
            ${EndIf}
        ${EndIf}
    ${EndIf}
    ${If} $AllUsers == ""
        MessageBox MB_OK|MB_ICONSTOP "No QDR615 is installed in $INSTDIR for this uninstaller to remove. Nothing was changed." /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
    ${If} $AllUsers == 1
        UserInfo::GetAccountType
        Pop $0
        ${If} $0 != "Admin"
            MessageBox MB_OK|MB_ICONSTOP "QDR615 in $INSTDIR is installed for all users: only an administrator can remove it. Nothing was changed." /SD IDOK
            SetErrorLevel 2
            Quit
        ${EndIf}
    ${EndIf}
    !insertmacro SET_SCOPE
FunctionEnd

; The control's class still names the file in $INSTDIR: its registration is not undone.
!macro REGISTERED_HERE RESULT
    ReadRegStr ${RESULT} SHCTX "Software\Classes\CLSID\${CLSID}\InprocServer32" ""
    ${If} ${RESULT} != "$INSTDIR\Qdr615Control.ocx"
        StrCpy ${RESULT} ""
    ${EndIf}
!macroend

Section "Uninstall"
    Call un.CloseRunning
    ; The control removes every key its registration wrote.
    DetailPrint "Unregistering the QDR615 control"
    ${If} $AllUsers == 1
        ExecWait '"$SYSDIR\regsvr32.exe" /s /u "$INSTDIR\Qdr615Control.ocx"' $0
    ${Else}
        ExecWait '"$SYSDIR\regsvr32.exe" /s /u /n /i:user "$INSTDIR\Qdr615Control.ocx"' $0
    ${EndIf}
    !insertmacro REGISTERED_HERE $1
    ${If} $1 != ""
        !insertmacro FAIL "The QDR615 control could not be unregistered (regsvr32 status $0). Nothing was removed."
    ${EndIf}

    ClearErrors
    Delete "$INSTDIR\Qdr615.exe"
    Delete "$INSTDIR\Qdr615Control.ocx"
    Delete "$INSTDIR\qdr615core.dll"
    ${If} ${Errors}
        ; Taken between the check and here: put the registration back and keep the entry.
        ${If} ${FileExists} "$INSTDIR\Qdr615Control.ocx"
            ${If} $AllUsers == 1
                ExecWait '"$SYSDIR\regsvr32.exe" /s "$INSTDIR\Qdr615Control.ocx"'
            ${Else}
                ExecWait '"$SYSDIR\regsvr32.exe" /s /n /i:user "$INSTDIR\Qdr615Control.ocx"'
            ${EndIf}
        ${EndIf}
        !insertmacro FAIL "Files in $INSTDIR could not be removed: close QDR615 and run the uninstaller again."
    ${EndIf}
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\README.md"
    Delete "$SMPROGRAMS\QDR615\QDR615.lnk"
    RMDir "$SMPROGRAMS\QDR615"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    ; The folder goes last: once it is gone, the uninstall is done.
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
