# kelantra.exe: a Windows program (no console window of its own; --serve borrows the console it was
# started from), with the icon, version information and manifest of packaging/windows/kelantra.rc.
add_executable(kelantra WIN32 src/shell/main.cpp src/shell/window_windows.cpp)
target_link_libraries(kelantra PRIVATE kel_shell kel_warnings)
