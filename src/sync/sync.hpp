#pragma once
// The sync client: sends queued sales (and, on demand, a stock snapshot) to the central sync
// server over HTTP(S) with the shop's API key, and the background task that does so once a
// minute. The server address and key are the settings sync_server_url and sync_token; the PC is
// identified by a device identifier derived from its machine id with a keyed hash, so the raw
// machine id never leaves the PC.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/record.hpp"
#include "common/result.hpp"
#include "schema/store.hpp"
#include "store/outbox.hpp"

namespace kel {

// Request body of a send. An empty list travels as null (a request of sales only or stock only).
struct syncPayload {
    std::string Serial;
    std::vector<SyncTrx> Transaksi;
    std::vector<syncStokItem> Stok;
    KEL_FIELDS(syncPayload, F("serial", &syncPayload::Serial), FN("transaksi", &syncPayload::Transaksi),
               FN("stok", &syncPayload::Stok))
};

struct syncRespons {
    bool OK = false;
    int64_t Diterima = 0;
    int64_t Duplikat = 0;
    int64_t ItemGagal = 0;
    int64_t Stok = 0;
    std::string Pesan;
    std::string WaktuServer;
    KEL_FIELDS(syncRespons, F("ok", &syncRespons::OK), F("diterima", &syncRespons::Diterima),
               F("duplikat", &syncRespons::Duplikat), F("itemGagal", &syncRespons::ItemGagal),
               F("stok", &syncRespons::Stok), F("pesan", &syncRespons::Pesan),
               F("waktuServer", &syncRespons::WaktuServer))
};

struct StatusSinkron {
    std::string ServerURL;
    std::string ServerBawaan;
    bool Terdaftar = false;
    int64_t Antrean = 0;
    int64_t Terkirim = 0;
    int64_t Gagal = 0;
    std::string TerakhirKirim;
    std::string TerakhirError;
    std::string Serial;
    KEL_FIELDS(StatusSinkron, F("serverUrl", &StatusSinkron::ServerURL),
               F("serverBawaan", &StatusSinkron::ServerBawaan), F("terdaftar", &StatusSinkron::Terdaftar),
               F("antrean", &StatusSinkron::Antrean), F("terkirim", &StatusSinkron::Terkirim),
               F("gagal", &StatusSinkron::Gagal), F("terakhirKirim", &StatusSinkron::TerakhirKirim),
               F("terakhirError", &StatusSinkron::TerakhirError), F("serial", &StatusSinkron::Serial))
};

// The built-in sync server address the page offers when none is set.
extern const char* const kServerBawaan;
// The message for a missing API key (setting sync_token).
extern const char* const kPesanTokenKosong;

// Time limits of the client and the background task. Tests shorten them.
struct SyncTimings {
    std::chrono::milliseconds kirim{20000};     // whole send exchange
    std::chrono::milliseconds ping{10000};      // whole ping exchange
    std::chrono::milliseconds tundaAwal{20000};  // first periodic pass after start
    std::chrono::milliseconds interval{60000};   // between periodic passes
};
SyncTimings syncTimings();
void setSyncTimings(const SyncTimings& t);

// Device identifier of this PC: keyed hash of the machine id as hexadecimal text, "" when the
// machine id cannot be read.
std::string deviceIdFromMachineId(const std::string& machineId);
std::string bacaSerialMesin();
// The identifier captured at the start of synchronisation (read by every send).
std::string serialSinkron();
void setSerialSinkron(const std::string& serial);

// Store-level client operations.
// Number of sales sent and the server's answer.
Result<std::pair<int, syncRespons>> KirimKeServer(Store& s, const std::string& url, const std::string& key,
                                                  const std::vector<SyncTrx>& trx,
                                                  const std::vector<syncStokItem>& stok);
// One batch of up to 200 pending sales: the number sent and a message ("" when none).
std::pair<int, std::string> FlushOutbox(Store& s, const std::string& url, const std::string& key);
Result<void> FlushStok(Store& s, const std::string& url, const std::string& key);
Result<std::string> CekKoneksiServer(Store& s, const std::string& url, const std::string& key);

// An address the client may use: http:// or https:// with a host; anything else (file://,
// gopher://, ...) is refused with a message for the user.
Result<void> periksaAlamatServer(const std::string& url);
// A warning for an address over which the API key would travel unencrypted beyond this machine
// (http:// to a host that is not loopback); "" otherwise.
std::string peringatanAlamat(const std::string& url);

// The server address (checked as above; empty turns sending off) and API key used from now on.
Result<void> SetServerSync(Store& s, const std::string& url, const std::string& key);

// Operations on the current store, whichever it is at the time (see StoreSource).
// Starts synchronisation: captures the device identifier and, when there is a store, clears old
// sent rows and starts the background task (a pass every interval).
void MulaiSinkronisasi(StoreSource source);
// One background pass: sends a batch when an address and a key are set.
void flushSinkron(const StoreSource& source);
StatusSinkron GetStatusSinkron(const StoreSource& source);
// Manual synchronisation: every pending sale and the stock; the status and a message for the page.
std::pair<StatusSinkron, std::string> SinkronkanSekarang(const StoreSource& source);

// Holds the process's sync lock: no synchronisation pass runs (or starts) until it is let go.
std::unique_lock<std::mutex> tahanSinkronisasi();

// Ends the background task started by MulaiSinkronisasi, waiting for a pass in progress (at
// shut-down, before the application object goes away; also used by tests).
void hentikanSinkronisasi();
// True while the background task runs.
bool sinkronisasiBerjalan();

}  // namespace kel
