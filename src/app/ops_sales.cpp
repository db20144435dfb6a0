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
    d.constant("RUPIAH_PER_POIN_DITUKAR", kRupiahPerPoinDitukar);
    d.constant("MAKS_BARIS_KERANJANG", kMaksBarisKeranjang);
    d.constant("MAKS_QTY_BARIS", kMaksQtyBaris);
    d.constant("KEMBALIAN_WAJAR", kKembalianWajar);

    d.op("PayAndPrint", {"transaksi"}, [](App& a, Transaction t) -> Result<Transaction> {
        KTRY_SET(auto s, a.db());
        KTRY(PayAndPrint(*s, t));
        // The receipt line, for a stored sale only and with that sale's own number.
        std::printf("[CETAK STRUK] %s total=%.0f metode=%s\n", t.No.c_str(), t.TotalAkhir, t.Metode.c_str());
        std::fflush(stdout);
        return t;
    });

    d.op("HasilPembayaran", {"kunci"}, fromStore(HasilPembayaran));

    d.op("HoldTransaction", {"transaksi"}, fromStore(HoldTransaction));
    d.op("GetHeldTransactions", fromStore(HeldTransactions));
    d.op("ResumeTransaction", {"id"}, fromStore(ResumeTransaction));

    d.op("ListSales", {"tanggal"}, fromStore(ListPenjualan));
    d.op("RecentSales", {"count"}, fromStore(RecentSales));
    d.op("GetSaleDetail", {"id"}, fromStore(GetSaleDetail));
    d.op("BayarPiutang", {"id", "jumlah", {"metode", kMetodeCicilan}, "catatan"}, fromStore(BayarPiutang));

    d.op("ListMutasi", {"kode", "dari", "sampai", "limit"}, fromStore(ListMutasi));
}

}  // namespace kel
