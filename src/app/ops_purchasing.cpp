// Operations of purchasing, stock counts and returns: each takes the current store and calls the
// store function of the same or a close name.
#include "app/operations.hpp"
#include "store/opname.hpp"
#include "store/pembelian.hpp"
#include "store/retur.hpp"

namespace kel {

void registerPurchasingOps(Dispatcher& d) {
    // Purchases and payables.
    d.op("ListPurchases", fromStore(ListPembelian));
    d.op("GetPurchaseDetail", fromStore(GetPembelianDetail));
    d.op("CreatePurchase", [](App& a, std::string supplierKode, std::vector<PurchaseItem> items, std::string catatan,
                              std::string caraBayar, std::string jatuhTempo) -> Result<std::string> {
        KTRY_SET(auto s, a.db());
        const std::string nama = supplierNamaForKode(*s, supplierKode);
        return CreatePurchase(*s, supplierKode, nama, items, catatan, caraBayar, jatuhTempo);
    });
    d.op("ReceivePurchase", fromStore(ReceivePurchase));
    d.op("BayarHutang", fromStore(BayarHutang));

    // Stock counts.
    d.op("ListOpname", fromStore(ListOpname));
    d.op("GetOpnameDetail", fromStore(GetOpnameDetail));
    d.op("CreateOpname", fromStore(CreateOpname));
    d.op("UpdateOpnameItem", fromStore(UpdateOpnameItem));
    d.op("FinalizeOpname", fromStore(FinalizeOpname));

    // Returns.
    d.op("ListRetur", fromStore(ListRetur));
    d.op("GetReturDetail", fromStore(GetReturDetail));
    d.op("ListReturSisa", fromStore(ListReturSisa));
    d.op("CreateReturPenjualan", fromStore(CreateReturPenjualan));
    d.op("CreateReturPembelian", fromStore(CreateReturPembelian));
}

}  // namespace kel
