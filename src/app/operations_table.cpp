// The full operation table: one register call per area.
#include "app/operations.hpp"
#include "backup/backup.hpp"
#include "sync/sync.hpp"
#include "store/penjualan.hpp"
#include "store/produk.hpp"
#include "report/laporan.hpp"
#include "store/pembelian.hpp"

namespace kel {

const Dispatcher& operations() {
    static const Dispatcher table = [] {
        Dispatcher d;
        registerCoreOps(d);
        registerBackupOps(d);
        registerSyncOps(d);
        registerSalesOps(d);
        registerMasterOps(d);
        registerReportOps(d);
        registerPurchasingOps(d);
        return d;
    }();
    return table;
}

}  // namespace kel
