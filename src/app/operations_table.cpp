// The full operation table: one register call per area.
#include "app/operations.hpp"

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
        registerPrintOps(d);
        return d;
    }();
    return table;
}

}  // namespace kel
