// The page's synchronisation operations.
#include "app/operations.hpp"
#include "sync/sync.hpp"

namespace kel {

void registerSyncOps(Dispatcher& d) {
    d.op("GetStatusSinkron", [](App& a) { return GetStatusSinkron(a); });
    d.op("SetServerSync", [](App& a, std::string url, std::string key) { return SetServerSync(a, url, key); });
    d.op("TestKoneksiServer", [](App& a, std::string url, std::string key) { return TestKoneksiServer(a, url, key); });
    d.op("SinkronkanSekarang", [](App& a) { return SinkronkanSekarang(a); });
}

}  // namespace kel
