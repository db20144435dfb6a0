#pragma once
// Sales summaries, so that the dashboard and the reports over a month or a year read a few thousand
// summary rows instead of every sale and sale line of the period:
//
//   rekap_jual       completed sales per day, cashier and payment method
//   rekap_pelanggan  completed sales with a customer per day and customer
//   rekap_produk     completed sale lines per product and day, month and year
//   rekap_mutasi     the stock ledger per product and day, month and year
//
// A checkout writes its summary rows in its own transaction (catatPenjualan), every ledger row its
// piece of rekap_mutasi (catatMutasi); they are rebuilt from the sales and the ledger on opening
// when missing or not matching (bangunRekap, bangunRekapMutasi).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "store/db.hpp"

namespace kel {

// CREATE TABLE statements of the summary tables ({coll} is the table collation).
const std::vector<std::string>& rekapSchema();

// Empties the summary tables and fills them again from the completed sales.
Result<void> bangunRekap(db::Tx& tx);

// One line of a completed sale as the summaries count it.
struct BarisRekap {
    std::string kode, nama;
    double qty = 0, total = 0, hargaBeli = 0;
};
// A completed sale, written into the summaries in the transaction that stores it.
struct PenjualanRekap {
    std::string tanggal, kasir, metode;  // tanggal YYYY-MM-DD
    std::optional<int64_t> pelangganID;
    double total = 0, bayar = 0, kembali = 0;
    std::vector<BarisRekap> baris;
};
Result<void> catatPenjualan(db::Tx& tx, const PenjualanRekap& p);

// Empties rekap_mutasi and fills it again from the stock ledger.
Result<void> bangunRekapMutasi(db::Tx& tx);

// A ledger row just written (its id, time, date, product, change and the balance after it), counted
// in its day, month and year. The product row is locked by the caller, so the product's pieces
// change one document at a time.
struct BarisMutasi {
    int64_t id = 0;
    std::string waktu, tanggal, kode;  // YYYY-MM-DD HH:MM:SS, YYYY-MM-DD
    double delta = 0, saldo = 0;
};
Result<void> catatMutasi(db::Tx& tx, const BarisMutasi& m);
// What opens the pieces a document's rows start: each product's latest ledger row dated before the
// document's date (time, id and balance), for the codes as the document names them. A locking
// read, so that a row another till committed after this transaction's first read is seen; with
// the products locked it stays true until the document commits, so a checkout reads it before it
// takes the numbering lock.
struct PembukaMutasi {
    std::string tanggal;
    std::vector<std::string> kodes;
    db::Rows rows;  // code as asked, time, id, balance
};
Result<PembukaMutasi> bacaPembukaMutasi(db::Tx& tx, const std::vector<std::string>& kodes, const std::string& tanggal);
// The same for the ledger rows of one document (one time and date), in the order written: a few
// statements for all of them instead of a few for each. `pembuka`, when read for this date and
// these products, saves reading the openings again.
Result<void> catatMutasiDokumen(db::Tx& tx, const std::vector<BarisMutasi>& rows, const PembukaMutasi* pembuka = nullptr);

// A period of the reports (YYYY-MM-DD texts, empty for no bound) as the summaries answer it: the
// inclusive bounds, and for rekap_produk and rekap_mutasi the condition choosing its whole years, whole months and
// the days left over. None when a bound is not a calendar date: such a period is left to the
// statements on the sales themselves.
struct PotonganRekap {
    char tingkat = 'H';
    std::string awal, akhir;  // first and last start date, YYYY-MM-DD
};
struct PeriodeRekap {
    std::string dari, sampai;
    std::vector<PotonganRekap> potongan;  // the pieces, each a range of start dates of one size
    std::string kondisiProduk;  // "(...)" over the columns tingkat and awal of rekap_produk
    db::Args argsProduk;
    bool satuPotongan = false;  // the condition asks one start date of one size: one row per product
};
std::optional<PeriodeRekap> periodeRekap(const std::string& dari, const std::string& sampai);

// The `limit` products that sold for the most in the period, as
//   SELECT kode, MAX(nama), SUM(qty), SUM(omzet) AS t FROM rekap_produk WHERE <period>
//   GROUP BY kode ORDER BY t DESC LIMIT <limit>
// answers it (products of equal revenue in no defined order).
struct ProdukTeratas {
    std::string kode, nama;
    double qty = 0, omzet = 0;
};
Result<std::vector<ProdukTeratas>> produkTeratas(db::Pool& pool, const PeriodeRekap& pr, int limit);
// Rows of (code, name, quantity, revenue) from a statement on the sales themselves.
std::vector<ProdukTeratas> produkTeratasDari(const db::Rows& rows);

}  // namespace kel
