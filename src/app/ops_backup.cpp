// The page's backup operations.
#include "app/operations.hpp"
#include "backup/backup.hpp"

namespace kel {

void registerBackupOps(Dispatcher& d) {
    d.op("BackupDB", [](App& a) { return BackupDB(a.storeSource()); });
    d.op("ListBackups", [](App&) { return ListBackups(); });
    d.op("RestoreDB", [](App& a, std::string path) { return RestoreDB(a.storeSource(), path); });
}

}  // namespace kel
