#pragma once
// The sync outbox: every completed sale is copied into `sync_outbox` as a self-contained JSON
// record (SyncTrx) in the same transaction that writes the sale, so a committed sale is always
// queued. The sync client takes the oldest unsent rows (AmbilAntrean), sends them and marks them
// (TandaiTerkirim / TandaiGagal); StatistikOutbox feeds its status, BersihkanOutbox drops rows sent
// more than 30 days ago, SnapshotStok is the stock list sent beside the sales.
//
// Row states: pending while `terkirim` is NULL (failed when also `percobaan` > 0); sent once
// `terkirim` is stamped.
#include <cstdint>
#include <string>
#include <vector>

#include "common/record.hpp"
#include "common/result.hpp"
#include "db/db.hpp"
#include "schema/store.hpp"
#include "store/penjualan.hpp"

namespace kel {

// A line of a sale as the server reads it: the line, and the purchase price captured at checkout.
struct syncItem : SaleItem {
    double HargaBeli = 0;
    KEL_FIELDS_AFTER(syncItem, SaleItem, F("hargaBeli", &syncItem::HargaBeli))
};

struct SyncTrx {
    std::string No;
    std::string Waktu;    // YYYY-MM-DD HH:MM:SS
    std::string Tanggal;  // YYYY-MM-DD
    std::string Kasir;
    std::string Shift;
    std::string PelangganNama;
    std::string Metode;
    std::string CaraBayar;  // TUNAI when the sale had none
    std::string JatuhTempo;
    double Subtotal = 0;
    double Diskon = 0;
    double PPN = 0;
    double Total = 0;
    double Bayar = 0;
    double Dibayar = 0;  // the sale's Bayar: tendered cash, or a credit sale's down payment
    std::vector<syncItem> Items;  // always a list, [] when empty
    KEL_FIELDS(SyncTrx, F("no", &SyncTrx::No), F("waktu", &SyncTrx::Waktu), F("tanggal", &SyncTrx::Tanggal),
               F("kasir", &SyncTrx::Kasir), F("shift", &SyncTrx::Shift),
               F("pelangganNama", &SyncTrx::PelangganNama), F("metode", &SyncTrx::Metode),
               F("caraBayar", &SyncTrx::CaraBayar), F("jatuhTempo", &SyncTrx::JatuhTempo),
               F("subtotal", &SyncTrx::Subtotal), F("diskon", &SyncTrx::Diskon), F("ppn", &SyncTrx::PPN),
               F("total", &SyncTrx::Total), F("bayar", &SyncTrx::Bayar), F("dibayar", &SyncTrx::Dibayar),
               F("items", &SyncTrx::Items))
};

struct syncStokItem {
    std::string Kode;
    std::string Nama;
    std::string Satuan;
    double Stok = 0;
    double HargaBeli = 0;
    KEL_FIELDS(syncStokItem, F("kode", &syncStokItem::Kode), F("nama", &syncStokItem::Nama),
               F("satuan", &syncStokItem::Satuan), F("stok", &syncStokItem::Stok),
               F("hargaBeli", &syncStokItem::HargaBeli))
};

// One queued row as the client takes it.
struct OutboxRow {
    int64_t ID = 0;
    std::string TrxID;
    std::string Payload;  // the SyncTrx as JSON
    int Percobaan = 0;    // failed attempts so far
    KEL_FIELDS(OutboxRow, F("id", &OutboxRow::ID), F("trxId", &OutboxRow::TrxID), F("payload", &OutboxRow::Payload),
               F("percobaan", &OutboxRow::Percobaan))
};

struct OutboxStats {
    int64_t Pending = 0;
    int64_t Terkirim = 0;
    int64_t Gagal = 0;           // pending with at least one failed attempt
    std::string TerakhirKirim;   // YYYY-MM-DD HH:MM:SS; "1970-01-01 00:00:00" when nothing was sent
    std::string ErrorTerakhir;   // greatest failure text among pending rows; "" when none
};

// The record sent for a sale; hargaBeli[i] is line i's purchase price (0 when missing).
SyncTrx buildSyncTrx(const Transaction& t, const std::vector<double>& hargaBeli);

// Queue a record on the given transaction (checkout uses this inside the sale's own transaction).
Result<void> antrekanSinkronTx(db::Tx& tx, const SyncTrx& trx);
// Queue a record on its own statement.
Result<void> AntrekanSinkron(Store& s, const SyncTrx& trx);

// Oldest unsent rows first (failed ones included); a limit of 0 or below means 200.
Result<std::vector<OutboxRow>> AmbilAntrean(Store& s, int limit);
// Number of rows not sent yet.
Result<int64_t> JumlahAntrean(Store& s);
// Drops one row (a record that can no longer be read would never be sent).
Result<void> BuangAntrean(Store& s, int64_t id);
// Stamp rows as sent now and clear their failure text. An empty list does nothing.
Result<void> TandaiTerkirim(Store& s, const std::vector<int64_t>& ids);
// Count one more failed attempt and keep the failure text (cut to the column's 255 characters).
Result<void> TandaiGagal(Store& s, const std::vector<int64_t>& ids, const std::string& pesan);
// Counts and last texts of the queue; on error the caller shows only the server address.
Result<OutboxStats> StatistikOutbox(Store& s);
// Deletes rows sent more than 30 calendar days ago; pending rows stay forever.
Result<void> BersihkanOutbox(Store& s);
// Active products by code with stock and purchase price; a limit of 0 or below means 2000.
Result<std::vector<syncStokItem>> SnapshotStok(Store& s, int limit);

}  // namespace kel
