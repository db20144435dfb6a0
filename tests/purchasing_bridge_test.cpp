// The purchasing operations through the operation table: names, positional arguments, JSON keys.
#include <memory>

#include <gtest/gtest.h>

#include "store/pembelian.hpp"
#include "support/app_env.hpp"

namespace kel {
namespace {

using PurchasingApp = test::AppOn;

// Returns keys in the object's iteration order; the tests compare these vectors exactly, so they
// fix the order each operation emits its keys in, not just the set.
std::vector<std::string> keysOf(const json& obj) {
    std::vector<std::string> out;
    for (auto it = obj.begin(); it != obj.end(); ++it) out.push_back(it.key());
    return out;
}

// Keys of one ListPurchases row; GetPurchaseDetail returns the same keys followed by items and
// riwayat.
const std::vector<std::string> kPembelianRowKeys = {"id",        "no",       "waktu",    "tanggal",    "supplierNama",
                                                    "status",    "subtotal", "diskon",   "ppn",        "total",
                                                    "catatan",   "itemCount", "caraBayar", "jatuhTempo", "dibayar",
                                                    "sisa"};

TEST(PurchasingBridge, PurchasesAnswerWithTheirKeys) {
    PurchasingApp a;
    // The total is 2 × 55.000 + 0.5 × 10.000 = 115.000; the half quantity checks that fractional
    // quantities are kept.
    const json items = json::parse(R"([{"kode":"001234","nama":"Mi Goreng","satuan":"Dus","harga":55000,"qty":2},
                                         {"kode":"001235","nama":"Teh","satuan":"Pcs","harga":10000,"qty":0.5}])");
    // Positional arguments: supplier id, items, note, payment method, due date; the method is
    // given padded and in lower case and is read back as KREDIT.
    const json no = a.ok("CreatePurchase", "SUP-0001", items, "catatan", " kredit ", "2025-02-15");
    ASSERT_TRUE(no.is_string());

    const json list = a.ok("ListPurchases", "");
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(keysOf(list[0]), kPembelianRowKeys);
    EXPECT_EQ(list[0]["id"], no);
    EXPECT_EQ(list[0]["itemCount"], 2);
    EXPECT_EQ(list[0]["total"], 115000.0);
    EXPECT_EQ(list[0]["caraBayar"], "KREDIT");
    EXPECT_EQ(list[0]["jatuhTempo"], "2025-02-15");
    EXPECT_NE(list[0]["supplierNama"], "SUP-0001");  // the seeded supplier's name

    // Receiving answers with a null result, not an error.
    EXPECT_TRUE(a.callWith("ReceivePurchase", no)["result"].is_null());
    // Paying 15.000 of 115.000 answers with the remaining 100.000; 100.001 is then refused with
    // the remaining debt in the message, and the detail below still shows 100.000.
    EXPECT_EQ(a.ok("BayarHutang", no, 15000, " transfer ", "cicilan 1"), 100000.0);
    EXPECT_EQ(a.callWith("BayarHutang", no, 100001, "", "")["error"], "nominal melebihi sisa hutang Rp 100.000");

    const json d = a.ok("GetPurchaseDetail", no);
    auto want = kPembelianRowKeys;
    want.push_back("items");
    want.push_back("riwayat");
    EXPECT_EQ(keysOf(d), want);
    ASSERT_EQ(d["items"].size(), 2u);
    EXPECT_EQ(keysOf(d["items"][0]), (std::vector<std::string>{"kode", "nama", "satuan", "harga", "qty"}));
    ASSERT_EQ(d["riwayat"].size(), 1u);
    EXPECT_EQ(keysOf(d["riwayat"][0]),
              (std::vector<std::string>{"id", "waktu", "tanggal", "jumlah", "metode", "catatan"}));
    // The payment method is trimmed and upper-cased like the purchase's.
    EXPECT_EQ(d["riwayat"][0]["metode"], "TRANSFER");
    EXPECT_EQ(d["sisa"], 100000.0);

    // An unknown id answers with a null result, but an empty item list is an error.
    EXPECT_TRUE(a.ok("GetPurchaseDetail", "PB-TIDAK-ADA").is_null());
    EXPECT_EQ(a.callWith("CreatePurchase", "SUP-0001", json::array(), "", "", "")["error"], "minimal satu item pembelian");
}

TEST(PurchasingBridge, StockCountsAnswerWithTheirKeys) {
    PurchasingApp a;
    // Arguments are location and note; the new count gets lines for existing stock, so its items
    // are not empty.
    const json no = a.ok("CreateOpname", "TOKO", "rak depan");
    ASSERT_TRUE(no.is_string());
    const json d = a.ok("GetOpnameDetail", no);
    EXPECT_EQ(keysOf(d), (std::vector<std::string>{"id", "no", "waktu", "tanggal", "status", "lokasi", "catatan",
                                                   "itemCount", "totalSelisih", "items"}));
    ASSERT_FALSE(d["items"].empty());
    const json line = d["items"][0];
    EXPECT_EQ(keysOf(line), (std::vector<std::string>{"id", "kode", "nama", "satuan", "stokSistem", "stokFisik",
                                                      "selisih", "selisihNilai"}));
    const double sistem = line["stokSistem"].get<double>();
    // Setting the physical count 3 below the system count gives a difference of −3, which the
    // finalized count shows as totalSelisih −3 with status SELESAI.
    EXPECT_TRUE(a.callWith("UpdateOpnameItem", line["id"], sistem - 3)["result"].is_null());
    EXPECT_TRUE(a.callWith("FinalizeOpname", no)["result"].is_null());

    const json list = a.ok("ListOpname");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(keysOf(list[0]), (std::vector<std::string>{"id", "no", "waktu", "tanggal", "status", "lokasi", "catatan",
                                                         "itemCount", "totalSelisih"}));
    EXPECT_EQ(list[0]["status"], "SELESAI");
    EXPECT_EQ(list[0]["totalSelisih"], -3.0);
    EXPECT_TRUE(a.ok("GetOpnameDetail", "OP-TIDAK-ADA").is_null());
    // A line id must be a whole number.
    EXPECT_EQ(a.raw("UpdateOpnameItem", json::array({"satu", 3})).status, 400);
}

TEST(PurchasingBridge, ReturnsAnswerWithTheirKeys) {
    PurchasingApp a;
    auto s = a.store();
    // The sale is inserted directly so a receipt with 2 units of the item exists to return
    // against.
    ASSERT_TRUE(s->DB().exec("INSERT INTO penjualan (id, no, waktu, tanggal, kasir, shift, metode, subtotal, total, "
                             "bayar, status) VALUES ('TRX-1','TRX-1','2025-01-15 09:00:00','2025-01-15','Sari','Pagi',"
                             "'TUNAI',10000,10000,10000,'SELESAI')"));
    ASSERT_TRUE(s->DB().exec("INSERT INTO penjualan_item (penjualan_id, kode, nama, harga, qty, total) "
                             "VALUES ('TRX-1','001234','Mi',5000,2,10000)"));
    // The purchase is received before a purchase return is made against it.
    const json po = a.ok("CreatePurchase", "SUP-0001",
                         json::parse(R"([{"kode":"001234","nama":"Mi","satuan":"Pcs","harga":5000,"qty":2}])"), "", "", "");
    ASSERT_TRUE(po.is_string());
    EXPECT_TRUE(a.callWith("ReceivePurchase", po)["result"].is_null());

    const json sisa = a.ok("ListReturSisa", "PENJUALAN", "TRX-1");
    ASSERT_EQ(sisa.size(), 1u);
    EXPECT_EQ(keysOf(sisa[0]), (std::vector<std::string>{"kode", "nama", "harga", "qty", "diretur", "sisa"}));
    EXPECT_EQ(sisa[0]["sisa"], 2.0);

    // The request's harga 1 and total 1 are not used: the list and the detail both show 10.000,
    // that is 2 × the recorded 5.000.
    const json items = json::parse(R"([{"kode":"001234","nama":"Mi","qty":2,"harga":1,"total":1}])");
    const json jual = a.ok("CreateReturPenjualan", "TRX-1", "Sari", "rusak", items);
    const json beli = a.ok("CreateReturPembelian", po, "Sari", "kedaluwarsa", items);
    ASSERT_TRUE(jual.is_string() && beli.is_string());
    // Return numbers start with their type.
    EXPECT_EQ(jual.get<std::string>().rfind("PENJUALAN-", 0), 0u);
    EXPECT_EQ(beli.get<std::string>().rfind("PEMBELIAN-", 0), 0u);
    // After both units are returned, nothing remains returnable on the receipt.
    EXPECT_EQ(a.ok("ListReturSisa", "PENJUALAN", "TRX-1")[0]["sisa"], 0.0);

    const std::vector<std::string> rowKeys = {"id",    "no",    "waktu",  "tanggal",  "tipe",
                                              "refId", "kasir", "total", "alasan", "itemCount"};
    const json list = a.ok("ListRetur", "PENJUALAN", "");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(keysOf(list[0]), rowKeys);
    EXPECT_EQ(list[0]["id"], jual);
    EXPECT_EQ(list[0]["total"], 10000.0);

    const json d = a.ok("GetReturDetail", beli);
    auto want = rowKeys;
    want.push_back("items");
    EXPECT_EQ(keysOf(d), want);
    ASSERT_EQ(d["items"].size(), 1u);
    EXPECT_EQ(keysOf(d["items"][0]), (std::vector<std::string>{"kode", "nama", "qty", "harga", "total"}));
    EXPECT_EQ(d["items"][0]["total"], 10000.0);
    EXPECT_TRUE(a.ok("GetReturDetail", "PENJUALAN-TIDAK-ADA").is_null());
    // An empty item list and unknown receipt or purchase numbers are refused with messages rather
    // than null results.
    EXPECT_EQ(a.callWith("CreateReturPembelian", "", "", "", json::array())["error"], "minimal satu item retur");
    EXPECT_EQ(a.callWith("CreateReturPenjualan", "TRX-TIDAK-ADA", "", "", items)["error"], "No. struk tidak ditemukan");
    EXPECT_EQ(a.callWith("ListReturSisa", "PEMBELIAN", "PB-NOPE")["error"], "No. PO tidak ditemukan");
}

}  // namespace
}  // namespace kel
