; Kelantra's installer for Windows (NSIS; scripts/windows-installer.sh builds it).
;   makensis -DVERSION=1.0.0 -DPROGRAM=kelantra.exe -DICON=kelantra.ico -DOUTFILE=Kelantra-Setup-1.0.0.exe
;            [-DMARIADB=folder of a MariaDB for Windows] installer.nsi
; It installs the program machine-wide into Program Files with the marker that says so: the shop's
; data then lives in ProgramData\Kelantra\settings for every user of the PC. The program prepares
; its database on its first start (the MariaDB installed beside it when there is one, else a server
; the shop names). The uninstaller removes the program and keeps the shop's data.
; Silent: Kelantra-Setup-VERSION.exe /S, and uninstall.exe /S.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"

!ifndef VERSION | PROGRAM | ICON | OUTFILE
  !error "VERSION, PROGRAM, ICON and OUTFILE must be given (-D...)"
!endif

!define REGKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelantra"

Name "Kelantra ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kelantra"
InstallDirRegKey HKLM "${REGKEY}" "InstallLocation"
BrandingText "Kelantra ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1057 "ProductName" "Kelantra"
VIAddVersionKey /LANG=1057 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1057 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1057 "FileDescription" "Pemasang Kelantra"
VIAddVersionKey /LANG=1057 "CompanyName" "Kelantra"
VIAddVersionKey /LANG=1057 "LegalCopyright" "Kelantra"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\kelantra.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Jalankan Kelantra"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Indonesian"

Section "Kelantra"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "/oname=kelantra.exe" "${PROGRAM}"
  File "/oname=kelantra.ico" "${ICON}"
  ; Installed machine-wide: the program keeps the shop's data in ProgramData\Kelantra\settings.
  FileOpen $0 "$INSTDIR\installed.marker" w
  FileWrite $0 "Kelantra ${VERSION}$\r$\n"
  FileClose $0
!ifdef MARIADB
  ; The shop's own database server, prepared by the program on its first start.
  SetOutPath "$INSTDIR\mariadb"
  File /r "${MARIADB}\*.*"
  SetOutPath "$INSTDIR"
!endif

  ; The data folder, which every user of this PC may write (the program runs with the user's rights).
  CreateDirectory "$APPDATA\Kelantra\settings"
  nsExec::Exec '"$SYSDIR\icacls.exe" "$APPDATA\Kelantra" /grant *S-1-5-32-545:(OI)(CI)M /T /Q'
  Pop $0

  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\Kelantra"
  CreateShortcut "$SMPROGRAMS\Kelantra\Kelantra.lnk" "$INSTDIR\kelantra.exe" "" "$INSTDIR\kelantra.ico" 0
  CreateShortcut "$SMPROGRAMS\Kelantra\Hapus Kelantra.lnk" "$INSTDIR\uninstall.exe"
  CreateShortcut "$DESKTOP\Kelantra.lnk" "$INSTDIR\kelantra.exe" "" "$INSTDIR\kelantra.ico" 0

  WriteRegStr HKLM "${REGKEY}" "DisplayName" "Kelantra"
  WriteRegStr HKLM "${REGKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${REGKEY}" "Publisher" "Kelantra"
  WriteRegStr HKLM "${REGKEY}" "DisplayIcon" "$INSTDIR\kelantra.ico"
  WriteRegStr HKLM "${REGKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${REGKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${REGKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${REGKEY}" "NoModify" 1
  WriteRegDWORD HKLM "${REGKEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$DESKTOP\Kelantra.lnk"
  Delete "$SMPROGRAMS\Kelantra\Kelantra.lnk"
  Delete "$SMPROGRAMS\Kelantra\Hapus Kelantra.lnk"
  RMDir "$SMPROGRAMS\Kelantra"
  RMDir /r "$INSTDIR\mariadb"
  Delete "$INSTDIR\kelantra.exe"
  Delete "$INSTDIR\kelantra.ico"
  Delete "$INSTDIR\installed.marker"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${REGKEY}"
  ; The shop's data (ProgramData\Kelantra\settings: config.json, the database, reports, backups)
  ; stays until the shop deletes that folder itself.
SectionEnd
