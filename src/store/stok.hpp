#pragma once
// The stock-change rule every stock-moving document follows inside its own transaction: lock the
// product row, move the balance, write one ledger row (and its place in the ledger's summary). It
// never commits.
#include <optional>
#include <string>
#include <vector>

#include "common/record.hpp"
#include "common/result.hpp"
#include "db/db.hpp"

namespace kel {

struct PembukaMutasi;

struct StockChange {
    std::string kode;
    double delta = 0;
    // The document's time (YYYY-MM-DD HH:MM:SS) and date. The ledger rows of one document share one
    // time, taken once its products are locked and never before this one, so that each product's
    // rows follow each other in time in the order of the ledger (and of its running balance).
    std::string waktu;
    std::string tanggal;
    std::string refType;  // PENJUALAN, PEMBELIAN, OPNAME, RETUR_PENJUALAN, RETUR_PEMBELIAN
    std::string refId;
    std::string catatan;
    // Receiving goods also records the line's purchase price and unit on the product.
    std::optional<double> hargaBeli;
    std::optional<std::string> satuan;
    KEL_FIELDS(StockChange, F("kode", &StockChange::kode), F("delta", &StockChange::delta),
               F("waktu", &StockChange::waktu), F("tanggal", &StockChange::tanggal),
               F("refType", &StockChange::refType), F("refId", &StockChange::refId),
               F("catatan", &StockChange::catatan), F("hargaBeli", &StockChange::hargaBeli),
               F("satuan", &StockChange::satuan))
};

// Returns false (and changes nothing) when no product has the code; true when stock moved.
Result<bool> applyStockChange(db::Tx& tx, const StockChange& c);

// A product row as locked by lockProducts: its code as stored, its balance, purchase and sale
// prices and its name.
struct LockedProduct {
    std::string kode;
    double stok = 0;
    double hargaBeli = 0;  // 0 when the product has none
    double hargaJual = 0;
    std::string nama;
    KEL_FIELDS(LockedProduct, F("kode", &LockedProduct::kode), F("stok", &LockedProduct::stok),
               F("hargaBeli", &LockedProduct::hargaBeli), F("hargaJual", &LockedProduct::hargaJual),
               F("nama", &LockedProduct::nama))
};

// Locks the product rows of the given codes in one statement, in one fixed order (the primary
// key's, by code), so that two documents touching the same products never wait on each other
// crosswise; returns the rows in that order. Codes without a product lock no row.
Result<std::vector<LockedProduct>> lockProducts(db::Tx& tx, const std::vector<std::string>& kodes);
// The same lock for the products of a document's changes.
Result<void> lockProductsInOrder(db::Tx& tx, const std::vector<StockChange>& changes);
// Applies a document's changes in their own order through the stock-change rule; a line whose
// product no longer exists keeps its row and moves no stock.
Result<void> applyStockChanges(db::Tx& tx, const std::vector<StockChange>& changes);
// The same changes, with the same balances, ledger rows in the same order and their places in the
// ledger's summary, for products the caller has locked with lockProducts (`locked`): one UPDATE of
// the products and one INSERT of the ledger rows for the whole document. A change that names its product other than exactly as stored
// (letter case, accents), names none, or also sets the purchase price or unit, sends the document
// through applyStockChanges instead, which lets the server match the code. `pembuka`: the openings
// of the ledger's summary, when the caller has read them already (see bacaPembukaMutasi).
Result<void> applyLockedStockChanges(db::Tx& tx, const std::vector<StockChange>& changes,
                                     const std::vector<LockedProduct>& locked, const PembukaMutasi* pembuka = nullptr);

}  // namespace kel
