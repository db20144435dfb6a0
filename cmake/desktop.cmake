# The desktop window (GTK 3 + WebKitGTK 4.1). Without it (KEL_DESKTOP=OFF) the program still builds
# and runs in browser mode; starting it without --serve then says so.
if(KEL_DESKTOP)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  pkg_check_modules(WEBKITGTK REQUIRED IMPORTED_TARGET webkit2gtk-4.1>=2.40)
  set_source_files_properties(${KEL_DESKTOP_SOURCES} TARGET_DIRECTORY kelantra
    PROPERTIES COMPILE_DEFINITIONS KEL_HAVE_DESKTOP=1)
  target_link_libraries(kelantra PRIVATE PkgConfig::GTK3 PkgConfig::WEBKITGTK)
endif()
