# One test program per area of the core.
kel_add_test(test_purchasing
  SOURCES purchasing_pembelian_test.cpp purchasing_opname_test.cpp purchasing_retur_test.cpp
          purchasing_concurrency_test.cpp purchasing_bridge_test.cpp
  DEPS kel_purchasing)
kel_add_test(test_report SOURCES report_queries_test.cpp report_dokumen_test.cpp report_files_test.cpp DEPS kel_report)

# The page and the window: unit tests of the page's logic (Vitest) and its lint, end-to-end tests
# in Chromium against `kelantra --serve` (Playwright), and the desktop window under a virtual X
# server.
find_program(KEL_NPM npm)
find_program(KEL_NODE node)
find_program(KEL_XVFB_RUN xvfb-run)
if(KEL_NPM AND EXISTS ${PROJECT_SOURCE_DIR}/frontend/package.json)
  add_test(NAME frontend_unit COMMAND ${KEL_NPM} test --silent WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/frontend)
  set_tests_properties(frontend_unit PROPERTIES TIMEOUT 600)
  # ESLint with the TypeScript rules (type-aware) and the rules of hooks over the page's sources.
  add_test(NAME frontend_lint COMMAND ${KEL_NPM} run --silent lint WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/frontend)
  set_tests_properties(frontend_lint PROPERTIES TIMEOUT 600)
endif()
if(KEL_NODE AND EXISTS ${PROJECT_SOURCE_DIR}/frontend/package.json)
  add_test(NAME e2e_frame COMMAND ${KEL_NODE} --test --test-concurrency=1 ${PROJECT_SOURCE_DIR}/tests/e2e/frame.test.mjs
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
  set_tests_properties(e2e_frame PROPERTIES ENVIRONMENT "KEL_BIN=$<TARGET_FILE:kelantra>" TIMEOUT 900)
endif()
if(KEL_DESKTOP AND KEL_XVFB_RUN AND KEL_NODE)
  add_test(NAME desktop_smoke
           COMMAND ${KEL_XVFB_RUN} -a -s "-screen 0 1280x800x24" ${PROJECT_SOURCE_DIR}/tests/desktop_smoke.sh $<TARGET_FILE:kelantra>)
  set_tests_properties(desktop_smoke PROPERTIES TIMEOUT 300)
endif()
kel_add_test(test_sales SOURCES sales_checkout_test.cpp sales_hold_test.cpp sales_history_test.cpp sales_outbox_test.cpp sales_concurrency_test.cpp DEPS kel_sales)
kel_add_test(test_master SOURCES master_produk_test.cpp master_pricing_test.cpp master_pelanggan_test.cpp master_wilayah_test.cpp master_bridge_test.cpp DEPS kel_master)
kel_add_test(test_master_http SOURCES master_http_test.cpp DEPS kel_master kel_app)
kel_add_test(test_desktop_bridge SOURCES desktop_bridge_test.cpp ../src/shell/desktop_bridge.cpp DEPS kel_app)
kel_add_test(test_backup SOURCES backup_test.cpp DEPS kel_backup)
kel_add_test(test_provision SOURCES provision_test.cpp DEPS kel_app)
kel_add_test(test_sync SOURCES sync_test.cpp DEPS kel_sync kel_app PkgConfig::HTTPLIB)
