# The Windows build's own tests, beside the C++ suites (which run under Wine as they are, against the
# run's MariaDB over TCP). tests/CMakeLists.txt includes this in place of the page, window and
# package tests of the Linux build.

# GCC 12 at -O3 (the Windows build's release) takes the std::function inside a table of cases for
# "maybe uninitialized", deep in libstdc++: a false alarm the Linux builds at -O2 do not raise.
target_compile_options(kel_testsupport PUBLIC -Wno-maybe-uninitialized)

# Small Windows programs the tests start: a child that tells what it received, and a stand-in for
# the program that opens files.
add_executable(kel_test_child support/child_main.cpp ${KEL_WINDOWS_MANIFEST_RC})
add_executable(kel_test_opener support/child_main.cpp ${KEL_WINDOWS_MANIFEST_RC})
target_compile_definitions(kel_test_opener PRIVATE KEL_TEST_OPENER)
foreach(t kel_test_child kel_test_opener)
  target_link_libraries(${t} PRIVATE kel_platform kel_warnings)
  add_dependencies(kel_cpp_tests ${t})
endforeach()
target_compile_definitions(kel_testsupport PUBLIC KEL_TEST_CHILD="$<TARGET_FILE:kel_test_child>"
  KEL_TEST_OPENER_EXE="$<TARGET_FILE:kel_test_opener>")

# Receipts through the Windows spooler: a private CUPS server (tests/support/cupsd.sh) with a raw
# queue whose device appends every job to a file, which Wine shows to Windows programs as a printer.
set(KEL_CUPS_DIR ${CMAKE_BINARY_DIR}/cups)
add_test(NAME cupsd_start COMMAND ${PROJECT_SOURCE_DIR}/tests/support/cupsd.sh start ${KEL_CUPS_DIR})
add_test(NAME cupsd_stop COMMAND ${PROJECT_SOURCE_DIR}/tests/support/cupsd.sh stop ${KEL_CUPS_DIR})
set_tests_properties(cupsd_start PROPERTIES FIXTURES_SETUP cupsd LABELS cpp)
set_tests_properties(cupsd_stop PROPERTIES FIXTURES_CLEANUP cupsd LABELS cpp)
add_executable(test_print_spooler print_spooler_test.cpp ${KEL_WINDOWS_MANIFEST_RC})
target_link_libraries(test_print_spooler PRIVATE kel_testsupport kel_app GTest::gtest_main kel_warnings)
target_compile_definitions(test_print_spooler PRIVATE KEL_CUPS_DIR="${KEL_CUPS_DIR}")
target_precompile_headers(test_print_spooler REUSE_FROM kel_testsupport)
add_dependencies(kel_cpp_tests test_print_spooler)
# One test, added as it is: the test list gtest_discover_tests writes would split the two fixtures
# apart (and with them the environment) into properties of their own.
add_test(NAME SpoolerPrinting COMMAND test_print_spooler)
set_tests_properties(SpoolerPrinting PROPERTIES LABELS cpp TIMEOUT 600 FIXTURES_REQUIRED "testdb;cupsd"
                     ENVIRONMENT "CUPS_SERVER=${KEL_CUPS_DIR}/cups.sock")

# The program itself under Wine, driven in Chromium (Playwright, as the Linux end-to-end tests).
find_program(KEL_NODE node)
if(KEL_NODE)
  add_test(NAME windows_program COMMAND ${KEL_NODE} --test --test-concurrency=1 ${CMAKE_CURRENT_SOURCE_DIR}/windows/program.test.mjs
           WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/windows)
  set_tests_properties(windows_program PROPERTIES ENVIRONMENT "KEL_BIN=$<TARGET_FILE:kelantra>" TIMEOUT 900 LABELS e2e)
endif()
# The installer (built by the target `installer`) in a fresh Wine prefix of its own.
if(KEL_NODE AND KEL_SETUP)
  add_test(NAME windows_installer COMMAND ${KEL_NODE} --test --test-concurrency=1 ${CMAKE_CURRENT_SOURCE_DIR}/windows/installer.test.mjs
           WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/windows)
  set_tests_properties(windows_installer PROPERTIES ENVIRONMENT "KEL_SETUP=${KEL_SETUP}" TIMEOUT 900 LABELS e2e)
endif()
