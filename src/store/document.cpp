/*
 * Holds the numbering and remainder helpers of the back-office documents and their finalising
 * step. finalizeDocument runs each document's own finish step inside the retrying document
 * transaction, after locking its head row and before writing its stock changes.
 */
#include "store/document.hpp"

#include <fmt/format.h>

namespace kel {

std::string documentNumber(const std::string& prefix, TimePoint when, int64_t running) {
    // Prefix "OP" with running 7 gives OP-<compact date>-0007, while 12345 keeps all five digits.
    return fmt::format("{}-{}-{:04d}", prefix, fmtDateCompact(when), running);
}

int64_t nextRunningNumber(db::Tx& tx, std::string_view table, const std::optional<std::string>& tipe) {
    // The table name goes into the statement text rather than in as an argument, so callers pass
    // fixed names.
    std::string sql = fmt::format("SELECT COALESCE(MAX(CAST(SUBSTRING_INDEX(id, '-', -1) AS UNSIGNED)), 0) FROM {}", table);
    db::Args args;
    if (tipe) {
        sql += " WHERE tipe = ?";
        args.emplace_back(*tipe);
    }
    auto row = tx.queryRow(sql, args);
    if (!row || !*row) return 1;
    return (*row)->i64(0) + 1;
}

double sisaOf(double total, double dibayar) {
    const double sisa = total - dibayar;
    return sisa < kSisaEpsilon ? 0 : sisa;
}

Result<void> finalizeDocument(Store& s, const FinalStep& step, const std::string& id,
                              const std::function<Result<std::vector<StockChange>>(db::Tx&)>& finish) {
    const std::string lockHead = fmt::format("SELECT status FROM {} WHERE id = ? FOR UPDATE", step.table);
    auto r = documentTransaction<bool>(
        s.DB(),
        [&](db::Tx& tx) -> Result<bool> {
            KTRY_SET(auto head, tx.queryRow(lockHead, {id}));
            if (!head) return fail(step.notFound);
            if (head->str(0) == step.doneStatus) return false;  // done before: nothing to do
            KTRY_SET(auto changes, finish(tx));
            const TimePoint now = clock::now();
            for (auto& c : changes) {
                c.waktu = fmtDateTime(now);
                c.tanggal = fmtDate(now);
                c.refType = step.refType;
                c.refId = id;
                c.catatan = step.note + id;
            }
            // Every change is stamped first, so each ledger row carries the document. The products
            // are all locked before any change is applied.
            KTRY(lockProductsInOrder(tx, changes));
            KTRY(applyStockChanges(tx, changes));
            return true;
        },
        false);
    // The bool only tells whether any work was done; the caller sees success either way.
    if (!r) return fail(r.error());
    return {};
}

}  // namespace kel
