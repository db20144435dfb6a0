#pragma once
// What the numbered documents of the back office (purchases, stock counts, returns) share: their
// numbers, the transaction they run in with its retries, the one finalising step of a document with
// a status, and the remainder of an amount paid in parts.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.hpp"
#include "common/result.hpp"
#include "db/db.hpp"
#include "schema/store.hpp"
#include "store/stok.hpp"

namespace kel {

// PREFIX-YYYYMMDD-NNNN: the running number zero-padded to at least four digits.
std::string documentNumber(const std::string& prefix, TimePoint when, int64_t running);
// One more than the greatest running number among the ids of `table` (the part after the last "-",
// read as a number so that numbering goes on past 9999, where text order would stop); with `tipe`,
// among that type's rows only. A failed read counts as none yet: the insert then meets the existing
// id and the document is run again.
int64_t nextRunningNumber(db::Tx& tx, std::string_view table, const std::optional<std::string>& tipe = std::nullopt);

// What is left of `total` after `dibayar`, never below 0. A remainder smaller than a millionth of
// a rupiah is the residue of adding fractional amounts, not a debt, and counts as 0.
double sisaOf(double total, double dibayar);
constexpr double kSisaEpsilon = 1e-6;

// Duplicate document number drawn at the same moment by another till: worth another attempt.
inline bool isDuplicateKey(const Error& e) { return e.code == dberr::DupEntry; }
// Attempts for a stock-moving document (deadlocks and lock-wait time-outs against the tills).
constexpr int kDocumentAttempts = 10;

// Runs one document in one transaction. A deadlock or lock-wait time-out (and, with
// `retryDuplicate`, a document number another till took at the same moment) runs the whole
// document again, after a short random pause that grows with each attempt.
template <class T>
Result<T> documentTransaction(db::Pool& pool, const std::function<Result<T>(db::Tx&)>& fn, bool retryDuplicate,
                              int attempts = kDocumentAttempts) {
    return db::inTransaction<T>(pool, fn,
                                {.attempts = attempts,
                                 .pause = std::chrono::milliseconds(20),
                                 .alsoRetry = retryDuplicate ? &isDuplicateKey : nullptr});
}

// A document that is finalised once (a purchase received, a stock count approved): its head table,
// whose rows carry `id` and `status`, the status that marks it done, the answer when no document has
// the id, and how its stock changes are written in the ledger (the note is followed by the id).
struct FinalStep {
    const char* table;
    const char* doneStatus;
    const char* notFound;
    const char* refType;
    const char* note;
};

// Finalises one document in one transaction: locks its head row (an unknown id answers `notFound`;
// a document already done is left as it is and the call succeeds), then `finish` marks it done and
// answers its lines' stock changes (code, quantity and what the product takes over). They are
// stamped with the time and the document, their products are locked in code order, and they are
// applied in their own order.
Result<void> finalizeDocument(Store& s, const FinalStep& step, const std::string& id,
                              const std::function<Result<std::vector<StockChange>>(db::Tx&)>& finish);

}  // namespace kel
