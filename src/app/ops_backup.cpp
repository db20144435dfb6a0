// The page's backup operations. A restore runs alone: no other operation of the page and no
// synchronisation pass runs while the tables are replaced, and afterwards the store is opened
// again on them (its upgrades and first-run data run on what the backup brought back).
#include "app/operations.hpp"
#include "backup/backup.hpp"
#include "sync/sync.hpp"

namespace kel {

void registerBackupOps(Dispatcher& d) {
    d.op("BackupDB", [](App& a) { return BackupDB(a.storeSource()); });
    d.op("ListBackups", [](App&) { return ListBackups(); });
    d.opSendiri("RestoreDB", {"path"}, [](App& a, std::string path) -> Result<void> {
        const auto sinkron = tahanSinkronisasi();
        KTRY(RestoreDB(a.storeSource(), path));
        return a.bukaUlangDatabase();
    });
}

}  // namespace kel
