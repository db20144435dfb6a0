// Operations of purchasing, stock counts and returns: each takes the current store and calls the
// store function of the same or a close name.
#include "app/operations.hpp"
#include "store/opname.hpp"
#include "store/pembelian.hpp"
#include "store/retur.hpp"

namespace kel {

void registerPurchasingOps(Dispatcher& d) {
    // Purchases and payables.
    d.op("ListPurchases", [](App& a, std::string tanggal) -> Result<std::vector<PembelianRow>> {
        KTRY_SET(auto s, a.db());
        return ListPembelian(*s, tanggal);
    });
    d.op("GetPurchaseDetail", [](App& a, std::string id) -> Result<std::optional<PembelianDetail>> {
        KTRY_SET(auto s, a.db());
        return GetPembelianDetail(*s, id);
    });
    d.op("CreatePurchase", [](App& a, std::string supplierKode, std::vector<PurchaseItem> items, std::string catatan,
                              std::string caraBayar, std::string jatuhTempo) -> Result<std::string> {
        KTRY_SET(auto s, a.db());
        const std::string nama = supplierNamaForKode(*s, supplierKode);
        return CreatePurchase(*s, supplierKode, nama, items, catatan, caraBayar, jatuhTempo);
    });
    d.op("ReceivePurchase", [](App& a, std::string id) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return ReceivePurchase(*s, id);
    });
    d.op("BayarHutang", [](App& a, std::string id, double jumlah, std::string metode,
                           std::string catatan) -> Result<double> {
        KTRY_SET(auto s, a.db());
        return BayarHutang(*s, id, jumlah, metode, catatan);
    });

    // Stock counts.
    d.op("ListOpname", [](App& a) -> Result<std::vector<OpnameRow>> {
        KTRY_SET(auto s, a.db());
        return ListOpname(*s);
    });
    d.op("GetOpnameDetail", [](App& a, std::string id) -> Result<std::optional<OpnameDetail>> {
        KTRY_SET(auto s, a.db());
        return GetOpnameDetail(*s, id);
    });
    d.op("CreateOpname", [](App& a, std::string lokasi, std::string catatan) -> Result<std::string> {
        KTRY_SET(auto s, a.db());
        return CreateOpname(*s, lokasi, catatan);
    });
    d.op("UpdateOpnameItem", [](App& a, int64_t itemId, double stokFisik) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return UpdateOpnameItem(*s, itemId, stokFisik);
    });
    d.op("FinalizeOpname", [](App& a, std::string id) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return FinalizeOpname(*s, id);
    });

    // Returns.
    d.op("ListRetur", [](App& a, std::string tipe, std::string tanggal) -> Result<std::vector<ReturRow>> {
        KTRY_SET(auto s, a.db());
        return ListRetur(*s, tipe, tanggal);
    });
    d.op("GetReturDetail", [](App& a, std::string id) -> Result<std::optional<ReturDetail>> {
        KTRY_SET(auto s, a.db());
        return GetReturDetail(*s, id);
    });
    d.op("CreateReturPenjualan", [](App& a, std::string refId, std::string kasir, std::string alasan,
                                    std::vector<ReturItem> items) -> Result<std::string> {
        KTRY_SET(auto s, a.db());
        return CreateReturPenjualan(*s, refId, kasir, alasan, items);
    });
    d.op("CreateReturPembelian", [](App& a, std::string refId, std::string kasir, std::string alasan,
                                    std::vector<ReturItem> items) -> Result<std::string> {
        KTRY_SET(auto s, a.db());
        return CreateReturPembelian(*s, refId, kasir, alasan, items);
    });
}

}  // namespace kel
