#pragma once
// Sales summaries, so that the dashboard and the reports over a month or a year read a few thousand
// summary rows instead of every sale and sale line of the period:
//
//   rekap_jual       completed sales per day, cashier and payment method (with their cost and PPN)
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
#include "db/db.hpp"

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
    double ppn = 0;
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
// A product's latest ledger row before a date: its time, id and the balance after it.
struct Pembuka {
    std::string kode;  // as asked
    std::string waktu;
    int64_t id = 0;
    double saldo = 0;
    KEL_FIELDS(Pembuka, F("kode", &Pembuka::kode), F("waktu", &Pembuka::waktu), F("id", &Pembuka::id),
               F("saldo", &Pembuka::saldo))
};
struct PembukaMutasi {
    std::string tanggal;
    std::vector<std::string> kodes;
    std::vector<Pembuka> rows;
};
Result<PembukaMutasi> bacaPembukaMutasi(db::Tx& tx, const std::vector<std::string>& kodes, const std::string& tanggal);
// The same for the ledger rows of one document (one time and date), in the order written: a few
// statements for all of them instead of a few for each. `pembuka`, when read for this date and
// these products, saves reading the openings again.
Result<void> catatMutasiDokumen(db::Tx& tx, const std::vector<BarisMutasi>& rows, const PembukaMutasi* pembuka = nullptr);

}  // namespace kel
