#pragma once
// The stock-change rule every stock-moving document follows inside its own transaction: lock the
// product row, move the balance, write one ledger row (and its place in the ledger's summary). It
// never commits.
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "store/db.hpp"

namespace kel {

struct StockChange {
    std::string kode;
    double delta = 0;
    std::string waktu;    // YYYY-MM-DD HH:MM:SS, the same for every line of one document
    std::string tanggal;  // YYYY-MM-DD
    std::string refType;  // PENJUALAN, PEMBELIAN, OPNAME, RETUR_PENJUALAN, RETUR_PEMBELIAN
    std::string refId;
    std::string catatan;
    // Receiving goods also records the line's purchase price and unit on the product.
    std::optional<double> hargaBeli;
    std::optional<std::string> satuan;
};

// Returns false (and changes nothing) when no product has the code; true when stock moved.
Result<bool> applyStockChange(db::Tx& tx, const StockChange& c);

// Locks the product rows of a document's changes up front, in one fixed order (by code), so that
// two of these documents touching the same products never wait on each other crosswise. Codes
// without a product lock nothing.
Result<void> lockProductsInOrder(db::Tx& tx, const std::vector<StockChange>& changes);
// Applies a document's changes in their own order through the stock-change rule; a line whose
// product no longer exists keeps its row and moves no stock.
Result<void> applyStockChanges(db::Tx& tx, const std::vector<StockChange>& changes);

}  // namespace kel
