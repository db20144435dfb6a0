// Receipts through the Windows spooler, as a raw document: Wine shows the queues of a private CUPS
// server (started by CTest, tests/support/cupsd.sh) to Windows programs as printers, so the job
// goes OpenPrinterW, StartDocPrinterW with datatype "RAW", WritePrinter, and from Wine's spooler to
// the queue's device, which appends it to a file.
#include <gtest/gtest.h>

#include "support/print_queue.hpp"

namespace kel {
namespace {

TEST(SpoolerPrinting, RawJobReachesThePrinter) {
    test::expectReceiptThroughQueue("windows", std::string(KEL_CUPS_DIR) + "/struk.prn",
                                    "printer Windows TidakAda tidak ditemukan");
}

}  // namespace
}  // namespace kel
