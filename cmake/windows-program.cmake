# kelantra.exe: a Windows program (no console window of its own; --serve borrows the console it was
# started from), with the icon, version information and manifest of packaging/windows/kelantra.rc.in.
set(KEL_ICON ${CMAKE_BINARY_DIR}/generated/windows/kelantra.ico)
add_custom_command(OUTPUT ${KEL_ICON}
  COMMAND python3 ${PROJECT_SOURCE_DIR}/packaging/windows/make-icon.py ${PROJECT_SOURCE_DIR}/packaging/kelantra.svg ${KEL_ICON}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/kelantra.svg ${PROJECT_SOURCE_DIR}/packaging/windows/make-icon.py
  COMMENT "Drawing the program's icon")
set(KEL_PROGRAM_RC ${CMAKE_BINARY_DIR}/generated/windows/kelantra.rc)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/kelantra.rc.in ${KEL_PROGRAM_RC} @ONLY)
set_property(SOURCE ${KEL_PROGRAM_RC} PROPERTY OBJECT_DEPENDS ${KEL_ICON} ${KEL_MANIFEST})

add_executable(kelantra WIN32 src/shell/main.cpp src/shell/window_windows.cpp ${KEL_PROGRAM_RC})
target_link_libraries(kelantra PRIVATE kel_shell kel_warnings)
# The shop's copy carries no symbol table.
target_link_options(kelantra PRIVATE $<$<CONFIG:Release>:-s>)

# The installer (target `installer`): Kelantra-Setup-VERSION.exe beside the program, with a MariaDB
# for Windows inside when KEL_WINDOWS_MARIADB names one (a folder holding bin\mariadbd.exe).
find_program(KEL_MAKENSIS makensis)
set(KEL_WINDOWS_MARIADB "" CACHE PATH "A MariaDB for Windows for the installer to put beside the program")
if(KEL_MAKENSIS)
  set(KEL_SETUP ${CMAKE_BINARY_DIR}/Kelantra-Setup-${PROJECT_VERSION}.exe)
  set(KEL_NSIS_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/windows/installer.nsi)
  set(KEL_NSIS_ARGS -V2 -DVERSION=${PROJECT_VERSION} -DPROGRAM=$<TARGET_FILE:kelantra> -DICON=${KEL_ICON}
      -DOUTFILE=${KEL_SETUP})
  if(KEL_WINDOWS_MARIADB)
    if(NOT EXISTS ${KEL_WINDOWS_MARIADB}/bin/mariadbd.exe OR NOT EXISTS ${KEL_WINDOWS_MARIADB}/bin/mariadb-install-db.exe)
      message(FATAL_ERROR "KEL_WINDOWS_MARIADB: no bin/mariadbd.exe and bin/mariadb-install-db.exe in ${KEL_WINDOWS_MARIADB}")
    endif()
    list(APPEND KEL_NSIS_ARGS -DMARIADB=${KEL_WINDOWS_MARIADB})
  endif()
  add_custom_command(OUTPUT ${KEL_SETUP}
    COMMAND ${KEL_MAKENSIS} ${KEL_NSIS_ARGS} ${KEL_NSIS_SCRIPT}
    DEPENDS kelantra ${KEL_NSIS_SCRIPT} ${KEL_ICON}
    COMMENT "Packing the installer"
    VERBATIM)
  add_custom_target(installer DEPENDS ${KEL_SETUP})
endif()
