// Receipts through CUPS: a private cupsd started for the test (tests/support/cupsd.sh) with a raw
// queue whose device appends every job to a file; the receipt must arrive there byte for byte as a
// printer would read it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "sales_fixture.hpp"
#include "support/app_env.hpp"
#include "support/escpos_decode.hpp"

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
    // What the queue's device got, once it holds `want` (10 s at most: CUPS prints in its own time).
    std::string printed(const std::string& want) {
        std::string all;
        for (int i = 0; i < 100; ++i) {
            std::stringstream s;
            s << std::ifstream(dir_ + "/struk.prn", std::ios::binary).rdbuf();
            all = s.str();
            if (all.find(want) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return all;
    }

    test::TempDir root_;
    test::EnvGuard env_;
    std::string dir_;
    bool started_ = false;
};

TEST_F(CupsPrinting, RawQueueReceivesTheReceipt) {
    test::AppOn app;
    EXPECT_EQ(app.ok("DaftarPrinterCups"), json::array({"Struk"}));
    app.ok("SetSetting", "printer_sambungan", "cups:Struk");
    app.ok("SetSetting", "printer_laci", "1");
    EXPECT_EQ(app.ok("StatusPrinter")["siap"], true);

    Transaction t = test::cart({test::line("001234", 2, 5000)}, 20000);
    test::shopPrices(app.store()->DB(), t);
    json sale;
    {
        test::StdoutCapture quiet;
        sale = app.ok("PayAndPrint", toJSON(t));
    }
    const std::string id = sale.value("id", "");
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(app.callWith("CetakStruk", id, false).contains("result"));

    const auto c = test::bacaEscPos(printed("Terima kasih"));
    EXPECT_TRUE(c.hasLine("No. " + id)) << c.text();
    EXPECT_TRUE(c.hasLine("2 Pcs x 5.000"));
    EXPECT_EQ(c.cuts, 1);
    EXPECT_EQ(c.drawerKicks, 1);
    EXPECT_EQ(c.qr, std::vector<std::string>{id});
    EXPECT_EQ(c.statusRequests, 0);  // CUPS answers for the printer

    app.ok("SetSetting", "printer_sambungan", "cups:TidakAda");
    const json out = app.callWith("CetakStruk", id, false);
    ASSERT_TRUE(out.contains("error"));
    EXPECT_EQ(out["error"], "antrean CUPS TidakAda tidak ditemukan");
    EXPECT_EQ(app.ok("StatusPrinter")["siap"], false);
}

}  // namespace
}  // namespace kel
