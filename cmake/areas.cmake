# One block per area of the core: its static library (kel_add_area) and its entry in
# KEL_AREA_LIBS, which the program and the operation table link.
set(KEL_AREA_LIBS "")

# Purchasing and inventory: purchases and payables, stock counts, returns.
kel_add_area(kel_purchasing
  SOURCES src/store/pembelian.cpp src/store/opname.cpp src/store/retur.cpp src/app/ops_purchasing.cpp
  DEPS kel_core)
list(APPEND KEL_AREA_LIBS kel_purchasing)

# Reporting: dashboard, report queries, regional analysis, report documents, PDF/XLSX files.
kel_add_area(kel_report
  SOURCES src/store/dashboard.cpp src/store/wilayah_analisa.cpp src/report/laporan.cpp src/report/dokumen.cpp
          src/report/pdf.cpp src/report/xlsx.cpp src/report/files.cpp src/platform/open.cpp src/app/ops_report.cpp
  DEPS kel_core ${HPDF_LIB} PkgConfig::XLSXWRITER)
list(APPEND KEL_AREA_LIBS kel_report)

# Master data: products, categories, customers, suppliers, users, regions, levels, promotions.
kel_add_area(kel_master SOURCES src/store/produk.cpp src/store/pricing.cpp src/store/pelanggan.cpp src/store/wilayah.cpp src/app/ops_master.cpp DEPS kel_core)
list(APPEND KEL_AREA_LIBS kel_master)

# Sales: stock ledger listing, checkout, held carts, sales history, receivables, sync outbox.
kel_add_area(kel_sales
  SOURCES src/store/mutasi.cpp src/store/penjualan.cpp src/sync/outbox.cpp src/app/ops_sales.cpp
  DEPS kel_core)
list(APPEND KEL_AREA_LIBS kel_sales)

# Backup and restore through the MySQL command-line tools (child processes).
kel_add_area(kel_backup SOURCES src/platform/process.cpp src/backup/backup.cpp src/app/ops_backup.cpp DEPS kel_core)
list(APPEND KEL_AREA_LIBS kel_backup)

# Synchronisation: the sync client over libcurl and its background task.
kel_add_area(kel_sync SOURCES src/sync/sync.cpp src/app/ops_sync.cpp DEPS kel_sales PkgConfig::CURL)
list(APPEND KEL_AREA_LIBS kel_sync)
