# The desktop window (GTK 3 + WebKitGTK 4.1), built as the module kelantra-desktop.so next to the
# program and installed to KEL_DESKTOP_MODULE_DIR. It links GTK and WebKit only; the program's own
# functions come from the program that loads it. Without it (KEL_DESKTOP=OFF) the program still
# builds and runs in browser mode; starting it without --serve then says so.
if(KEL_DESKTOP)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  pkg_check_modules(WEBKITGTK REQUIRED IMPORTED_TARGET webkit2gtk-4.1>=2.40)
  add_library(kelantra_desktop MODULE src/shell/desktop.cpp)
  set_target_properties(kelantra_desktop PROPERTIES PREFIX "" OUTPUT_NAME kelantra-desktop
    LIBRARY_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:kelantra> CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # The shell layer's headers and those they include; none of the layers' code is linked in.
  foreach(layer common platform db server schema store report sync backup print app shell)
    target_include_directories(kelantra_desktop PRIVATE ${KEL_LAYER_INCLUDE}/${layer})
  endforeach()
  target_include_directories(kelantra_desktop PRIVATE $<TARGET_PROPERTY:PkgConfig::MARIADB,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(kelantra_desktop PRIVATE PkgConfig::GTK3 PkgConfig::WEBKITGTK fmt::fmt nlohmann_json::nlohmann_json
    Threads::Threads kel_warnings)
  # Building the program builds the window with it.
  add_dependencies(kelantra kelantra_desktop)
  install(TARGETS kelantra_desktop LIBRARY DESTINATION ${KEL_DESKTOP_MODULE_DIR})
endif()
