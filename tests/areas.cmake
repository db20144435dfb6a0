# One test program per area of the core.
kel_add_test(test_purchasing
  SOURCES purchasing_pembelian_test.cpp purchasing_opname_test.cpp purchasing_retur_test.cpp
          purchasing_concurrency_test.cpp purchasing_bridge_test.cpp
  DEPS kel_purchasing)
kel_add_test(test_report SOURCES report_queries_test.cpp report_dokumen_test.cpp report_files_test.cpp DEPS kel_report)
kel_add_test(test_master SOURCES master_produk_test.cpp master_pricing_test.cpp master_pelanggan_test.cpp master_wilayah_test.cpp master_bridge_test.cpp DEPS kel_master)
kel_add_test(test_sales SOURCES sales_checkout_test.cpp DEPS kel_sales)
