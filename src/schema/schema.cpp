// The shop database's tables, created in an order that satisfies every foreign key. Columns that
// older databases lack are added afterwards by the upgrades in store.cpp (also on new databases,
// which is why a few columns are missing here).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/db.hpp"
#include "schema/store.hpp"

namespace kel {

// Returns one vector that is built on the first call and handed back by reference on every later
// call. Every statement is CREATE TABLE IF NOT EXISTS, so running the whole list on a database
// that already has the tables changes nothing. A new table must come after every table it
// references. For example, kategori comes before produk, pelanggan before penjualan, penjualan
// before penjualan_item and pembayaran_piutang, and both produk and level_harga before
// harga_level. wilayah only references itself. The statements still contain the literal {coll},
// which is not valid SQL, so the caller must replace it before running them.
const std::vector<std::string>& schemaStatements() {
    // Each table body below ends with a newline and no closing parenthesis, and this tail supplies
    // it along with the engine, charset and collation. InnoDB is the engine that enforces the
    // FOREIGN KEY clauses and runs transactions. The same tail text is used by ringkasanSchema, so
    // the derived tables get the same engine and collation. It is declared before stmts because
    // the initializer below concatenates it into every statement.
    static const std::string tail = ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE={coll}";
    // Some columns hold codes of other rows without a constraint, so the database does not check
    // them and a delete leaves them untouched. These include penjualan_item.kode,
    // pembelian_item.kode, retur_item.kode, opname_item.kode, mutasi_stok.kode,
    // promosi.produk_kode and promosi.level_id. Deleting a sale, purchase, return or count removes
    // its item and payment rows through ON DELETE CASCADE. harga_level follows a change of
    // produk.kode through ON UPDATE CASCADE. level_pelanggan.harga_level_id has no ON DELETE
    // action, so the server refuses to delete a level_harga row that a customer level still points
    // at.
    static const std::vector<std::string> stmts = {
        "CREATE TABLE IF NOT EXISTS settings (\n"
        "  k VARCHAR(64) NOT NULL,\n"
        "  v MEDIUMTEXT NOT NULL,\n"
        "  PRIMARY KEY (k)\n" + tail,

        "CREATE TABLE IF NOT EXISTS kategori (\n"
        "  id BIGINT NOT NULL AUTO_INCREMENT,\n"
        "  kode VARCHAR(50) NOT NULL,\n"
        "  nama VARCHAR(150) NOT NULL,\n"
        "  created_at DATETIME NOT NULL,\n"
        "  PRIMARY KEY (id),\n"
        "  UNIQUE KEY uk_kategori_kode (kode)\n" + tail,

        "CREATE TABLE IF NOT EXISTS produk (\n"
        "  kode VARCHAR(50) NOT NULL,\n"
        "  barcode VARCHAR(64) NOT NULL DEFAULT '',\n"
        "  nama VARCHAR(200) NOT NULL,\n"
        "  kategori_id BIGINT NULL,\n"
        "  satuan VARCHAR(20) NOT NULL DEFAULT 'Pcs',\n"
        "  harga_beli DOUBLE NOT NULL DEFAULT 0,\n"
        "  harga_jual DOUBLE NOT NULL DEFAULT 0,\n"
        "  stok DOUBLE NOT NULL DEFAULT 0,\n"
        "  stok_min DOUBLE NOT NULL DEFAULT 0,\n"
        "  aktif TINYINT NOT NULL DEFAULT 1,\n"
        "  created_at DATETIME NOT NULL,\n"
        "  updated_at DATETIME NOT NULL,\n"
        "  PRIMARY KEY (kode),\n"
        "  KEY idx_produk_barcode (barcode),\n"
        "  KEY idx_produk_nama (nama),\n"
        "  CONSTRAINT fk_produk_kategori FOREIGN KEY (kategori_id) REFERENCES kategori (id) ON DELETE SET NULL\n" + tail,

        "CREATE TABLE IF NOT EXISTS pelanggan (\n"
        "  id BIGINT NOT NULL AUTO_INCREMENT,\n"
        "  kode VARCHAR(50) NOT NULL,\n"
        "  nama VARCHAR(150) NOT NULL,\n"
        "  telp VARCHAR(40) NOT NULL DEFAULT '',\n"
        "  alamat VARCHAR(255) NOT NULL DEFAULT '',\n"
        "  poin INT NOT NULL DEFAULT 0,\n"
        "  created_at DATETIME NOT NULL,\n"
        "  PRIMARY KEY (id),\n"
        "  UNIQUE KEY uk_pelanggan_kode (kode)\n" + tail,

        "CREATE TABLE IF NOT EXISTS wilayah (\n"
        "  id BIGINT NOT NULL AUTO_INCREMENT,\n"
        "  kode VARCHAR(50) NOT NULL,\n"
        "  nama VARCHAR(150) NOT NULL,\n"
        "  level TINYINT NOT NULL DEFAULT 3,\n"
        "  parent_id BIGINT NULL,\n"
        "  created_at DATETIME NOT NULL,\n"
        "  PRIMARY KEY (id),\n"
        "  UNIQUE KEY uk_wilayah_kode (kode),\n"
        "  KEY idx_wilayah_level (level),\n"
        "  KEY idx_wilayah_parent (parent_id),\n"
        "  CONSTRAINT fk_wilayah_parent FOREIGN KEY (parent_id) REFERENCES wilayah (id) ON DELETE CASCADE\n" + tail,

        "CREATE TABLE IF NOT EXISTS supplier (\n"
        "  id BIGINT NOT NULL AUTO_INCREMENT,\n"
        "  kode VARCHAR(50) NOT NULL,\n"
        "  nama VARCHAR(150) NOT NULL,\n"
        "  telp VARCHAR(40) NOT NULL DEFAULT '',\n"
        "  alamat VARCHAR(255) NOT NULL DEFAULT '',\n"
        "  created_at DATETIME NOT NULL,\n"
        "  PRIMARY KEY (id),\n"
        "  UNIQUE KEY uk_supplier_kode (kode)\n" + tail,

        "CREATE TABLE IF NOT EXISTS users (\n"
        "  id BIGINT NOT NULL AUTO_INCREMENT,\n"
        "  username VARCHAR(50) NOT NULL,\n"
        "  nama VARCHAR(150) NOT NULL,\n"
        "  pin VARCHAR(255) NOT NULL DEFAULT '',\n"
        "  role VARCHAR(20) NOT NULL DEFAULT 'KASIR',\n"
        "  aktif TINYINT NOT NULL DEFAULT 1,\n"
        "  PRIMARY KEY (id),\n"
        "  UNIQUE KEY uk_users_username (username)\n" + tail,

        "CREATE TABLE IF NOT EXISTS penjualan (\n"
        "  id VARCHAR(32) NOT NULL,\n"
        "  no VARCHAR(32) NOT NULL,\n"
        "  waktu DATETIME NOT NULL,\n"
        "  tanggal DATE NOT NULL,\n"
        "  kasir VARCHAR(50) NOT NULL,\n"
        "  shift VARCHAR(20) NOT NULL,\n"
        "  pelanggan_id BIGINT NULL,\n"
        "  pelanggan_nama VARCHAR(150) NOT NULL DEFAULT '',\n"
        "  metode VARCHAR(20) NOT NULL,\n"
        "  subtotal DOUBLE NOT NULL DEFAULT 0,\n"
        "  diskon DOUBLE NOT NULL DEFAULT 0,\n"
        "  ppn DOUBLE NOT NULL DEFAULT 0,\n"
        "  total DOUBLE NOT NULL DEFAULT 0,\n"
        "  bayar DOUBLE NOT NULL DEFAULT 0,\n"
        "  kembali DOUBLE NOT NULL DEFAULT 0,\n"
        "  status VARCHAR(20) NOT NULL DEFAULT 'SELESAI',\n"
        "  cara_bayar VARCHAR(10) NOT NULL DEFAULT 'TUNAI',\n"
        "  jatuh_tempo DATE NULL,\n"
        "  dibayar DOUBLE NOT NULL DEFAULT 0,\n"
        "  PRIMARY KEY (id),\n"
        "  KEY idx_penjualan_waktu (waktu),\n"
        "  KEY idx_penjualan_tanggal (tanggal),\n"
        "  KEY idx_penjualan_jatempo (jatuh_tempo),\n"
        "  CONSTRAINT fk_penjualan_pelanggan FOREIGN KEY (pelanggan_id) REFERENCES pelanggan (id) ON DELETE SET NULL\n" + tail,

        "CREATE TABLE IF NOT EXISTS penjualan_item (\n"
        "  id BIGINT NOT NULL AUTO_INCREMENT,\n"
        "  penjualan_id VARCHAR(32) NOT NULL,\n"
        "  kode VARCHAR(50) NOT NULL,\n"
        "  nama VARCHAR(200) NOT NULL,\n"
        "  satuan VARCHAR(20) NOT NULL DEFAULT 'Pcs',\n"
        "  harga DOUBLE NOT NULL DEFAULT 0,\n"
        "  qty DOUBLE NOT NULL DEFAULT 1,\n"
        "  disc DOUBLE NOT NULL DEFAULT 0,\n"
        "  total DOUBLE NOT NULL DEFAULT 0,\n"
        "  PRIMARY KEY (id),\n"
        "  KEY idx_pj_item_trx (penjualan_id),\n"
        "  KEY idx_pj_item_kode (kode),\n"
        "  CONSTRAINT fk_pj_item_trx FOREIGN KEY (penjualan_id) REFERENCES penjualan (id) ON DELETE CASCADE\n" + tail,

        "CREATE TABLE IF NOT EXISTS pembayaran_piutang (\n"
        "  id BIGINT NOT NULL AUTO_INCREMENT,\n"
        "  penjualan_id VARCHAR(32) NOT NULL,\n"
        "  waktu DATETIME NOT NULL,\n"
        "  tanggal DATE NOT NULL,\n"
        "  jumlah DOUBLE NOT NULL DEFAULT 0,\n"
        "  metode VARCHAR(20) NOT NULL DEFAULT 'TUNAI',\n"
        "  catatan VARCHAR(255) NOT NULL DEFAULT '',\n"
        "  created_at DATETIME NOT NULL,\n"
        "  PRIMARY KEY (id),\n"
        "  KEY idx_pp_trx (penjualan_id),\n"
        "  CONSTRAINT fk_pp_trx FOREIGN KEY (penjualan_id) REFERENCES penjualan (id) ON DELETE CASCADE\n" + tail,

        "CREATE TABLE IF NOT EXISTS hold (\n"
        "  id VARCHAR(32) NOT NULL,\n"
        "  waktu DATETIME NOT NULL,\n"
        "  kasir VARCHAR(50) NOT NULL,\n"
        "  shift VARCHAR(20) NOT NULL,\n"
        "  payload JSON NOT NULL,\n"
        "  PRIMARY KEY (id),\n"
        "  KEY idx_hold_waktu (waktu)\n" + tail,

        "CREATE TABLE IF NOT EXISTS pembelian (\n"
        "  id VARCHAR(32) NOT NULL,\n"
        "  no VARCHAR(32) NOT NULL,\n"
        "  waktu DATETIME NOT NULL,\n"
        "  tanggal DATE NOT NULL,\n"
        "  supplier_id BIGINT NULL,\n"
        "  supplier_nama VARCHAR(150) NOT NULL DEFAULT '',\n"
        "  status VARCHAR(20) NOT NULL DEFAULT 'DRAFT',\n"
        "  subtotal DOUBLE NOT NULL DEFAULT 0,\n"
        "  diskon DOUBLE NOT NULL DEFAULT 0,\n"
        "  ppn DOUBLE NOT NULL DEFAULT 0,\n"
        "  total DOUBLE NOT NULL DEFAULT 0,\n"
        "  catatan VARCHAR(255) NOT NULL DEFAULT '',\n"
        "  cara_bayar VARCHAR(10) NOT NULL DEFAULT 'TUNAI',\n"
        "  jatuh_tempo DATE NULL,\n"
        "  dibayar DOUBLE NOT NULL DEFAULT 0,\n"
        "  created_at DATETIME NOT NULL,\n"
        "  PRIMARY KEY (id),\n"
        "  KEY idx_pembelian_tanggal (tanggal),\n"
        "  KEY idx_pembelian_jatempo (jatuh_tempo),\n"
        "  CONSTRAINT fk_pembelian_supplier FOREIGN KEY (supplier_id) REFERENCES supplier (id) ON DELETE SET NULL\n" + tail,

        "CREATE TABLE IF NOT EXISTS pembelian_item (\n"
        "  id BIGINT NOT NULL AUTO_INCREMENT,\n"
        "  pembelian_id VARCHAR(32) NOT NULL,\n"
        "  kode VARCHAR(50) NOT NULL,\n"
        "  nama VARCHAR(200) NOT NULL,\n"
        "  satuan VARCHAR(20) NOT NULL DEFAULT 'Pcs',\n"
        "  harga DOUBLE NOT NULL DEFAULT 0,\n"
        "  qty DOUBLE NOT NULL DEFAULT 1,\n"
        "  disc DOUBLE NOT NULL DEFAULT 0,\n"
        "  total DOUBLE NOT NULL DEFAULT 0,\n"
        "  PRIMARY KEY (id),\n"
        "  KEY idx_pb_item_trx (pembelian_id),\n"
        "  CONSTRAINT fk_pb_item_trx FOREIGN KEY (pembelian_id) REFERENCES pembelian (id) ON DELETE CASCADE\n" + tail,

        "CREATE TABLE IF NOT EXISTS pembayaran_hutang (\n"
        "  id BIGINT NOT NULL AUTO_INCREMENT,\n"
        "  pembelian_id VARCHAR(32) NOT NULL,\n"
        "  waktu DATETIME NOT NULL,\n"
        "  tanggal DATE NOT NULL,\n"
        "  jumlah DOUBLE NOT NULL DEFAULT 0,\n"
        "  metode VARCHAR(20) NOT NULL DEFAULT 'TUNAI',\n"
        "  catatan VARCHAR(255) NOT NULL DEFAULT '',\n"
        "  created_at DATETIME NOT NULL,\n"
        "  PRIMARY KEY (id),\n"
        "  KEY idx_ph_trx (pembelian_id),\n"
        "  CONSTRAINT fk_ph_trx FOREIGN KEY (pembelian_id) REFERENCES pembelian (id) ON DELETE CASCADE\n" + tail,

        "CREATE TABLE IF NOT EXISTS retur (\n"
        "  id VARCHAR(32) NOT NULL,\n"
        "  no VARCHAR(32) NOT NULL,\n"
        "  waktu DATETIME NOT NULL,\n"
        "  tanggal DATE NOT NULL,\n"
        "  tipe VARCHAR(20) NOT NULL,\n"
        "  ref_id VARCHAR(32) NOT NULL DEFAULT '',\n"
        "  kasir VARCHAR(50) NOT NULL DEFAULT '',\n"
        "  total DOUBLE NOT NULL DEFAULT 0,\n"
        "  alasan VARCHAR(255) NOT NULL DEFAULT '',\n"
        "  created_at DATETIME NOT NULL,\n"
        "  PRIMARY KEY (id),\n"
        "  KEY idx_retur_tanggal (tanggal),\n"
        "  KEY idx_retur_ref (ref_id)\n" + tail,

        "CREATE TABLE IF NOT EXISTS retur_item (\n"
        "  id BIGINT NOT NULL AUTO_INCREMENT,\n"
        "  retur_id VARCHAR(32) NOT NULL,\n"
        "  kode VARCHAR(50) NOT NULL,\n"
        "  nama VARCHAR(200) NOT NULL,\n"
        "  qty DOUBLE NOT NULL DEFAULT 0,\n"
        "  harga DOUBLE NOT NULL DEFAULT 0,\n"
        "  total DOUBLE NOT NULL DEFAULT 0,\n"
        "  PRIMARY KEY (id),\n"
        "  KEY idx_retur_item_trx (retur_id),\n"
        "  CONSTRAINT fk_retur_item_trx FOREIGN KEY (retur_id) REFERENCES retur (id) ON DELETE CASCADE\n" + tail,

        "CREATE TABLE IF NOT EXISTS opname (\n"
        "  id VARCHAR(32) NOT NULL,\n"
        "  no VARCHAR(32) NOT NULL,\n"
        "  waktu DATETIME NOT NULL,\n"
        "  tanggal DATE NOT NULL,\n"
        "  status VARCHAR(20) NOT NULL DEFAULT 'BERJALAN',\n"
        "  lokasi VARCHAR(50) NOT NULL DEFAULT 'GUDANG',\n"
        "  catatan VARCHAR(255) NOT NULL DEFAULT '',\n"
        "  created_at DATETIME NOT NULL,\n"
        "  PRIMARY KEY (id),\n"
        "  KEY idx_opname_tanggal (tanggal)\n" + tail,

        "CREATE TABLE IF NOT EXISTS opname_item (\n"
        "  id BIGINT NOT NULL AUTO_INCREMENT,\n"
        "  opname_id VARCHAR(32) NOT NULL,\n"
        "  kode VARCHAR(50) NOT NULL,\n"
        "  nama VARCHAR(200) NOT NULL,\n"
        "  satuan VARCHAR(20) NOT NULL DEFAULT 'Pcs',\n"
        "  stok_sistem DOUBLE NOT NULL DEFAULT 0,\n"
        "  stok_fisik DOUBLE NOT NULL DEFAULT 0,\n"
        "  selisih DOUBLE NOT NULL DEFAULT 0,\n"
        "  selisih_nilai DOUBLE NOT NULL DEFAULT 0,\n"
        "  updated_at DATETIME NOT NULL,\n"
        "  PRIMARY KEY (id),\n"
        "  KEY idx_opname_item_opname (opname_id),\n"
        "  UNIQUE KEY uk_opname_item (opname_id, kode),\n"
        "  CONSTRAINT fk_opname_item_opname FOREIGN KEY (opname_id) REFERENCES opname (id) ON DELETE CASCADE\n" + tail,

        "CREATE TABLE IF NOT EXISTS mutasi_stok (\n"
        "  id BIGINT NOT NULL AUTO_INCREMENT,\n"
        "  waktu DATETIME NOT NULL,\n"
        "  tanggal DATE NOT NULL,\n"
        "  kode VARCHAR(50) NOT NULL,\n"
        "  delta DOUBLE NOT NULL,\n"
        "  saldo DOUBLE NOT NULL,\n"
        "  ref_type VARCHAR(20) NOT NULL,\n"
        "  ref_id VARCHAR(32) NOT NULL DEFAULT '',\n"
        "  catatan VARCHAR(255) NOT NULL DEFAULT '',\n"
        "  PRIMARY KEY (id),\n"
        "  KEY idx_mutasi_tanggal (tanggal),\n"
        "  KEY idx_mutasi_kode (kode),\n"
        "  KEY idx_mutasi_ref (ref_type, ref_id)\n" + tail,

        "CREATE TABLE IF NOT EXISTS level_harga (\n"
        "  id BIGINT NOT NULL AUTO_INCREMENT,\n"
        "  kode VARCHAR(50) NOT NULL,\n"
        "  nama VARCHAR(100) NOT NULL,\n"
        "  urutan INT NOT NULL DEFAULT 0,\n"
        "  aktif TINYINT NOT NULL DEFAULT 1,\n"
        "  PRIMARY KEY (id),\n"
        "  UNIQUE KEY uk_level_harga_kode (kode)\n" + tail,

        "CREATE TABLE IF NOT EXISTS harga_level (\n"
        "  id BIGINT NOT NULL AUTO_INCREMENT,\n"
        "  produk_kode VARCHAR(50) NOT NULL,\n"
        "  level_id BIGINT NOT NULL,\n"
        "  harga DOUBLE NOT NULL,\n"
        "  PRIMARY KEY (id),\n"
        "  UNIQUE KEY uk_harga_level (produk_kode, level_id),\n"
        "  KEY idx_harga_level (level_id),\n"
        "  CONSTRAINT fk_harga_level_produk FOREIGN KEY (produk_kode) REFERENCES produk (kode) ON DELETE CASCADE ON UPDATE CASCADE,\n"
        "  CONSTRAINT fk_harga_level_level FOREIGN KEY (level_id) REFERENCES level_harga (id) ON DELETE CASCADE\n" + tail,

        "CREATE TABLE IF NOT EXISTS level_pelanggan (\n"
        "  id BIGINT NOT NULL AUTO_INCREMENT,\n"
        "  kode VARCHAR(50) NOT NULL,\n"
        "  nama VARCHAR(100) NOT NULL,\n"
        "  min_poin INT NOT NULL DEFAULT 0,\n"
        "  diskon_persen DOUBLE NOT NULL DEFAULT 0,\n"
        "  poin_multiplier DOUBLE NOT NULL DEFAULT 1,\n"
        "  harga_level_id BIGINT NULL,\n"
        "  urutan INT NOT NULL DEFAULT 0,\n"
        "  aktif TINYINT NOT NULL DEFAULT 1,\n"
        "  PRIMARY KEY (id),\n"
        "  UNIQUE KEY uk_level_plg_kode (kode),\n"
        "  KEY idx_lpp_level (harga_level_id),\n"
        "  CONSTRAINT fk_lpp_level FOREIGN KEY (harga_level_id) REFERENCES level_harga (id)\n" + tail,

        "CREATE TABLE IF NOT EXISTS promosi (\n"
        "  id BIGINT NOT NULL AUTO_INCREMENT,\n"
        "  kode VARCHAR(50) NOT NULL,\n"
        "  nama VARCHAR(150) NOT NULL,\n"
        "  tipe VARCHAR(20) NOT NULL,\n"
        "  nilai DOUBLE NOT NULL DEFAULT 0,\n"
        "  scope VARCHAR(20) NOT NULL DEFAULT 'TOTAL',\n"
        "  produk_kode VARCHAR(50) NULL,\n"
        "  kategori VARCHAR(150) NULL,\n"
        "  min_total DOUBLE NOT NULL DEFAULT 0,\n"
        "  min_qty DOUBLE NOT NULL DEFAULT 0,\n"
        "  level_id BIGINT NULL,\n"
        "  dari DATETIME NULL,\n"
        "  sampai DATETIME NULL,\n"
        "  aktif TINYINT NOT NULL DEFAULT 1,\n"
        "  created_at DATETIME NOT NULL,\n"
        "  PRIMARY KEY (id),\n"
        "  UNIQUE KEY uk_promosi_kode (kode),\n"
        "  KEY idx_promosi_produk (produk_kode),\n"
        "  KEY idx_promosi_level (level_id)\n" + tail,

        "CREATE TABLE IF NOT EXISTS aturan_poin (\n"
        "  id BIGINT NOT NULL AUTO_INCREMENT,\n"
        "  rupiah_per_poin DOUBLE NOT NULL DEFAULT 10000,\n"
        "  poin_per_rupiah DOUBLE NOT NULL DEFAULT 100,\n"
        "  aktif TINYINT NOT NULL DEFAULT 1,\n"
        "  PRIMARY KEY (id)\n" + tail,

        "CREATE TABLE IF NOT EXISTS mutasi_poin (\n"
        "  id BIGINT NOT NULL AUTO_INCREMENT,\n"
        "  pelanggan_id BIGINT NOT NULL,\n"
        "  masuk TINYINT NOT NULL DEFAULT 0,\n"
        "  poin DOUBLE NOT NULL DEFAULT 0,\n"
        "  ref_id VARCHAR(32) NOT NULL DEFAULT '',\n"
        "  created_at DATETIME NOT NULL,\n"
        "  PRIMARY KEY (id),\n"
        "  KEY idx_mp_pelanggan (pelanggan_id),\n"
        "  CONSTRAINT fk_mp_pelanggan FOREIGN KEY (pelanggan_id) REFERENCES pelanggan (id) ON DELETE CASCADE\n" + tail,

        "CREATE TABLE IF NOT EXISTS sync_outbox (\n"
        "  id BIGINT NOT NULL AUTO_INCREMENT,\n"
        "  trx_id VARCHAR(32) NOT NULL,\n"
        "  no VARCHAR(32) NOT NULL,\n"
        "  payload JSON NOT NULL,\n"
        "  percobaan INT NOT NULL DEFAULT 0,\n"
        "  pesan VARCHAR(255) NOT NULL DEFAULT '',\n"
        "  dibuat DATETIME NOT NULL,\n"
        "  terkirim DATETIME NULL,\n"
        "  PRIMARY KEY (id),\n"
        "  KEY idx_outbox_trx (trx_id),\n"
        "  KEY idx_outbox_kirim (terkirim)\n" + tail,
    };
    // The reference stays valid for the rest of the program, because the vector is a
    // function-local static and is never modified after it is built.
    return stmts;
}

// Turns a column name into the label a page shows for it. A few names are looked up in a fixed
// table, and every other name goes through db::columnPhrase. The table is keyed by column name
// alone, not by table and column. So a name that appears in several tables gets one label
// everywhere: "no" in penjualan, pembelian, retur, opname and sync_outbox is always "Nomor", and
// every "id" is "ID". For example, "telp" gives "Telepon" and "dari" gives "Mulai berlaku".
std::string columnLabel(std::string_view column) {
    // Columns whose name is not the word the page shows for them.
    static const std::pair<std::string_view, const char*> words[] = {
        {"k", "Nama pengaturan"},          {"v", "Isi pengaturan"},
        {"telp", "Telepon"},               {"pelanggan_nama", "Nama pelanggan"},
        {"supplier_nama", "Nama supplier"}, {"produk_kode", "Kode produk"},
        {"ref_id", "Nomor referensi"},     {"ref_type", "Jenis referensi"},
        {"no", "Nomor"},                   {"id", "ID"},
        {"pin", "PIN"},                    {"stok_min", "Stok minimum"},
        {"min_poin", "Minimal poin"},      {"diskon_persen", "Diskon (%)"},
        {"dari", "Mulai berlaku"},         {"sampai", "Akhir berlaku"},
    };
    // This is a linear scan over the pairs, comparing with string_view equality, so the match is
    // exact and case-sensitive. "telp" matches but "Telp" falls through to the phrase below. The
    // first matching pair wins, so a repeated name further down the table would never be used.
    for (const auto& [name, word] : words)
        if (name == column) return word;
    // Every column not in the table ends here, for example "harga_beli" or "jatuh_tempo". To
    // change how a single column reads, add a pair to words above. Changing columnPhrase instead
    // would change the label of every column that reaches this line.
    return db::columnPhrase(column);
}

}  // namespace kel
