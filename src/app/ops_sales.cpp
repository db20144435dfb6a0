// The page's sales operations: checkout, held carts, sales history, instalments on credit sales,
// the stock ledger and the manual outbox queueing. Each takes the store and calls its function.
#include <cstdio>

#include "app/operations.hpp"
#include "store/mutasi.hpp"
#include "store/outbox.hpp"
#include "store/penjualan.hpp"

namespace kel {

void registerSalesOps(Dispatcher& d) {
    d.op("PayAndPrint", [](App& a, Transaction t) -> Result<Transaction> {
        KTRY_SET(auto s, a.db());
        auto r = PayAndPrint(*s, t);
        // The receipt line goes out whether or not the sale went through.
        std::printf("[CETAK STRUK] %s total=%.0f metode=%s\n", t.No.c_str(), t.TotalAkhir, t.Metode.c_str());
        std::fflush(stdout);
        if (!r) return fail(r.error());
        return t;
    });

    d.op("HoldTransaction", fromStore(HoldTransaction));
    d.op("GetHeldTransactions", fromStore(HeldTransactions));
    d.op("ResumeTransaction", fromStore(ResumeTransaction));

    d.op("ListSales", fromStore(ListSales));
    d.op("RecentSales", fromStore(RecentSales));
    d.op("GetSaleDetail", fromStore(GetSaleDetail));
    d.op("BayarPiutang", fromStore(BayarPiutang));

    d.op("ListMutasi", fromStore(ListMutasi));

    d.op("AntrekanTransaksi", [](App& a, Transaction t, std::vector<double> hargaBeli) {
        auto s = a.db();
        if (!s) return;  // without a store there is nowhere to queue
        antrekanSinkronTransaksi(**s, hargaBeli, t);
    });
}

}  // namespace kel
