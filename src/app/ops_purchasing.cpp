// Operations of purchasing, stock counts and returns: each takes the current store and calls the
// store function of the same or a close name.
#include "app/operations.hpp"
#include "store/opname.hpp"
#include "store/pembelian.hpp"
#include "store/retur.hpp"

namespace kel {

// Binds each purchasing, stock-count and return operation name to its argument names, in the order
// the store function takes them.
void registerPurchasingOps(Dispatcher& d) {
    // Purchases and payables.
    d.op("ListPurchases", {"tanggal"}, fromStore(ListPembelian));
    d.op("GetPurchaseDetail", {"id"}, fromStore(GetPembelianDetail));
    // A lambda instead of fromStore, because the store call also needs the supplier's name, which
    // the caller does not send.
    d.op("CreatePurchase", {"supplierKode", "items", "catatan", {"caraBayar", kCaraBayar}, "jatuhTempo"}, [](App& a, std::string supplierKode, std::vector<PurchaseItem> items, std::string catatan,
                              std::string caraBayar, std::string jatuhTempo) -> Result<std::string> {
        KTRY_SET(auto s, a.db());
        // The name is read by supplier code from the same store the purchase is then written to.
        const std::string nama = supplierNamaForKode(*s, supplierKode);
        return CreatePurchase(*s, supplierKode, nama, items, catatan, caraBayar, jatuhTempo);
    });
    d.op("ReceivePurchase", {"id"}, fromStore(ReceivePurchase));
    d.op("BayarHutang", {"id", "jumlah", {"metode", kMetodeCicilan}, "catatan"}, fromStore(BayarHutang));

    // Stock counts.
    d.op("ListOpname", fromStore(ListOpname));
    d.op("GetOpnameDetail", {"id"}, fromStore(GetOpnameDetail));
    d.op("CreateOpname", {"lokasi", "catatan"}, fromStore(CreateOpname));
    // UpdateOpnameItem addresses one counted line by its own itemId, not by the stock count's id.
    d.op("UpdateOpnameItem", {"itemId", "stokFisik"}, fromStore(UpdateOpnameItem));
    d.op("FinalizeOpname", {"id"}, fromStore(FinalizeOpname));

    // Returns.
    d.op("ListRetur", {{"tipe", kTipeRetur}, "tanggal"}, fromStore(ListRetur));
    d.op("GetReturDetail", {"id"}, fromStore(GetReturDetail));
    d.op("ListReturSisa", {{"tipe", kTipeRetur}, "refId"}, fromStore(ListReturSisa));
    // The two return kinds share one argument list and differ only in the store function called.
    d.op("CreateReturPenjualan", {"refId", "kasir", "alasan", "items"}, fromStore(CreateReturPenjualan));
    d.op("CreateReturPembelian", {"refId", "kasir", "alasan", "items"}, fromStore(CreateReturPembelian));
}

}  // namespace kel
