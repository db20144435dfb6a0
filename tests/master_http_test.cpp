// Every master-data operation over the HTTP bridge of browser mode: POST /api/<Operation> with a
// JSON array of arguments, answered with {"result": ...} or {"error": "..."}.
#include <map>
#include <thread>

#include <httplib.h>

#include "master_fixture.hpp"
#include "shell/http_server.hpp"
#include "store/pelanggan.hpp"

namespace kel {
namespace {

// One App behind a loopback bridge for the life of a test.
class Served {
public:
    // The bridge is given port 0, and the port it actually bound is read back from bind(). The
    // token given here must match the Bearer header sent by post().
    Served() : bridge(*app.app, ServeOptions{0, "token-uji"}) {
        auto p = bridge.bind();
        EXPECT_TRUE(p) << (p ? "" : p.error().msg);
        port = p ? *p : 0;
        // listen() blocks while serving, so it runs on its own thread. The destructor calls stop()
        // before join(); joining first would wait forever.
        thread = std::thread([this] { bridge.listen(); });
    }
    ~Served() {
        bridge.stop();
        thread.join();
    }
    // Status and parsed body of one call.
    std::pair<int, json> post(const std::string& op, const json& args) {
        // A new client is made for each call, so no connection state carries over from one
        // operation to the next.
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(30, 0);
        auto r = c.Post("/api/" + op, httplib::Headers{{"Authorization", "Bearer token-uji"}}, args.dump(),
                        "application/json");
        // A transport failure returns status 0, which fails the 200 assertion in the test. Parsing
        // is done without exceptions, so a body that is not JSON becomes a discarded value instead
        // of throwing.
        if (!r) return {0, json()};
        return {r->status, json::parse(r->body, nullptr, false)};
    }

    // The declaration order matters: app is built before bridge, whose constructor takes app.app.
    test::AppOn app;
    HttpBridge bridge;
    int port = 0;
    std::thread thread;
};

using Calls = std::vector<std::pair<std::string, json>>;

// The calls are made in this order and later ones depend on earlier ones. DeleteProduct and
// DeleteKategori act on records saved just before them, RestorePelanggan undoes DeletePelanggan,
// and ResolvePrice and ListHargaLevel read the GROSIR price set by SetHargaLevel.
const Calls& everyOperation() {
    static const Calls calls = {
        {"GetProducts", json::array()},
        {"SearchProducts", {"kopi"}},
        {"FindExact", {"001234"}},
        {"ListProducts", {"", 200}},
        {"SaveProduct", json::array({{{"kode", "H1"}, {"nama", "Lewat HTTP"}, {"kategori", "Jaringan"}, {"aktif", 1}}})},
        {"DeleteProduct", {"H1"}},
        {"ListKategori", json::array()},
        {"SaveKategori", json::array({{{"kode", "HK"}, {"nama", "Kategori HTTP"}}})},
        {"DeleteKategori", {"HK"}},
        {"SavePelanggan", json::array({{{"kode", "HP"}, {"nama", "Pelanggan HTTP"}}})},
        {"DeletePelanggan", {"HP"}},
        {"RestorePelanggan", {"HP"}},
        {"ListPelanggan", json::array()},
        {"SaveSupplier", json::array({{{"kode", "HS"}, {"nama", "Supplier HTTP"}}})},
        {"ListSupplier", json::array()},
        {"DeleteSupplier", {"HS"}},
        {"SaveUser", json::array({{{"username", "http"}, {"nama", "Pengguna HTTP"}, {"pin", "2468"}}})},
        {"ListUsers", json::array()},
        {"DeleteUser", {"http"}},
        {"SaveWilayah", json::array({{{"nama", "Wilayah HTTP"}, {"level", 1}}})},
        {"ListWilayah", json::array()},
        {"DeleteWilayah", {"WILWILAYAHHTTP"}},
        {"SaveLevelHarga", json::array({{{"kode", "HL"}, {"nama", "Level HTTP"}, {"urutan", 9}, {"aktif", 1}}})},
        {"ListLevelHarga", json::array()},
        {"DeleteLevelHarga", {"HL"}},
        {"SetHargaLevel", {"001234", "GROSIR", 3000}},
        {"ListHargaLevel", {"001234"}},
        {"ResolvePrice", {"001234", "GROSIR"}},
        {"DeleteHargaLevel", {"001234", "GROSIR"}},
        {"SaveLevelPelanggan", json::array({{{"kode", "HLP"}, {"nama", "Pelanggan HTTP"}, {"hargaLevelId", nullptr}}})},
        {"ListLevelPelanggan", json::array()},
        {"DeleteLevelPelanggan", {"HLP"}},
        {"SavePromosi", json::array({{{"kode", "HPR"}, {"nama", "Promo HTTP"}, {"tipe", "NOMINAL"}, {"nilai", 500}}})},
        {"ListPromosi", json::array()},
        {"DeletePromosi", {"HPR"}},
        {"SetAturanPoin", {5000, 50}},
        {"GetAturanPoin", json::array()},
    };
    return calls;
}

TEST(MasterHttp, EveryOperationAnswers) {
    Served s;
    std::map<std::string, json> results;
    // ASSERT stops at the first operation that does not answer 200 with a result, so the later
    // lookups never index a missing entry.
    for (const auto& [op, args] : everyOperation()) {
        auto [status, body] = s.post(op, args);
        ASSERT_EQ(status, 200) << op << " " << body.dump();
        ASSERT_TRUE(body.contains("result")) << op << " " << body.dump();
        results[op] = body["result"];
    }
    EXPECT_EQ(results["FindExact"]["kode"], "001234");
    EXPECT_EQ(results["ResolvePrice"], 3000.0);
    EXPECT_EQ(results["ListHargaLevel"][0]["levelKode"], "GROSIR");
    EXPECT_EQ(results["GetAturanPoin"]["rupiahPerPoin"], 5000.0);
    // SaveWilayah was sent without a code and the listing shows WILWILAYAHHTTP. That is why
    // DeleteWilayah in the list uses that code.
    EXPECT_EQ(results["ListWilayah"][0]["kode"], "WILWILAYAHHTTP");
    EXPECT_EQ(results["ListPromosi"][0]["scope"], "TOTAL");
    for (const auto& u : results["ListUsers"])
        if (u["username"] == "http") {
            // The listing sends a mask in place of the stored PIN.
            EXPECT_EQ(u["pin"], std::string(kPinMask));
        }
    // The operations' later effects: the product is inactive, the category gone, the customer back.
    auto [st, rows] = s.post("ListProducts", {"lewat http", 0});
    ASSERT_EQ(st, 200);
    ASSERT_EQ(rows["result"].size(), 1u);
    EXPECT_EQ(rows["result"][0]["aktif"], 0);
    EXPECT_EQ(rows["result"][0]["kategori"], "Jaringan");
    auto [st2, plg] = s.post("ListPelanggan", json::array());
    ASSERT_EQ(st2, 200);
    bool back = false;
    // The customer counts as back only when code HP is listed with aktif 1.
    for (const auto& p : plg["result"]) back = back || (p["kode"] == "HP" && p["aktif"] == 1);
    EXPECT_TRUE(back);
    auto [st3, none] = s.post("FindExact", {"TIDAK-ADA"});
    EXPECT_EQ(st3, 200);
    // An exact lookup that finds nothing is still a 200 answer, with a null result and no error
    // key.
    EXPECT_EQ(none.dump(), R"({"result":null})");
}

}  // namespace
}  // namespace kel
