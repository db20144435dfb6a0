#include <gtest/gtest.h>

#ifndef _WIN32
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <fmt/format.h>

#include "store/outbox.hpp"
#include "store/penjualan.hpp"
#include "support/app_env.hpp"
#include "support/test_db.hpp"
#include "sync/sync.hpp"
#include "sync_fake_server.hpp"

namespace kel {
namespace {

namespace fs = std::filesystem;

using Mode = test::FakeSyncServer::Mode;

SyncTrx sale(const std::string& no) {
    SyncTrx t;
    t.No = no;
    t.Waktu = "2025-01-15 10:30:00";
    t.Tanggal = "2025-01-15";
    t.Kasir = "Dina";
    t.Shift = "Pagi";
    t.Metode = "TUNAI";
    t.CaraBayar = "TUNAI";
    t.Total = 35000;
    t.Bayar = 50000;
    t.Dibayar = 50000;
    t.Items = {syncItem{{"001234", "Barang A", "Pcs", 35000, 1, 0, 35000}, 20000}};
    return t;
}

std::string saleNo(int i) { return fmt::format("TRX-20250115-{:04}", i); }

// A store behind an App (the operations take the App), a fake server, short time limits.
class SyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedTimings = syncTimings();
        SyncTimings t;
        t.kirim = std::chrono::milliseconds(1500);
        t.ping = std::chrono::milliseconds(1500);
        setSyncTimings(t);
        setSerialSinkron("serial-uji");
        on = std::make_unique<test::AppOn>();
        app = on->app.get();
        store = on->store();
        ASSERT_TRUE(store);
    }
    void TearDown() override {
        hentikanSinkronisasi();
        setSyncTimings(savedTimings);
        store.reset();
        on.reset();
    }

    void queue(int from, int to) {
        for (int i = from; i <= to; ++i) ASSERT_TRUE(AntrekanSinkron(*store, sale(saleNo(i))));
    }
    void useServer(const std::string& url, const std::string& key = "kunci-rahasia") {
        ASSERT_TRUE(SetServerSync(*store, url, key));
    }
    int64_t count(const std::string& where) {
        auto r = store->DB().queryRow("SELECT COUNT(*) FROM sync_outbox WHERE " + where);
        EXPECT_TRUE(r && *r);
        return r && *r ? (*r)->i64(0) : -1;
    }
    // Requests that carried sales / stock.
    static size_t salesRequests(test::FakeSyncServer& srv) {
        auto reqs = srv.requests();
        return std::count_if(reqs.begin(), reqs.end(), [](const auto& r) { return r.body.is_object() && r.body["transaksi"].is_array(); });
    }
    static size_t stockRequests(test::FakeSyncServer& srv) {
        auto reqs = srv.requests();
        return std::count_if(reqs.begin(), reqs.end(), [](const auto& r) { return r.body.is_object() && r.body["stok"].is_array(); });
    }

    SyncTimings savedTimings;
    std::unique_ptr<test::AppOn> on;
    App* app = nullptr;
    StorePtr store;
};

TEST_F(SyncTest, SendAnswersAndMessages) {
    test::FakeSyncServer srv;
    const std::vector<SyncTrx> two{sale(saleNo(1)), sale(saleNo(2))};
    struct Case {
        const char* what;
        std::string url, key;
        Mode mode;
        std::string pesan;
        std::string serial;
        std::vector<SyncTrx> trx;
        int wantSent;          // when no error
        std::string wantErr;   // exact, or prefix when it ends with "*"
        size_t wantRequests;   // requests this case makes
    } cases[] = {
        {"no address", "  ", "k", Mode::Ok, "", "serial-uji", two, 0, "server URL belum diisi", 0},
        {"no key", srv.url(), " \t", Mode::Ok, "", "serial-uji", two, 0, kPesanTokenKosong, 0},
        {"nothing to send", srv.url(), "k", Mode::Ok, "", "serial-uji", {}, 0, "", 0},
        {"no device id", srv.url(), "k", Mode::Ok, "", "", two, 0, "serial mesin belum terbaca", 0},
        {"accepted", srv.url(), "k", Mode::Ok, "", "serial-uji", two, 2, "", 1},
        {"trailing slash", srv.url() + "/", "k", Mode::Ok, "", "serial-uji", two, 2, "", 1},
        {"trailing slashes", srv.url() + "//", "k", Mode::Ok, "", "serial-uji", two, 2, "", 1},
        {"refused with text", srv.url(), "k", Mode::Unauthorized, "API key tidak dikenal", "serial-uji", two, 0,
         "API key tidak dikenal", 1},
        {"refused without text", srv.url(), "k", Mode::Unauthorized, "", "serial-uji", two, 0,
         "server menolak (kode 401)", 1},
        {"html error page", srv.url(), "k", Mode::ServerErrorHtml, "", "serial-uji", two, 0,
         "balasan server tidak bisa dibaca (kode 500)", 1},
        {"html with 200", srv.url(), "k", Mode::OkHtml, "", "serial-uji", two, 0,
         "balasan server tidak bisa dibaca (kode 200)", 1},
        {"server hangs", srv.url(), "k", Mode::Hang, "", "serial-uji", two, 0, "gagal menghubungi server: *", 1},
        {"nobody listening", "http://127.0.0.1:1", "k", Mode::Ok, "", "serial-uji", two, 0,
         "gagal menghubungi server: *", 0},
    };
    for (const auto& c : cases) {
        srv.setMode(c.mode, c.pesan);
        setSerialSinkron(c.serial);
        const size_t before = srv.requests().size();
        auto r = KirimKeServer(*store, c.url, c.key, c.trx, {});
        srv.release();
        setSerialSinkron("serial-uji");
        if (c.wantErr.empty()) {
            ASSERT_TRUE(r) << c.what << ": " << r.error().msg;
            EXPECT_EQ(r->first, c.wantSent) << c.what;
        } else {
            ASSERT_FALSE(r) << c.what;
            if (c.wantErr.back() == '*')
                EXPECT_TRUE(r.error().msg.starts_with(c.wantErr.substr(0, c.wantErr.size() - 1))) << c.what << ": " << r.error().msg;
            else
                EXPECT_EQ(r.error().msg, c.wantErr) << c.what;
        }
        auto reqs = srv.requests();
        ASSERT_EQ(reqs.size() - before, c.wantRequests) << c.what;
        if (c.wantRequests) {
            const auto& q = reqs.back();
            EXPECT_EQ(q.method, "POST") << c.what;
            EXPECT_EQ(q.path, "/api/v1/sync/transaksi") << c.what;
            EXPECT_EQ(q.apiKey, c.key) << c.what;
            EXPECT_EQ(q.contentType, "application/json") << c.what;
            ASSERT_TRUE(q.body.is_object()) << c.what;
            EXPECT_EQ(q.body["serial"], "serial-uji");
            EXPECT_TRUE(q.body["stok"].is_null()) << "sales only";
            ASSERT_EQ(q.body["transaksi"].size(), 2u);
            EXPECT_EQ(q.body["transaksi"][0], toJSON(two[0])) << "exactly the queued record";
            EXPECT_EQ(q.idempotencyKey, saleNo(1) + "," + saleNo(2)) << "the ids of the batch's sales";
        }
    }
    // The hanging case ended on the client's time limit, not on the server's answer.
    srv.setMode(Mode::Hang);
    auto r = KirimKeServer(*store, srv.url(), "k", two, {});
    srv.release();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().msg,
              "gagal menghubungi server: server tidak menjawab dalam 1,5 detik; periksa sambungan internet, atau coba "
              "lagi nanti");
}

TEST_F(SyncTest, ManualSyncNeedsAddressAndKey) {
    test::FakeSyncServer srv;
    queue(1, 3);
    struct Case {
        std::string url, key, want;
    } cases[] = {
        {"", "kunci", "Server URL belum diisi. Set di Pengaturan → Server."},
        {srv.url(), "", "API key sinkron belum diisi. Isi sync_token di Pengaturan → Server."},
    };
    for (const auto& c : cases) {
        useServer(c.url, c.key);
        flushSinkron(app->storeSource());  // the periodic pass does nothing
        auto [st, msg] = SinkronkanSekarang(app->storeSource());
        EXPECT_EQ(msg, c.want);
        EXPECT_EQ(toJSON(st), toJSON(StatusSinkron{})) << "an empty status";
    }
    EXPECT_TRUE(srv.requests().empty());
    EXPECT_EQ(count("terkirim IS NULL AND percobaan = 0"), 3);
}

TEST_F(SyncTest, ManualSyncSendsEveryBatchAndSaysWhatIsLeft) {
    test::FakeSyncServer srv;
    useServer(srv.url() + "/");
    queue(1, 250);

    struct Step {
        std::string want;
        int64_t antrean, terkirim;
    } steps[] = {
        {"200 transaksi terkirim, 50 masih menunggu.", 50, 200},
        {"50 transaksi berhasil dikirim ke server.", 0, 250},
        {"Tidak ada transaksi baru untuk dikirim.", 0, 250},
    };
    for (const auto& s : steps) {
        auto [st, msg] = SinkronkanSekarang(app->storeSource());
        EXPECT_EQ(msg, s.want);
        EXPECT_EQ(st.Antrean, s.antrean);
        EXPECT_EQ(st.Terkirim, s.terkirim);
        EXPECT_EQ(st.ServerURL, srv.url() + "/");
        EXPECT_EQ(st.ServerBawaan, kServerBawaan);
        EXPECT_TRUE(st.Terdaftar);
        EXPECT_EQ(st.Serial, "serial-uji");
        EXPECT_NE(st.TerakhirKirim, "1970-01-01 00:00:00");
    }
    // Oldest first, each sale exactly once, in batches of at most 200.
    std::vector<std::string> want;
    for (int i = 1; i <= 250; ++i) want.push_back(saleNo(i));
    EXPECT_EQ(srv.acceptedNos(), want);
    EXPECT_EQ(salesRequests(srv), 2u);
    for (const auto& q : srv.requests()) EXPECT_EQ(q.path, "/api/v1/sync/transaksi");
    // Every manual synchronisation also sent the stock snapshot (active products only).
    EXPECT_EQ(stockRequests(srv), 3u);
    auto reqs = srv.requests();
    auto stock = std::find_if(reqs.begin(), reqs.end(), [](const auto& r) { return r.body["stok"].is_array(); });
    ASSERT_NE(stock, reqs.end());
    EXPECT_TRUE(stock->body["transaksi"].is_null());
    auto active = store->DB().queryRow("SELECT COUNT(*) FROM produk WHERE aktif = 1");
    ASSERT_TRUE(active && *active);
    EXPECT_EQ(stock->body["stok"].size(), static_cast<size_t>((*active)->i64(0)));
}

TEST_F(SyncTest, FailedBatchesStayPendingWithTheReason) {
    test::FakeSyncServer srv;
    useServer(srv.url());
    queue(1, 4);
    struct Case {
        Mode mode;
        std::string pesan;
        std::string wantMsg;  // prefix when it ends with "*"
    } cases[] = {
        {Mode::Unauthorized, "API key salah", "Gagal: API key salah"},
        {Mode::ServerErrorHtml, "", "Gagal: balasan server tidak bisa dibaca (kode 500)"},
        {Mode::Hang, "", "Gagal: gagal menghubungi server: *"},
    };
    int attempt = 0;
    for (const auto& c : cases) {
        srv.setMode(c.mode, c.pesan);
        auto [st, msg] = SinkronkanSekarang(app->storeSource());
        srv.release();
        ++attempt;
        const std::string reason = msg.substr(std::string("Gagal: ").size());
        if (c.wantMsg.back() == '*')
            EXPECT_TRUE(msg.starts_with(c.wantMsg.substr(0, c.wantMsg.size() - 1))) << msg;
        else
            EXPECT_EQ(msg, c.wantMsg);
        EXPECT_EQ(count("terkirim IS NULL"), 4);
        EXPECT_EQ(count(fmt::format("percobaan = {}", attempt)), 4) << "every row of the batch counts the failure";
        auto pesan = store->DB().query("SELECT DISTINCT pesan FROM sync_outbox");
        ASSERT_TRUE(pesan);
        ASSERT_EQ(pesan->size(), 1u);
        EXPECT_EQ((*pesan)[0].str(0), reason);
        EXPECT_EQ(st.Gagal, 4);
        EXPECT_EQ(st.Antrean, 4);
        EXPECT_EQ(st.TerakhirError, reason);
    }
    EXPECT_TRUE(srv.acceptedNos().empty());

    // Back to normal: the same rows go out and the failure texts are cleared.
    srv.setMode(Mode::Ok);
    auto [st, msg] = SinkronkanSekarang(app->storeSource());
    EXPECT_EQ(msg, "4 transaksi berhasil dikirim ke server.");
    EXPECT_EQ(st.Gagal, 0);
    EXPECT_EQ(st.TerakhirError, "");
    EXPECT_EQ(count("pesan <> ''"), 0);
}

TEST_F(SyncTest, DuplicatesAreReportedAndMarkedSent) {
    test::FakeSyncServer srv;
    useServer(srv.url());
    queue(1, 10);
    srv.setMode(Mode::Ok, "", 3);
    auto [sent, msg] = FlushOutbox(*store, srv.url(), "kunci-rahasia");
    EXPECT_EQ(sent, 10);
    EXPECT_EQ(msg, "10 transaksi terkirim (3 sudah ada di server)");
    EXPECT_EQ(count("terkirim IS NOT NULL"), 10);

    // The manual synchronisation does not show a message that came with a positive count.
    queue(11, 12);
    auto [st, manual] = SinkronkanSekarang(app->storeSource());
    EXPECT_EQ(manual, "2 transaksi berhasil dikirim ke server.");
    EXPECT_EQ(st.Terkirim, 12);
}

TEST_F(SyncTest, UnreadableRowsAreDroppedAndTheRestSent) {
    test::FakeSyncServer srv;
    useServer(srv.url());
    queue(1, 1);
    for (const char* bad : {R"([1,2])", R"({"no": 5})", R"("teks")", R"({"items": {"kode": "x"}})"})
        ASSERT_TRUE(store->DB().exec("INSERT INTO sync_outbox (trx_id, no, payload, dibuat) VALUES ('X', 'X', ?, NOW())",
                                     {std::string(bad)}));
    queue(2, 2);
    auto [sent, msg] = FlushOutbox(*store, srv.url(), "kunci-rahasia");
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(msg, "");
    EXPECT_EQ(srv.acceptedNos(), (std::vector<std::string>{saleNo(1), saleNo(2)}));
    EXPECT_EQ(count("trx_id = 'X'"), 0);
    EXPECT_EQ(count("terkirim IS NULL"), 0);

    // Only unreadable rows: nothing to send, no request.
    ASSERT_TRUE(store->DB().exec("INSERT INTO sync_outbox (trx_id, no, payload, dibuat) VALUES ('X', 'X', '[]', NOW())"));
    const size_t before = srv.requests().size();
    auto [sent2, msg2] = FlushOutbox(*store, srv.url(), "kunci-rahasia");
    EXPECT_EQ(sent2, 0);
    EXPECT_EQ(msg2, "");
    EXPECT_EQ(srv.requests().size(), before);
}

TEST_F(SyncTest, SaleWhileServerIsDownIsSentOnceItReturns) {
    int port = 0;
    {
        test::FakeSyncServer probe;
        port = probe.port();
    }  // nothing listens on that port now
    useServer(fmt::format("http://127.0.0.1:{}", port));
    Transaction t;
    t.Kasir = "Dina";
    t.Shift = "Pagi";
    t.Metode = "TUNAI";
    t.CaraBayar = "TUNAI";
    t.Items = {CartItem{"001234", "Barang A", 10000, 2, "Pcs", 0, 20000}};
    t.Subtotal = 20000;
    t.TotalAkhir = 20000;
    t.PoinMasuk = 2;
    t.Bayar = 50000;
    ASSERT_TRUE(store->DB().exec("UPDATE produk SET harga_jual = 10000 WHERE kode = '001234'"));
    ASSERT_TRUE(store->DB().exec("UPDATE settings SET v = '0' WHERE k = 'ppn_rate'"));
    auto paid = PayAndPrint(*store, t);
    ASSERT_TRUE(paid) << paid.error().msg;
    ASSERT_FALSE(t.No.empty());

    flushSinkron(app->storeSource());
    EXPECT_EQ(count("terkirim IS NULL AND percobaan = 1 AND pesan LIKE 'gagal menghubungi server: %'"), 1);

    test::FakeSyncServer srv(port);
    ASSERT_EQ(srv.port(), port);
    flushSinkron(app->storeSource());
    flushSinkron(app->storeSource());
    EXPECT_EQ(srv.acceptedNos(), std::vector<std::string>{t.No});
    EXPECT_EQ(count("terkirim IS NOT NULL"), 1);
    auto sent = srv.requests().back().body["transaksi"][0];
    EXPECT_EQ(sent["total"], 20000);
    EXPECT_EQ(sent["dibayar"], 50000);
    EXPECT_EQ(stockRequests(srv), 0u) << "the periodic pass never sends stock";
}

TEST_F(SyncTest, BackgroundTaskStartsWithStartupAndSendsEachSaleOnce) {
    test::FakeSyncServer srv;
    useServer(srv.url());
    queue(1, 3);
    SyncTimings t = syncTimings();
    t.tundaAwal = std::chrono::milliseconds(0);
    t.interval = std::chrono::milliseconds(20);
    setSyncTimings(t);
    setSerialSinkron("");
    app->onStartup([](App& a) { MulaiSinkronisasi(a.storeSource()); });
    app->startup(nullptr);
    EXPECT_TRUE(sinkronisasiBerjalan());
    EXPECT_EQ(serialSinkron(), bacaSerialMesin()) << "the device identifier is captured at start";
    ASSERT_FALSE(serialSinkron().empty());

    // Wait for the passes to send the queue, while manual synchronisations run beside them.
    for (int i = 0; i < 2000 && count("terkirim IS NULL") > 0; ++i) {
        (void)SinkronkanSekarang(app->storeSource());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    queue(4, 5);
    for (int i = 0; i < 2000 && count("terkirim IS NULL") > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    hentikanSinkronisasi();
    ASSERT_EQ(count("terkirim IS NULL"), 0);
    auto got = srv.acceptedNos();
    EXPECT_EQ(got, (std::vector<std::string>{saleNo(1), saleNo(2), saleNo(3), saleNo(4), saleNo(5)}))
        << "never sent twice: passes and manual synchronisations do not overlap";
}

TEST(SyncStart, NoStoreAtStartMeansNoBackgroundTask) {
    test::AppOn on(test::AppOn::Unreachable);
    App& app = *on.app;
    ASSERT_FALSE(app.db());
    app.onStartup([](App& a) { MulaiSinkronisasi(a.storeSource()); });
    app.startup(nullptr);
    EXPECT_FALSE(sinkronisasiBerjalan());
    EXPECT_FALSE(serialSinkron().empty()) << "the device identifier is still captured";
    auto [st, msg] = SinkronkanSekarang(app.storeSource());
    EXPECT_EQ(msg, "Database tidak bisa dibuka.");
    auto status = GetStatusSinkron(app.storeSource());
    EXPECT_EQ(toJSON(status), toJSON(StatusSinkron{.Serial = serialSinkron()}));
}

// Only http and https reach the network: a local file, gopher, dict or ftp address is refused when
// it is saved and when it is tested, and one already stored is never opened by a sync.
TEST_F(SyncTest, AddressesOtherThanHttpAreRefused) {
    test::TempDir dir;
    const std::string secret = (dir.path() / "rahasia.txt").string();
    {
        std::ofstream f(secret);
        f << "ISI-RAHASIA";
    }
    test::FakeSyncServer srv;
    useServer(srv.url(), "kunci-awal");
    queue(1, 1);
    const std::string wrongScheme = "alamat server sinkron harus diawali http:// atau https://";
    const std::string control = "alamat server sinkron tidak boleh berisi karakter kontrol";
    const std::string userInfo = "alamat server sinkron tidak boleh memuat nama pengguna atau kata sandi";
    const std::string blocked =
        "alamat server sinkron tidak boleh alamat link-local atau metadata cloud (169.254.x.x, fe80::)";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"file://" + secret + "#", wrongScheme},
        {"FILE://" + secret + "#", wrongScheme},
        {"file:///etc/shadow#", wrongScheme},
        {"gopher://127.0.0.1:" + std::to_string(srv.port()) + "/_GET", wrongScheme},
        {"dict://127.0.0.1:11211/stat", wrongScheme},
        {"ftp://127.0.0.1/berkas", wrongScheme},
        {"127.0.0.1:" + std::to_string(srv.port()), wrongScheme},
        {"javascript:alert(1)", wrongScheme},
        {"http://", "alamat server sinkron tidak punya nama host"},
        {"https:///api", "alamat server sinkron tidak punya nama host"},
        // Control characters (a second header line, a NUL), as they are or percent-encoded.
        {srv.url() + "/api\r\nX-Lain: 1", control},
        {srv.url() + "/\n", control},
        {srv.url() + "/a\tb", control},
        {srv.url() + "/%00", control},
        {srv.url() + "/a%0D%0AX-Lain:%201", control},
        {srv.url() + "/%7f", control},
        // Credentials in the address, and an address that only begins like this machine.
        {"http://pengguna:sandi@sync.tokoku.id", userInfo},
        {"http://127.0.0.1:" + std::to_string(srv.port()) + "@evil.example", userInfo},
        // Link-local and cloud metadata addresses, in every form the client reads as one.
        {"http://169.254.169.254/latest/meta-data/", blocked},
        {"http://169.254.1.1:" + std::to_string(srv.port()), blocked},
        {"http://2852039166/", blocked},
        {"http://0xa9fea9fe/", blocked},
        {"http://0251.0376.0251.0376/", blocked},
        {"http://169.254.43518/", blocked},
        {"http://100.100.100.200/", blocked},
        {"http://[fe80::1]:8080/", blocked},
        {"http://[FE80::1%25eth0]/", blocked},
        {"http://[febf::1]/", blocked},
        {"http://[::ffff:169.254.169.254]/", blocked},
        {"http://[fd00:ec2::254]/", blocked},
    };
    for (const auto& [url, want] : cases) {
        SCOPED_TRACE(url);
        auto saved = SetServerSync(*store, url, "kunci-lain");
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().msg, want);
        EXPECT_EQ(store->Setting("sync_server_url"), srv.url()) << "the stored address stays";
        EXPECT_EQ(store->Setting("sync_token"), "kunci-awal");
        auto tested = CekKoneksiServer(*store, url, "kunci-lain");
        ASSERT_FALSE(tested);
        EXPECT_EQ(tested.error().msg, want);

        // An address stored some other way (an older version, the settings table) is not used.
        ASSERT_TRUE(store->SetSetting("sync_server_url", url));
        auto [st, msg] = SinkronkanSekarang(app->storeSource());
        EXPECT_EQ(msg, "Gagal: " + want);
        EXPECT_EQ(msg.find("ISI-RAHASIA"), std::string::npos);
        ASSERT_TRUE(store->SetSetting("sync_server_url", srv.url()));
    }
    EXPECT_TRUE(srv.requests().empty());
    EXPECT_EQ(count("terkirim IS NULL"), 1);
    ASSERT_TRUE(SetServerSync(*store, "", "kunci-awal")) << "an empty address turns sending off";
}

// (Linux only: a Windows program under Wine has no mount namespace of its own, and Wine resolves
// names through the Linux machine's files.)
#ifndef _WIN32
// A name is checked once it is resolved, at the moment of connecting: names that lead to a
// link-local or metadata address are refused, a name that leads to this machine is not. The names
// come from a hosts file of this test's own, bound over /etc/hosts in a mount namespace of a child
// process. The child starts this test program afresh (the lookups below run in it): a forked copy
// of a process with threads may inherit a lock some other thread held and wait on it for ever.
TEST_F(SyncTest, DISABLED_LookupsThroughTheHostsFileOfTheTest) {
    const char* port = std::getenv("KEL_UJI_PORT_SINKRON");
    const char* outPath = std::getenv("KEL_UJI_HASIL_SINKRON");
    ASSERT_TRUE(port && outPath) << "run by NamesLeadingToLinkLocalAddressesAreRefusedOnConnecting";
    const std::vector<std::string> urls = {fmt::format("http://sinkron.uji:{}", port), "http://metadata.uji/",
                                           fmt::format("http://linklokal.uji:{}", port),
                                           fmt::format("http://ganda.uji:{}", port)};
    std::string out;
    for (const auto& u : urls) {
        auto ping = CekKoneksiServer(*store, u, "k");
        auto send = KirimKeServer(*store, u, "k", {sale(saleNo(1))}, {});
        out += (ping ? *ping : ping.error().msg) + "\t" + (send ? "terkirim" : send.error().msg) + "\n";
    }
    std::ofstream(outPath) << out;
}

TEST_F(SyncTest, NamesLeadingToLinkLocalAddressesAreRefusedOnConnecting) {
    test::FakeSyncServer srv;
    test::TempDir dir;
    const fs::path hosts = dir.path() / "hosts", result = dir.path() / "hasil";
    {
        std::ofstream f(hosts);
        f << "127.0.0.1 localhost\n127.0.0.1 sinkron.uji\n169.254.169.254 metadata.uji\nfe80::1 linklokal.uji\n"
             "127.0.0.1 ganda.uji\n169.254.10.10 ganda.uji\n";
    }
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string port = std::to_string(srv.port());
    const std::string filter = "--gtest_filter=SyncTest.DISABLED_LookupsThroughTheHostsFileOfTheTest";
    ::setenv("KEL_UJI_PORT_SINKRON", port.c_str(), 1);
    ::setenv("KEL_UJI_HASIL_SINKRON", result.c_str(), 1);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Only system calls between fork and exec.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(hosts.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0)
            ::_exit(77);
        ::execl(self.c_str(), self.c_str(), filter.c_str(), "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::unsetenv("KEL_UJI_PORT_SINKRON");
    ::unsetenv("KEL_UJI_HASIL_SINKRON");
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace for a hosts file of the test's own";
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the lookups in the child failed";
    std::ifstream in(result);
    const std::string got{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string blocked =
        "alamat server sinkron tidak boleh alamat link-local atau metadata cloud (169.254.x.x, fe80::)";
    const std::string hidup =
        "Server hidup (2025-01-15 10:00:00). Peringatan: alamat http:// tidak terenkripsi, API key terkirim terbuka di "
        "jaringan. Pakai https://.\tterkirim\n";
    const std::string refused = "gagal menghubungi server: " + blocked;
    const std::string want = hidup + refused + "\t" + refused + "\n" + refused + "\t" + refused + "\n" + hidup;
    EXPECT_EQ(got, want);
    EXPECT_EQ(srv.acceptedNos(), (std::vector<std::string>{saleNo(1), saleNo(1)})) << "only the names leading here";
}
#endif

// The key travels in a header: over plain http to another machine anyone on the way can read it.
TEST(SyncAddress, PlainHttpBeyondThisMachineIsWarnedAbout) {
    const std::string warning =
        "Peringatan: alamat http:// tidak terenkripsi, API key terkirim terbuka di jaringan. Pakai https://.";
    const std::vector<std::pair<std::string, bool>> cases = {
        {"http://sync.tokoku.id", true},
        {"HTTP://192.168.1.20:8080/", true},
        {"http://127.0.0.1.evil.example", true},  // a name that only begins like loopback
        {"http://localhost.evil.example:9000", true},
        {"http://127.0.0.1@sync.tokoku.id", true},
        {"https://sync.tokoku.id", false},
        {"http://127.0.0.1:9000", false},
        {"http://localhost:9000/api", false},
        {"http://[::1]:9000", false},
    };
    for (const auto& [url, warned] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(peringatanAlamat(url), warned ? warning : "");
    }
}

// A failed connection is told in words that say what to check, never in the HTTP client's English.
TEST(SyncAddress, FailedConnectionsSayWhatToCheck) {
    int closed = 0;
    {
        test::FakeSyncServer gone;
        closed = gone.port();
    }
    const std::string prefix = "gagal menghubungi server: ";
    const std::vector<std::pair<std::string, std::string>> cases = {
        // Nothing listens on the port any more.
        {fmt::format("http://127.0.0.1:{}", closed),
         "server 127.0.0.1 menolak sambungan atau tidak menyala; periksa alamat dan port server, dan apakah layanan "
         "sinkron di sana berjalan"},
        // The database server listens there: it answers, but not in HTTP.
        {fmt::format("http://127.0.0.1:{}", test::dbPort()),
         "yang menjawab di alamat itu bukan server sinkron (jawabannya bukan HTTP); periksa alamat dan port"},
    };
    auto store = test::openFreshStore("sync-pesan");
    ASSERT_TRUE(store);
    for (const auto& [url, want] : cases) {
        SCOPED_TRACE(url);
        auto r = CekKoneksiServer(*store, url, "k");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().msg, prefix + want);
    }
}

TEST_F(SyncTest, BridgeOperations) {
    test::FakeSyncServer srv;
    const auto& ops = operations();
    auto set = ops.call(*app, "SetServerSync", json::array({srv.url(), "kunci-bridge"}));
    ASSERT_EQ(set.status, 200) << set.body.dump();
    EXPECT_EQ(store->Setting("sync_server_url"), srv.url());
    EXPECT_EQ(store->Setting("sync_token"), "kunci-bridge");

    queue(1, 2);
    auto status = ops.call(*app, "GetStatusSinkron", json::array());
    ASSERT_EQ(status.status, 200);
    const json& s = status.body["result"];
    std::vector<std::string> keys;
    for (auto it = s.begin(); it != s.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"serverUrl", "serverBawaan", "terdaftar", "antrean", "terkirim", "gagal",
                                              "terakhirKirim", "terakhirError", "serial"}));
    EXPECT_EQ(s["antrean"], 2);
    EXPECT_EQ(s["terakhirKirim"], "1970-01-01 00:00:00");

    struct Ping {
        std::string url;
        Mode mode;
        std::string want;  // "ok:" + text or "err:" + message (prefix when ending with "*")
    } pings[] = {
        {srv.url() + "//", Mode::Ok, "ok:Server hidup (2025-01-15 10:00:00)"},
        {" ", Mode::Ok, "err:server URL belum diisi"},
        {srv.url(), Mode::Unauthorized, "err:server menolak API key (kode 401); periksa token sinkron"},
        {srv.url(), Mode::OkHtml, "err:balasan server tidak bisa dibaca"},
        {srv.url(), Mode::Hang, "err:gagal menghubungi server: *"},
    };
    for (const auto& p : pings) {
        srv.setMode(p.mode);
        auto r = ops.call(*app, "TestKoneksiServer", json::array({p.url, "kunci-uji"}));
        srv.release();
        std::string got = r.body.contains("result") ? "ok:" + r.body["result"].get<std::string>()
                                                    : "err:" + r.body["error"].get<std::string>();
        if (p.want.back() == '*')
            EXPECT_TRUE(got.starts_with(p.want.substr(0, p.want.size() - 1))) << got;
        else
            EXPECT_EQ(got, p.want);
    }
    auto pingReqs = srv.requests();
    ASSERT_FALSE(pingReqs.empty());
    EXPECT_EQ(pingReqs[0].method, "GET");
    EXPECT_EQ(pingReqs[0].path, "/api/v1/ping");
    EXPECT_EQ(pingReqs[0].apiKey, "kunci-uji") << "the given key, not the stored one";

    srv.setMode(Mode::Ok);
    auto now = ops.call(*app, "SinkronkanSekarang", json::array());
    ASSERT_EQ(now.status, 200);
    ASSERT_TRUE(now.body["result"].is_array());
    ASSERT_EQ(now.body["result"].size(), 2u);
    EXPECT_EQ(now.body["result"][0]["antrean"], 0);
    EXPECT_EQ(now.body["result"][1], "2 transaksi berhasil dikirim ke server.");
}

TEST(SyncDevice, IdentifierIsAKeyedHashOfTheMachineId) {
    const std::string a = deviceIdFromMachineId("0123456789abcdef0123456789abcdef\n");
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(a, deviceIdFromMachineId("0123456789abcdef0123456789abcdef"));
    EXPECT_NE(a, deviceIdFromMachineId("0123456789abcdef0123456789abcdee"));
    EXPECT_EQ(a.find("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(deviceIdFromMachineId("  \n"), "");

    std::ifstream in("/etc/machine-id");
    std::string raw;
    std::getline(in, raw);
    if (!raw.empty()) {
        EXPECT_EQ(bacaSerialMesin(), deviceIdFromMachineId(raw));
        EXPECT_EQ(bacaSerialMesin().find(raw), std::string::npos);
    }
}

}  // namespace
}  // namespace kel
