#pragma once
// The application object: owns the current store and the configuration, answers the page's
// session, settings and connection operations. The operations of the other areas are store
// functions (or report, sync and backup functions taking the store) that the operation table
// calls with the current store (operations.hpp).
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/record.hpp"
#include "common/result.hpp"
#include "db/config.hpp"
#include "schema/store.hpp"

namespace kel {

// The largest shop logo the program takes.
inline constexpr size_t kLogoMaksKB = 512;

struct SessionInfo {
    std::string NamaToko = "KELANTRA";
    std::string Kasir;
    std::string Shift = "Pagi";
    double PPNRate = 0.11;
    std::string LogoToko;
    std::string Versi;
    KEL_FIELDS(SessionInfo, F("namaToko", &SessionInfo::NamaToko), F("kasir", &SessionInfo::Kasir),
               F("shift", &SessionInfo::Shift), F("ppnRate", &SessionInfo::PPNRate),
               F("logoToko", &SessionInfo::LogoToko), F("versi", &SessionInfo::Versi))
};

// The database server as the page's offline screen and notices show it: the platform (the advice
// differs), whether the program runs a server of its own and where its log is, and the last notice
// about it (a restart after it stopped by itself).
struct KeadaanServer {
    std::string Platform;  // "linux" or "windows"
    bool Lokal = false;
    std::string Log;
    std::string FolderData;
    std::string Pemberitahuan;  // "" when there is none
    std::string Waktu;          // when it came: YYYY-MM-DD HH:MM:SS
    KEL_FIELDS(KeadaanServer, F("platform", &KeadaanServer::Platform), F("lokal", &KeadaanServer::Lokal),
               F("log", &KeadaanServer::Log), F("folderData", &KeadaanServer::FolderData),
               F("pemberitahuan", &KeadaanServer::Pemberitahuan), F("waktu", &KeadaanServer::Waktu))
};

// What the program needs of the window it runs in (the desktop shell; absent in browser mode).
class WindowContext {
public:
    virtual ~WindowContext() = default;
    virtual void setTitle(const std::string& title) = 0;
    // The chosen path, "" when cancelled, or an error. Filters: display name and patterns joined by ";".
    virtual Result<std::string> openFileDialog(const std::string& title,
                                               const std::vector<std::pair<std::string, std::string>>& filters) = 0;
};

// "Malam", "Pagi" or "Siang" for a local hour 0-23.
std::string shiftForHour(int hour);

class App {
public:
    // Loads the configuration and opens the store; never fails (errors are kept in `err`).
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Hooks of the window (desktop) or the serving program (browser mode). `ctx` may be null.
    void startup(WindowContext* ctx);
    void shutdown();
    // Background work that starts with the program (synchronisation); run by startup.
    void onStartup(std::function<void(App&)> task);
    // What ends that work; run once by shutdown, first, while the stores are still open.
    void onShutdown(std::function<void(App&)> task);

    Result<StorePtr> db();
    // db() on each call, for work that outlives one call (the background synchronisation, a restore).
    StoreSource storeSource() {
        return [this] { return db(); };
    }
    Config cfgSnapshot();

    bool ReconnectDatabase();
    // Opens the store again from the configuration in force (its upgrades and first-run data run
    // again) and makes it current; for a database whose tables were just replaced (a restore).
    Result<void> bukaUlangDatabase();

    // Every page operation runs with a pass. A pass "alone" (a restore) waits until the running
    // operations have ended, for a minute at most, and while it is held no other pass is given:
    // those operations answer that the database is being restored.
    class Izin {
    public:
        Izin(Izin&& o) noexcept : app_(std::exchange(o.app_, nullptr)), sendiri_(o.sendiri_) {}
        Izin& operator=(Izin&&) = delete;
        ~Izin();

    private:
        friend class App;
        Izin(App* app, bool sendiri) : app_(app), sendiri_(sendiri) {}
        App* app_;
        bool sendiri_;
    };
    Result<Izin> izinOperasi(bool sendiri);
    SessionInfo GetSession();
    std::string GetVersi();
    std::string GetSetting(const std::string& key);
    Result<void> SetSetting(const std::string& key, const std::string& value);
    Result<void> SetPPNRate(double rate);
    Result<std::string> PilihLogo();
    // Browser mode's logo picker: the page sends the file's name and bytes (Base64).
    Result<std::string> UnggahLogo(const std::string& fileName, const std::string& base64Data);
    Result<void> HapusLogo();

    json GetConfig();
    DBInfo GetDBInfo();
    Result<std::string> TestDBConfig(const std::string& host, int port, const std::string& user,
                                     const std::string& password, const std::string& database, bool clearPassword);
    Result<void> SaveDBConfig(const std::string& host, int port, const std::string& user, const std::string& password,
                              const std::string& database, bool clearPassword);

    KeadaanServer GetKeadaanServer();
    // Set by the program's entry: the own server's error log, and a notice for the page.
    void setServerLokal(const std::string& logPath);
    void catatPemberitahuan(const std::string& teks);

    // Tests: how many stores a reconnect has retired, and the error in force.
    size_t retiredCount();
    std::optional<Error> lastError();

private:
    void perbaruiJudul();
    Result<std::string> storeLogo(const std::string& bytes);
    Config applyDBValues(const std::string& host, int port, const std::string& user, const std::string& password,
                         const std::string& database, bool clearPassword);

    WindowContext* ctx_ = nullptr;
    std::shared_mutex mu;
    StorePtr store;
    std::vector<StorePtr> retired;
    Config cfg;
    std::optional<Error> err;
    std::vector<std::function<void(App&)>> startupTasks_;

    std::mutex serverMu_;
    KeadaanServer server_;

    std::mutex gateMu_;
    std::condition_variable gateCv_;
    int berjalan_ = 0;      // operations holding a pass
    bool sendiri_ = false;  // a pass alone is held (or waited for)
    std::vector<std::function<void(App&)>> shutdownTasks_;
};

}  // namespace kel
