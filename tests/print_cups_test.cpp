// Receipts through CUPS: a private cupsd started for the test (tests/support/cupsd.sh) with a raw
// queue whose device appends every job to a file; the receipt must arrive there byte for byte as a
// printer would read it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/print_queue.hpp"

namespace kel {
namespace {

class CupsPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = root_.str() + "/cups";
        const std::string start = std::string("'") + KEL_SOURCE_DIR + "/tests/support/cupsd.sh' start '" + dir_ + "'";
        if (std::system(start.c_str()) != 0) GTEST_SKIP() << "cupsd cannot run here";
        started_ = true;
        env_.set("CUPS_SERVER", dir_ + "/cups.sock");
    }
    void TearDown() override {
        const std::string stop = std::string("'") + KEL_SOURCE_DIR + "/tests/support/cupsd.sh' stop '" + dir_ + "'";
        if (started_ && std::system(stop.c_str()) != 0) ADD_FAILURE() << "cupsd did not stop";
    }
    test::TempDir root_;
    test::EnvGuard env_;
    std::string dir_;
    bool started_ = false;
};

TEST_F(CupsPrinting, RawQueueReceivesTheReceipt) {
    test::expectReceiptThroughQueue("cups", dir_ + "/struk.prn", "antrean CUPS TidakAda tidak ditemukan");
}

}  // namespace
}  // namespace kel
