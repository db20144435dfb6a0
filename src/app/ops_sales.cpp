// The page's sales operations: checkout and what became of a checkout's request key, held carts,
// sales history, instalments on credit sales and the stock ledger. Each takes the store and calls
// its function.
#include <cstdio>

#include "app/operations.hpp"
#include "store/mutasi.hpp"
#include "store/outbox.hpp"
#include "store/penjualan.hpp"

namespace kel {

void registerSalesOps(Dispatcher& d) {
    d.op("PayAndPrint", [](App& a, Transaction t) -> Result<Transaction> {
        KTRY_SET(auto s, a.db());
        KTRY(PayAndPrint(*s, t));
        // The receipt line, for a stored sale only and with that sale's own number.
        std::printf("[CETAK STRUK] %s total=%.0f metode=%s\n", t.No.c_str(), t.TotalAkhir, t.Metode.c_str());
        std::fflush(stdout);
        return t;
    });

    d.op("HasilPembayaran", fromStore(HasilPembayaran));

    d.op("HoldTransaction", fromStore(HoldTransaction));
    d.op("GetHeldTransactions", fromStore(HeldTransactions));
    d.op("ResumeTransaction", fromStore(ResumeTransaction));

    d.op("ListSales", fromStore(ListSales));
    d.op("RecentSales", fromStore(RecentSales));
    d.op("GetSaleDetail", fromStore(GetSaleDetail));
    d.op("BayarPiutang", fromStore(BayarPiutang));

    d.op("ListMutasi", fromStore(ListMutasi));
}

}  // namespace kel
