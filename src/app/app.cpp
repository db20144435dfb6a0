/*
 * Holds the program's configuration, its open store and any startup error behind the shared mutex
 * `mu`. The constructor loads the config and opens a store; afterwards every operation reaches the
 * database through `db()`, which returns the current store or the recorded error. A reconnect
 * opens the new store outside the lock and then swaps it in. The replaced store moves to `retired`
 * and is closed only in `shutdown()`, so a `StorePtr` already handed out stays usable. A separate
 * gate (`izinOperasi` with `Izin`) lets ordinary operations run side by side, or lets one
 * exclusive operation run alone once the others have finished.
 */
#include "app/app.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include <fmt/format.h>

#include "app/version.hpp"
#include "common/clock.hpp"
#include "common/format.hpp"
#include "common/text.hpp"
#include "print/printer.hpp"
#include "store/penjualan.hpp"

namespace kel {

// Hours 14–21 give Siang and 6–13 give Pagi; anything else, such as 22, 5 or an out-of-range hour,
// gives Malam.
std::string shiftForHour(int h) {
    if (h >= 14 && h <= 21) return "Siang";
    if (h >= 6 && h <= 13) return "Pagi";
    return "Malam";
}

namespace {

// The highest sale number issued on this PC, kept in the data folder; one object per file for the
// whole process, shared by every store opened on it.
std::shared_ptr<NomorTerakhir> nomorPenjualanPC() {
    // Both statics live for the whole process. The path is rebuilt on every call, so a different
    // data folder gets its own counter while the same folder always gets the same shared object.
    static std::mutex mu;
    static std::map<std::string, std::shared_ptr<NomorTerakhir>> byPath;
    const std::string path = (std::filesystem::path(dataDir()) / "nomor-penjualan").string();
    std::lock_guard lk(mu);
    auto& n = byPath[path];
    if (!n) n = std::make_shared<NomorTerakhir>(path);
    return n;
}

// A store just opened keeps its sale numbers above every number this PC has issued, and the
// numbers in its database count as issued.
void pasangNomorPenjualan(Store& s) {
    auto n = nomorPenjualanPC();
    // When the database holds no sale number, the shared counter is left as it is; the result of
    // `naikkan` is ignored.
    if (auto last = nomorUrutPenjualanTerakhir(s)) (void)n->naikkan(*last);
    s.setNomorPenjualan(std::move(n));
}

// Every store the App opens goes through here, so no store runs without the PC-wide sale counter
// attached.
Result<StorePtr> bukaStore(const Config& cfg) {
    KTRY_SET(StorePtr s, OpenStore(cfg));
    pasangNomorPenjualan(*s);
    return s;
}

}  // namespace

// On a config or database failure the error is kept in `err` and printed, and `store` stays empty,
// so `db()` later returns that same error. `cfg` is assigned even when loading failed.
App::App() {
    auto [loaded, loadErr] = LoadConfig();
    cfg = loaded;
    if (loadErr) {
        err = loadErr;
        std::printf("[FATAL] config: %s\n", loadErr->msg.c_str());
        std::fflush(stdout);
        return;
    }
    auto s = bukaStore(cfg);
    if (!s) {
        err = s.error();
        std::printf("[FATAL] database: %s\n", s.error().msg.c_str());
        std::fflush(stdout);
        return;
    }
    store = *s;
}

App::~App() { shutdown(); }

void App::onStartup(std::function<void(App&)> task) { startupTasks_.push_back(std::move(task)); }
void App::onShutdown(std::function<void(App&)> task) { shutdownTasks_.push_back(std::move(task)); }

void App::startup(WindowContext* ctx) {
    ctx_ = ctx;
    perbaruiJudul();
    for (auto& t : startupTasks_) t(*this);
}

// `std::exchange` empties the task list, so the destructor's second call does not run the shutdown
// tasks again. Each store, including every retired one, is closed here.
void App::shutdown() {
    // The background work stops before the stores it reads from close under it.
    for (auto& t : std::exchange(shutdownTasks_, {})) t(*this);
    std::unique_lock lk(mu);
    if (store) store->Close();
    for (auto& s : retired) s->Close();
    retired.clear();
}

// Checks in order: the live store, then the recorded failure, then a generic closed-connection
// error.
Result<StorePtr> App::db() {
    std::shared_lock lk(mu);
    if (store) return store;
    if (err) return fail(*err);
    return fail("sql: connection is already closed");
}

Config App::cfgSnapshot() {
    std::shared_lock lk(mu);
    return cfg;
}

size_t App::retiredCount() {
    std::shared_lock lk(mu);
    return retired.size();
}

std::optional<Error> App::lastError() {
    std::shared_lock lk(mu);
    return err;
}

// A config that fails to load records the error but leaves the current store running.
bool App::ReconnectDatabase() {
    auto [next, loadErr] = LoadConfig();
    if (loadErr) {
        std::unique_lock lk(mu);
        err = loadErr;
        return false;
    }
    StorePtr current;
    bool same = false;
    {
        std::shared_lock lk(mu);
        current = store;
        same = cfg.DB == next.DB;
    }
    // An unchanged DB section with a live connection needs no new store.
    if (current && same && current->Ping()) return true;

    // The connect happens without holding `mu`, so readers calling `db()` are not blocked while it
    // runs.
    auto opened = bukaStore(next);
    std::unique_lock lk(mu);
    if (opened) {
        if (store) retired.push_back(store);
        store = *opened;
        cfg = next;
        err.reset();
        return true;
    }
    // While a working store exists, a failed open keeps both it and the old config, and leaves
    // `err` untouched.
    if (!store) {
        cfg = next;
        err = opened.error();
    }
    return false;
}

// Unlike `ReconnectDatabase`, this always opens a fresh store from the current config, without a
// ping check.
Result<void> App::bukaUlangDatabase() {
    KTRY_SET(StorePtr opened, bukaStore(cfgSnapshot()));
    std::unique_lock lk(mu);
    if (store) retired.push_back(store);
    store = opened;
    err.reset();
    return {};
}

// Works on a copy taken under `serverMu_`; the platform and data folder are filled in on each
// call.
KeadaanServer App::GetKeadaanServer() {
    std::lock_guard lk(serverMu_);
    KeadaanServer k = server_;
#ifdef _WIN32
    k.Platform = "windows";
#else
    k.Platform = "linux";
#endif
    k.FolderData = dataDir();
    return k;
}

void App::setServerLokal(const std::string& logPath) {
    std::lock_guard lk(serverMu_);
    server_.Lokal = true;
    server_.Log = logPath;
}

void App::catatPemberitahuan(const std::string& teks) {
    std::lock_guard lk(serverMu_);
    server_.Pemberitahuan = teks;
    server_.Waktu = fmtDateTime(clock::now());
}

// An `Izin` without an `app_` holds nothing. An exclusive permit clears the flag, and a shared one
// lowers the running count. `notify_all` wakes an exclusive request that is waiting for the count
// to reach 0.
App::Izin::~Izin() {
    if (!app_) return;
    {
        std::lock_guard lk(app_->gateMu_);
        if (sendiri_) app_->sendiri_ = false;
        else --app_->berjalan_;
    }
    app_->gateCv_.notify_all();
}

// Any request fails while an exclusive permit is held or pending. For an exclusive request,
// setting `sendiri_` first stops new operations from starting, then it waits up to one minute. For
// example, two operations that finish within 40 s let it through; if they run longer, the flag is
// cleared and waiters are notified.
Result<App::Izin> App::izinOperasi(bool sendiri) {
    constexpr auto kTunggu = std::chrono::minutes(1);
    std::unique_lock lk(gateMu_);
    if (sendiri_) return fail("database sedang dipulihkan dari backup; tunggu sampai selesai lalu coba lagi");
    if (!sendiri) {
        ++berjalan_;
        return Izin(this, false);
    }
    sendiri_ = true;  // from now on no operation starts
    if (!gateCv_.wait_for(lk, kTunggu, [this] { return berjalan_ == 0; })) {
        sendiri_ = false;
        lk.unlock();
        gateCv_.notify_all();
        return fail("masih ada transaksi yang berjalan; coba lagi sebentar lagi");
    }
    return Izin(this, true);
}

// Without a database, only the default cashier name and the version are filled in.
SessionInfo App::GetSession() {
    SessionInfo s;
    s.Kasir = defaultKasirName();
    s.Versi = versi();
    auto st = db();
    if (!st) return s;
    Store& store = **st;
    if (auto v = store.Setting("nama_toko"); !v.empty()) s.NamaToko = v;
    if (auto v = store.Setting("kasir"); !v.empty()) s.Kasir = v;
    s.LogoToko = store.Setting("logo_toko");
    s.PPNRate = store.SettingFloat("ppn_rate", 0.11);
    s.Shift = shiftForHour(localTm(clock::now()).tm_hour);
    return s;
}

std::string App::GetVersi() { return versi(); }

void App::perbaruiJudul() {
    if (!ctx_) return;
    std::string nama;
    if (auto st = db()) nama = (*st)->Setting("nama_toko");
    if (nama.empty()) nama = "KELANTRA";
    ctx_->setTitle("Kelantra v" + versi() + " \u2014 " + nama);
}

namespace {

// Settings that are secrets (the sync server's key) never travel to the page: it learns only
// whether one is set, shown as the mask, and the mask sent back means "keep the stored value".
constexpr const char* kSecretMask = "••••••";
// `SetSetting` compares values against this key name and `GetSetting` reads it, to decide what the
// page may see.
constexpr const char* kSyncToken = "sync_token";

// The keys the settings operations treat apart, as the settings table tells them apart.
const std::vector<std::string> kKunciKhusus = {kSyncToken, "printer_sambungan"};
// The values compared with the answer of `settingKeyAmong`; Rahasia (1) and SambunganPrinter (2)
// follow the order of `kKunciKhusus`.
enum Khusus : size_t { Biasa = 0, Rahasia = 1, SambunganPrinter = 2 };

}  // namespace

// For the secret key the answer is only the mask or empty, never the stored value.
std::string App::GetSetting(const std::string& key) {
    auto st = db();
    if (!st) return {};
    auto khusus = (*st)->settingKeyAmong(key, kKunciKhusus);
    if (!khusus) return {};  // unknown whether it is a secret: answer nothing
    if (*khusus == Rahasia) return (*st)->Setting(kSyncToken).empty() ? "" : kSecretMask;
    return (*st)->Setting(key);
}

// The secret mask sent back is a no-op. A printer connection is checked before it is stored.
// Renaming the shop retitles the window.
Result<void> App::SetSetting(const std::string& key, const std::string& value) {
    KTRY_SET(auto st, db());
    KTRY_SET(const size_t khusus, st->settingKeyAmong(key, kKunciKhusus));
    if (khusus == Rahasia && value == kSecretMask) return {};
    if (khusus == SambunganPrinter) KTRY(periksaSambunganDisimpan(value));
    KTRY(st->SetSetting(key, value));
    if (key == "nama_toko") perbaruiJudul();
    return {};
}

Result<void> App::SetPPNRate(double rate) {
    // A rate, not a percentage: 0.11 is 11 %. 0 (no tax) is a rate too.
    if (!std::isfinite(rate) || rate < 0 || rate > 1) return fail("tarif PPN harus antara 0 dan 1 (contoh: 0.11 untuk 11%)");
    // Stored through `SetSetting`, so it passes the same key checks as any other setting.
    return SetSetting("ppn_rate", shortestDecimal(rate));
}

// With no window, or when the dialog returns an empty path, the same "no file selected" failure is
// returned.
Result<std::string> App::PilihLogo() {
    if (!ctx_) return fail("tidak ada file dipilih");
    KTRY_SET(std::string path, ctx_->openFileDialog("Pilih Logo Toko", {{"Gambar (PNG, JPG)", "*.png;*.jpg;*.jpeg"}}));
    if (path.empty()) return fail("tidak ada file dipilih");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(fmt::format("gagal membaca file: open {}: {}", path, std::strerror(errno)));
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return fail(fmt::format("gagal membaca file: read {}: {}", path, std::strerror(errno)));
    return storeLogo(ss.str());
}

// The file name is ignored; `storeLogo` decides the type from the content.
Result<std::string> App::UnggahLogo(const std::string& /*fileName*/, const std::string& base64Data) {
    auto bytes = base64Decode(base64Data);
    if (!bytes) return fail("gagal membaca file: isi file bukan Base64 yang sah");
    return storeLogo(*bytes);
}

Result<std::string> App::storeLogo(const std::string& bytes) {
    // The picture's own first bytes say what it is, whatever its file name claims.
    if (bytes.size() > kLogoMaksKB * 1024) return fail(fmt::format("file terlalu besar (maks {} KB)", kLogoMaksKB));
    // The size limit applies to the decoded bytes. The stored data URL is longer, since Base64
    // needs 4 characters for every 3 bytes.
    std::string media;
    if (bytes.starts_with("\x89PNG\r\n\x1a\n")) media = "image/png";
    else if (bytes.starts_with("\xff\xd8\xff")) media = "image/jpeg";
    else return fail("file logo harus gambar PNG atau JPG");
    // The whole data URL is both what is saved under `logo_toko` and what is returned to the
    // caller.
    std::string url = "data:" + media + ";base64," + base64Encode(bytes);
    KTRY_SET(auto st, db());
    KTRY(st->SetSetting("logo_toko", url));
    return url;
}

// The logo is removed by storing an empty string.
Result<void> App::HapusLogo() {
    KTRY_SET(auto st, db());
    return st->SetSetting("logo_toko", "");
}

// The DB part goes out through `Redacted()`.
json App::GetConfig() {
    Config c = cfgSnapshot();
    json j = json::object();
    j["db"] = c.DB.Redacted();
    j["shopName"] = c.ShopName;
    j["printer"] = c.Printer;
    j["path"] = configPath();
    return j;
}

// With no store, the answer is built from the config: a masked password, a "not connected" server
// version and 0 connections.
DBInfo App::GetDBInfo() {
    if (auto st = db()) return (*st)->Info();
    Config c = cfgSnapshot();
    DBInfo info;
    info.Host = c.DB.Host;
    info.Port = c.DB.Port;
    info.User = c.DB.User;
    info.Password = maskPassword(c.DB.Password);
    info.Database = c.DB.Database;
    info.ServerVer = "tidak terhubung";
    info.MaxOpenConn = 0;
    return info;
}

// Builds a candidate config without saving it. For example, the same host, port and user with an
// empty password keep the stored password. A changed host with an empty password clears it. A
// non-empty password replaces it, unless `clearPassword` is set.
Config App::applyDBValues(const std::string& host, int port, const std::string& user, const std::string& password,
                          const std::string& database, bool clearPassword) {
    Config c = cfgSnapshot();
    const DBConfig stored = c.DB;
    c.DB.Host = host;
    c.DB.Port = port;
    c.DB.User = user;
    c.DB.Database = safeIdent(database);
    // The page sends an empty password when the user left it unchanged; the stored one is kept only
    // for the server and account it belongs to, so that naming another host, port or account never
    // sends it to whatever answers there.
    const bool samaAkun = c.DB.Host == stored.Host && c.DB.Port == stored.Port && c.DB.User == stored.User;
    if (clearPassword || (password.empty() && !samaAkun)) {
        c.DB.Password.clear();
    } else if (!password.empty()) {
        c.DB.Password = password;
    }
    return c;
}

// Only tests the merged values; nothing is saved and the live store is untouched.
Result<std::string> App::TestDBConfig(const std::string& host, int port, const std::string& user,
                                      const std::string& password, const std::string& database, bool clearPassword) {
    Config c = applyDBValues(host, port, user, password, database, clearPassword);
    return TestConnection(c.DB.Host, c.DB.Port, c.DB.User, c.DB.Password, c.DB.Database, c.DB.Charset);
}

// The config is written before the reconnect, so it stays saved even when the new database cannot
// be opened. Because `ReconnectDatabase` sets no error while an older store is still running, that
// case ends with the generic message.
Result<void> App::SaveDBConfig(const std::string& host, int port, const std::string& user, const std::string& password,
                               const std::string& database, bool clearPassword) {
    Config c = applyDBValues(host, port, user, password, database, clearPassword);
    KTRY(periksaDBConfig(c.DB));  // a setting the store would refuse is not saved either
    KTRY(SaveConfig(c));
    if (ReconnectDatabase()) return {};
    auto e = lastError();
    if (e) return fail("config disimpan, tapi database baru tidak bisa dibuka: " + e->msg);
    return fail("config disimpan, tapi database baru tidak bisa dibuka; coba cek server dan klik Coba Lagi");
}

}  // namespace kel
