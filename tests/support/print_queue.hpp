#pragma once
// A receipt through the system's print queue (CUPS on Linux, the Windows spooler under Wine): a
// private CUPS server's raw queue "Struk", whose device appends every job to a file, must receive
// the receipt byte for byte as a printer would read it; a queue that is not there is named in the
// error. `kind` is the connection's prefix ("cups" or "windows"), `printedFile` the device's file.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "sales_fixture.hpp"
#include "support/app_env.hpp"
#include "support/escpos_decode.hpp"

namespace kel::test {

// What the queue's device got, once it holds `want` (20 s at most: the queue prints in its own time).
inline std::string printedOnce(const std::string& printedFile, const std::string& want) {
    std::string all;
    for (int i = 0; i < 200; ++i) {
        std::stringstream s;
        s << std::ifstream(printedFile, std::ios::binary).rdbuf();
        all = s.str();
        if (all.find(want) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return all;
}

inline void expectReceiptThroughQueue(const std::string& kind, const std::string& printedFile, const std::string& missingError) {
    AppOn app;
    EXPECT_EQ(app.ok("DaftarPrinterCups"), json::array({"Struk"}));
    app.ok("SetSetting", "printer_sambungan", kind + ":Struk");
    app.ok("SetSetting", "printer_laci", "1");
    EXPECT_EQ(app.ok("StatusPrinter")["siap"], true);

    Transaction t = cart({line("001234", 2, 5000)}, 20000);
    shopPrices(app.store()->DB(), t);
    json sale;
    {
        StdoutCapture quiet;
        sale = app.ok("PayAndPrint", toJSON(t));
    }
    const std::string id = sale.value("id", "");
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(app.callWith("CetakStruk", id, false).contains("result"));

    const auto c = bacaEscPos(printedOnce(printedFile, "Terima kasih"));
    EXPECT_TRUE(c.hasLine("No. " + id)) << c.text();
    EXPECT_TRUE(c.hasLine("2 Pcs x 5.000"));
    EXPECT_EQ(c.cuts, 1);
    EXPECT_EQ(c.drawerKicks, 1);
    EXPECT_EQ(c.qr, std::vector<std::string>{id});
    EXPECT_EQ(c.statusRequests, 0);  // the queue answers for the printer

    app.ok("SetSetting", "printer_sambungan", kind + ":TidakAda");
    const json out = app.callWith("CetakStruk", id, false);
    ASSERT_TRUE(out.contains("error"));
    EXPECT_EQ(out["error"], missingError);
    EXPECT_EQ(app.ok("StatusPrinter")["siap"], false);
}

}  // namespace kel::test
