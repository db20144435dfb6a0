// The page's sales operations: checkout, held carts, sales history, instalments on credit sales,
// the stock ledger and the manual outbox queueing. Each takes the store and calls its function.
#include <cstdio>

#include "app/operations.hpp"
#include "store/mutasi.hpp"
#include "store/penjualan.hpp"
#include "sync/outbox.hpp"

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

    d.op("HoldTransaction", [](App& a, Transaction t) -> Result<std::string> {
        KTRY_SET(auto s, a.db());
        return HoldTransaction(*s, t);
    });
    d.op("GetHeldTransactions", [](App& a) -> Result<std::vector<Transaction>> {
        KTRY_SET(auto s, a.db());
        return HeldTransactions(*s);
    });
    d.op("ResumeTransaction", [](App& a, std::string id) -> Result<std::optional<Transaction>> {
        KTRY_SET(auto s, a.db());
        return ResumeTransaction(*s, id);
    });

    d.op("ListSales", [](App& a, std::string tanggal) -> Result<std::vector<SaleRow>> {
        KTRY_SET(auto s, a.db());
        return ListSales(*s, tanggal);
    });
    d.op("RecentSales", [](App& a, int count) -> Result<std::vector<SaleRow>> {
        KTRY_SET(auto s, a.db());
        return RecentSales(*s, count);
    });
    d.op("GetSaleDetail", [](App& a, std::string id) -> Result<std::optional<SaleDetail>> {
        KTRY_SET(auto s, a.db());
        return GetSaleDetail(*s, id);
    });
    d.op("BayarPiutang",
         [](App& a, std::string id, double jumlah, std::string metode, std::string catatan) -> Result<double> {
             KTRY_SET(auto s, a.db());
             return BayarPiutang(*s, id, jumlah, metode, catatan);
         });

    d.op("ListMutasi",
         [](App& a, std::string kode, std::string dari, std::string sampai, int limit) -> Result<std::vector<MutasiRow>> {
             KTRY_SET(auto s, a.db());
             return ListMutasi(*s, kode, dari, sampai, limit);
         });

    d.op("AntrekanTransaksi", [](App& a, Transaction t, std::vector<double> hargaBeli) {
        auto s = a.db();
        if (!s) return;  // without a store there is nowhere to queue
        antrekanSinkronTransaksi(**s, hargaBeli, t);
    });
}

}  // namespace kel
