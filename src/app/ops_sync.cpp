// The page's synchronisation operations.
#include "app/operations.hpp"
#include "sync/sync.hpp"

namespace kel {

void registerSyncOps(Dispatcher& d) {
    // Status and manual sync receive the app's store source itself rather than one opened store,
    // unlike the two server-setting operations.
    d.op("GetStatusSinkron", [](App& a) { return GetStatusSinkron(a.storeSource()); });
    d.op("SetServerSync", {"url", "key"}, fromStore(SetServerSync));
    d.op("TestKoneksiServer", {"url", "key"}, fromStore(CekKoneksiServer));
    d.op("SinkronkanSekarang", [](App& a) { return SinkronkanSekarang(a.storeSource()); });
}

}  // namespace kel
