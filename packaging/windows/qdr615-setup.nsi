; The Windows installer: Qdr615.exe, Qdr615Control.ocx, qdr615core.dll, the licence and the
; README into one folder, the control registered (for all users when run elevated, else for the
; current user), a Start-menu shortcut, and an uninstaller that undoes all of it. /S is silent.
; Defines (makensis -D...): VERSION, TARGET (amd64-unicode or x86-unicode), OUTFILE, BINDIR (the
; build's programs and libraries), SOURCEDIR (the source tree, for the licence and README).
Unicode true
Target ${TARGET}
Name "QDR615 ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel highest
SetCompressor /SOLID lzma
ShowInstDetails nevershow
ShowUninstDetails nevershow

!include "LogicLib.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QDR615"

Var AllUsers

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!macro CHOOSE_SCOPE
    ; Elevated (an administrator's installer) installs for every user; otherwise for this user.
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 == "Admin"
        StrCpy $AllUsers 1
        SetShellVarContext all
    ${Else}
        StrCpy $AllUsers 0
        SetShellVarContext current
    ${EndIf}
!macroend

Function .onInit
    !insertmacro CHOOSE_SCOPE
    ${If} $AllUsers == 1
!if "${TARGET}" == "amd64-unicode"
        StrCpy $INSTDIR "$PROGRAMFILES64\QDR615"
!else
        StrCpy $INSTDIR "$PROGRAMFILES32\QDR615"
!endif
    ${Else}
        StrCpy $INSTDIR "$LOCALAPPDATA\Programs\QDR615"
    ${EndIf}
FunctionEnd

Section "QDR615"
    SetOutPath "$INSTDIR"
    File "${BINDIR}\Qdr615.exe"
    File "${BINDIR}\Qdr615Control.ocx"
    File "${BINDIR}\qdr615core.dll"
    File "/oname=LICENSE.txt" "${SOURCEDIR}\LICENSE"
    File "/oname=README.md" "${SOURCEDIR}\README.md"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The control registers itself: the machine's classes, or the user's own through DllInstall.
    ${If} $AllUsers == 1
        ExecWait '"$SYSDIR\regsvr32.exe" /s "$INSTDIR\Qdr615Control.ocx"' $0
    ${Else}
        ExecWait '"$SYSDIR\regsvr32.exe" /s /n /i:user "$INSTDIR\Qdr615Control.ocx"' $0
    ${EndIf}
    ${If} $0 != 0
        DetailPrint "The control could not be registered (regsvr32 status $0)."
        SetErrorLevel 2
    ${EndIf}

    CreateDirectory "$SMPROGRAMS\QDR615"
    CreateShortCut "$SMPROGRAMS\QDR615\QDR615.lnk" "$INSTDIR\Qdr615.exe"

    ${If} $AllUsers == 1
        WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "QDR615"
        WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
        WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
        WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
        WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${Else}
        WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "QDR615"
        WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
        WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
        WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
        WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
        WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
        WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${EndIf}
SectionEnd

Function un.onInit
    !insertmacro CHOOSE_SCOPE
FunctionEnd

Section "Uninstall"
    ; The control removes every key its registration wrote.
    ${If} $AllUsers == 1
        ExecWait '"$SYSDIR\regsvr32.exe" /s /u "$INSTDIR\Qdr615Control.ocx"'
        DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${Else}
        ExecWait '"$SYSDIR\regsvr32.exe" /s /u /n /i:user "$INSTDIR\Qdr615Control.ocx"'
        DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ${EndIf}
    Delete "$SMPROGRAMS\QDR615\QDR615.lnk"
    RMDir "$SMPROGRAMS\QDR615"
    Delete "$INSTDIR\Qdr615.exe"
    Delete "$INSTDIR\Qdr615Control.ocx"
    Delete "$INSTDIR\qdr615core.dll"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\README.md"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
