// Receipts printed from stored sales through the operation table, against a fake network printer
// started by the test, a device file, and printers that refuse, never read or have no paper.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sales_fixture.hpp"
#include "support/app_env.hpp"
#include "support/escpos_decode.hpp"
#include "print/printer.hpp"
#include "support/fake_printer.hpp"
#include "support/served_program.hpp"

namespace kel {
namespace {

using Clock = std::chrono::steady_clock;

// Each test drives the program's operation table through test::AppOn. Settings go through the
// SetSetting operation, so its checks apply. The tests that need to get past those checks write
// through app.store() directly.
class Printing : public ::testing::Test {
protected:
    test::AppOn app;

    // Uses app.ok. Calls whose reply must be inspected for an "error" field use app.callWith,
    // which hands back the whole reply.
    void setting(const std::string& k, const std::string& v) { app.ok("SetSetting", k, v); }
    void printerAt(const std::string& sambungan) { setting("printer_sambungan", sambungan); }

    // A stored sale through the operation table; its id.
    std::string checkout(const std::string& metode) {
        // The expectations pin the totals that the receipt tests read back. Lines of 12,500 × 2
        // and 15,000 give a subtotal of 40,000; the 1,000 line discount leaves 39,000; and 50,000
        // paid in cash leaves 11,000 change. A non-cash payment is set to exactly the total.
        Transaction t = test::cart({CartItem{"001234", "Kopi Crème Susu", 12500, 2, "Pcs", 1000, 24000},
                                    CartItem{"001235", "Gula", 15000, 1, "Kg", 0, 15000}},
                                   50000);
        test::shopPrices(app.store()->DB(), t);
        EXPECT_EQ(t.Subtotal, 40000);
        EXPECT_EQ(t.Diskon, 1000);
        EXPECT_EQ(t.TotalAkhir, 39000);
        t.Metode = metode;
        if (metode != "TUNAI") t.Bayar = t.TotalAkhir;
        test::StdoutCapture quiet;
        json sale = app.ok("PayAndPrint", toJSON(t));
        // Returns an empty string when the reply has no id, which callers catch with
        // ASSERT_FALSE(id.empty()).
        return sale.value("id", "");
    }
    // Counts the stored sales straight from the database. It returns -1 when the query gives no
    // row, so a failed count can't pass for zero.
    int64_t sales() {
        auto s = app.store();
        auto r = s->DB().queryRow("SELECT COUNT(*) FROM penjualan");
        return r && *r ? (*r)->i64(0) : -1;
    }
    // Goes through callWith so that a refusal comes back as {"error": ...} rather than failing the
    // call. The second argument asks for a copy.
    json cetak(const std::string& id, bool salinan = false) { return app.callWith("CetakStruk", id, salinan); }
};

TEST_F(Printing, CashSalePrintsWholeReceiptCutAndDrawer) {
    test::FakePrinter printer;
    printerAt(printer.address());
    // At width 58 every decoded line must fit in 32 characters. For example, "Subtotal" plus 18
    // spaces plus "40.000" is exactly 32.
    setting("printer_lebar", "58");
    setting("printer_laci", "1");
    const std::string id = checkout("TUNAI");
    ASSERT_FALSE(id.empty());

    const json out = cetak(id);
    EXPECT_TRUE(out.contains("result") && out["result"].is_null()) << out.dump();
    // Decodes the raw bytes the fake printer got into text lines and counts of cuts, drawer
    // pulses, QR data and status requests.
    const auto c = test::bacaEscPos(printer.received());
    EXPECT_TRUE(c.hasLine("No. " + id)) << c.text();
    // The è in the item name arrives as its code-page byte, as the text() cases require.
    for (const char* want : {"Kopi Cr\x8Ame Susu", "2 Pcs x 12.500 - disc 1.000", "Gula", "1 Kg x 15.000",
                             "Subtotal                  40.000", "TOTAL                     39.000",
                             "Bayar (TUNAI)             50.000", "Kembali                   11.000"})
        EXPECT_TRUE(c.hasLine(want)) << want << "\n" << c.text();
    for (const auto& l : c.lines) EXPECT_LE(l.size(), 32u) << l;
    EXPECT_EQ(c.cuts, 1);
    EXPECT_EQ(c.drawerKicks, 1);
    // The receipt's QR code carries the sale id and nothing else.
    EXPECT_EQ(c.qr, std::vector<std::string>{id});
    EXPECT_EQ(c.statusRequests, 2);  // paper before the job, read-through after it
    EXPECT_FALSE(c.hasLine("SALINAN"));
}

TEST_F(Printing, DrawerOnlyForCashAndCutOnlyWhenSet) {
    test::FakePrinter printer;
    printerAt(printer.address());
    setting("printer_laci", "1");
    // The drawer setting is on but the payment is QRIS, so no pulse is expected. With autocut set
    // to 0, no cut is expected either.
    setting("printer_autocut", "0");
    const std::string id = checkout("QRIS");
    EXPECT_TRUE(cetak(id).contains("result"));
    const auto c = test::bacaEscPos(printer.received());
    EXPECT_TRUE(c.hasLine("Bayar (QRIS)"));
    EXPECT_EQ(c.drawerKicks, 0);
    EXPECT_EQ(c.cuts, 0);
}

TEST_F(Printing, ReprintIsMarkedAsCopyAndLeavesTheDrawerShut) {
    test::FakePrinter printer;
    printerAt(printer.address());
    setting("printer_laci", "1");
    const std::string id = checkout("TUNAI");
    // A reprint of a cash sale, with the drawer enabled, must still send no drawer pulse.
    EXPECT_TRUE(cetak(id, true).contains("result"));
    const auto c = test::bacaEscPos(printer.received());
    EXPECT_TRUE(c.hasLine("SALINAN"));
    EXPECT_TRUE(c.hasLine("No. " + id));
    EXPECT_EQ(c.drawerKicks, 0);
}

TEST_F(Printing, PrinterFaultsGiveAnErrorInTimeAndKeepTheSale) {
    // The four faults run one after another against one stored sale. Each must give its own error
    // text within 7 seconds, and the sale count stays at 1 afterwards.
    test::FakePrinter silent(test::FakePrinter::NeverReads), noPaper(test::FakePrinter::PaperOut);
    struct Case {
        const char* what;
        std::string sambungan, error;
    };
    const Case cases[] = {
        {"refuses connections", "127.0.0.1:" + std::to_string(test::freeLoopbackPort()), "menolak sambungan"},
        {"accepts and never reads", silent.address(), "tidak menjawab (batas waktu habis)"},
        {"out of paper", noPaper.address(), "habis"},
        {"device that is not plugged in", "/dev/usb/tidak-ada-lp9", "tidak bisa dibuka"},
    };
    const std::string id = checkout("TUNAI");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        printerAt(c.sambungan);
        const auto t0 = Clock::now();
        const json out = cetak(id);
        const auto took = Clock::now() - t0;
        ASSERT_TRUE(out.contains("error")) << out.dump();
        EXPECT_NE(out["error"].get<std::string>().find(c.error), std::string::npos) << out["error"];
        EXPECT_LT(took, std::chrono::seconds(7));
    }
    EXPECT_EQ(sales(), 1);
    // The paper-out printer got the status request only, never the job.
    EXPECT_EQ(test::bacaEscPos(noPaper.received()).lines.size(), 0u);
}

#ifndef _WIN32
// A serial printer's port as the test's own terminal pair: the program writes the job to the
// terminal's device (/dev/pts/N, a character device like /dev/ttyUSB0) and the test reads it from
// the other end. Raw mode, so the bytes arrive as written.
class SerialPort {
public:
    // Any failure returns early and leaves path_ empty, which the test checks before using the
    // port. grantpt and unlockpt must succeed before the slave side can be opened by its name. The
    // slave stays open for the object's life and is put in raw mode.
    SerialPort() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        path_ = ::ptsname(master_);
        slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t{};
        if (slave_ < 0 || ::tcgetattr(slave_, &t) != 0) return;
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
    }
    ~SerialPort() {
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    const std::string& path() const { return path_; }
    // What the printer received until it stayed quiet for a moment.
    std::string received() {
        std::string out;
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 300) <= 0) return out;
            char buf[4096];
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) return out;
            out.append(buf, static_cast<size_t>(n));
        }
    }

private:
    // -1 marks a descriptor that was never opened; the destructor closes only those at 0 or above.
    int master_ = -1, slave_ = -1;
    std::string path_;
};

TEST_F(Printing, DeviceReceivesTheJob) {
    SerialPort port;
    ASSERT_FALSE(port.path().empty()) << "no terminal pair for the test";
    printerAt(port.path());
    const std::string id = checkout("TUNAI");
    EXPECT_TRUE(cetak(id).contains("result"));
    EXPECT_TRUE(test::bacaEscPos(port.received()).hasLine("No. " + id));
    // A terminal device counts as a character device, so the status reports the printer as ready.
    EXPECT_EQ(app.ok("StatusPrinter")["siap"], true);
}

// A device connection is a character device: a regular file (which a job would overwrite), a
// folder, a pipe or a link to a file is refused when saved and, stored some other way, when
// printing, and is left as it was.
TEST_F(Printing, OnlyACharacterDeviceIsADevicePrinter) {
    namespace fs = std::filesystem;
    // Each name is checked in two ways. First, a save through the operation must be refused and
    // leave the earlier fallback in place. Then the path is written straight into the store,
    // bypassing that check, and printing must still refuse it.
    const fs::path dir = app.dir.path();
    const std::string isi = "isi berkas penting yang tidak boleh tertimpa\n";
    std::ofstream(dir / "data.txt") << isi;
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipa").c_str(), 0600), 0);
    fs::create_symlink(dir / "data.txt", dir / "tautan");
    const std::string refused = "bukan perangkat printer (harus perangkat seperti /dev/usb/lp0 atau /dev/ttyUSB0)";
    const std::string fallback = "/dev/usb/lp0";
    for (const char* name : {"data.txt", "folder", "pipa", "tautan", "belum-ada"}) {
        const std::string path = (dir / name).string();
        SCOPED_TRACE(path);
        // Resetting to the fallback on every pass lets the check after the refused save tell
        // whether that save changed anything.
        printerAt(fallback);
        json saved = app.callWith("SetSetting", "printer_sambungan", path);
        ASSERT_TRUE(saved.contains("error"));
        EXPECT_EQ(saved["error"], "printer " + path + " " + refused);
        EXPECT_EQ(app.store()->Setting("printer_sambungan"), fallback);

        ASSERT_TRUE(app.store()->SetSetting("printer_sambungan", path));
        json tes = app.callWith("CetakTes");
        ASSERT_TRUE(tes.contains("error"));
        // "belum-ada" does not exist, so it fails to open rather than being refused as a
        // non-device.
        EXPECT_NE(tes["error"].get<std::string>().find(name == std::string("belum-ada") ? "tidak bisa dibuka" : refused),
                  std::string::npos)
            << tes.dump();
        EXPECT_EQ(app.ok("StatusPrinter")["siap"], false);
    }
    // The regular file and the link pointing to it must leave its contents byte for byte as they
    // were.
    std::stringstream after;
    after << std::ifstream(dir / "data.txt", std::ios::binary).rdbuf();
    EXPECT_EQ(after.str(), isi);
    EXPECT_FALSE(fs::exists(dir / "belum-ada")) << "printing creates no file";
    // A device that is not plugged in now may be set up; so may a real character device.
    for (const char* ok : {"/dev/usb/lp7", "/dev/null"}) {
        SCOPED_TRACE(ok);
        EXPECT_TRUE(app.callWith("SetSetting", "printer_sambungan", ok).contains("result"));
    }
}
#else
// On Windows a device may also be a file (a port's capture, a folder a print server watches): the
// job lands in it as the printer would read it.
TEST_F(Printing, DeviceReceivesTheJob) {
    // The file is created empty beforehand; the job must then be readable from it as the printer
    // would get it.
    const std::string path = app.dir.str() + "/lp0.prn";
    std::ofstream(path).close();
    printerAt(path);
    const std::string id = checkout("TUNAI");
    EXPECT_TRUE(cetak(id).contains("result"));
    std::stringstream got;
    got << std::ifstream(path, std::ios::binary).rdbuf();
    EXPECT_TRUE(test::bacaEscPos(got.str()).hasLine("No. " + id));
    EXPECT_EQ(app.ok("StatusPrinter")["siap"], true);
}
#endif

// With no printer set, the refusal comes before any lookup of the sale. Once a printer is set, an
// unknown sale is refused and the printer receives nothing, so the sale is looked up before
// anything is sent.
TEST_F(Printing, RefusalsWithoutPrinterOrSale) {
    json out = cetak("TRX-20240101-0001");
    ASSERT_TRUE(out.contains("error"));
    EXPECT_NE(out["error"].get<std::string>().find("printer belum diatur"), std::string::npos);
    EXPECT_TRUE(app.callWith("CetakTes").contains("error"));

    test::FakePrinter printer;
    printerAt(printer.address());
    out = cetak("TRX-20240101-0001");
    EXPECT_EQ(out.value("error", ""), "penjualan tidak ditemukan");
    EXPECT_TRUE(printer.received().empty());
}

TEST_F(Printing, TestPageAndStatus) {
    // With no connection set, nothing is installed or ready, and the name falls back to the one
    // shown.
    json st = app.ok("StatusPrinter");
    EXPECT_EQ(st["terpasang"], false);
    EXPECT_EQ(st["siap"], false);
    EXPECT_EQ(st["nama"], "EPSON TM-T82");

    test::FakePrinter printer;
    printerAt(printer.address());
    setting("printer", "Kasir Depan");
    st = app.ok("StatusPrinter");
    EXPECT_EQ(st["terpasang"], true);
    EXPECT_EQ(st["siap"], true);
    EXPECT_EQ(st["nama"], "Kasir Depan");

    const json msg = app.ok("CetakTes");
    EXPECT_NE(msg.get<std::string>().find("Kasir Depan"), std::string::npos);
    EXPECT_TRUE(test::bacaEscPos(printer.received()).hasLine("TES CETAK"));

    // A configured address that refuses connections counts as installed but not ready, and the
    // message gives the reason.
    printerAt("127.0.0.1:" + std::to_string(test::freeLoopbackPort()));
    st = app.ok("StatusPrinter");
    EXPECT_EQ(st["terpasang"], true);
    EXPECT_EQ(st["siap"], false);
    EXPECT_NE(st["pesan"].get<std::string>().find("menolak"), std::string::npos);

    // A port that cannot be is refused when saved; stored some other way, the state says why.
    json saved = app.callWith("SetSetting", "printer_sambungan", "printer.local:99999");
    // 99999 is above the highest TCP port, 65535, so the save is refused with the port named in
    // the message.
    EXPECT_EQ(saved.value("error", ""), "port printer tidak sah: 99999");
    ASSERT_TRUE(app.store()->SetSetting("printer_sambungan", "printer.local:99999"));
    st = app.ok("StatusPrinter");
    // Stored anyway, the bad port leaves the printer counted as not installed.
    EXPECT_EQ(st["terpasang"], false);
    EXPECT_NE(st["pesan"].get<std::string>().find("port printer tidak sah"), std::string::npos);
}

// Each text is parsed and then written back out. Surrounding spaces are trimmed, the port defaults
// to 9100, and a bare IPv6 address gains brackets on the way back. Windows port names and paths
// are treated as devices, while a host name that only looks like a port name stays a network
// printer.
TEST(PrinterConnection, SettingsText) {
    struct Case {
        const char* in;
        Sambungan::Jenis jenis;
        const char* tujuan;
        int port;
        const char* back;
    };
    using J = Sambungan::Jenis;
    const Case cases[] = {
        {"", J::Kosong, "", 9100, ""},
        {" 192.168.1.50 ", J::Jaringan, "192.168.1.50", 9100, "192.168.1.50:9100"},
        {"printer.toko:9101", J::Jaringan, "printer.toko", 9101, "printer.toko:9101"},
        {"[fe80::1]:9100", J::Jaringan, "fe80::1", 9100, "[fe80::1]:9100"},
        {"fe80::1", J::Jaringan, "fe80::1", 9100, "[fe80::1]:9100"},
        {"/dev/usb/lp0", J::Berkas, "/dev/usb/lp0", 9100, "/dev/usb/lp0"},
        {"cups:Struk_Kasir", J::Cups, "Struk_Kasir", 9100, "cups:Struk_Kasir"},
        {"windows: EPSON TM-T82 Receipt ", J::Windows, "EPSON TM-T82 Receipt", 9100, "windows:EPSON TM-T82 Receipt"},
        {"COM3", J::Berkas, "COM3", 9100, "COM3"},
        {"lpt1", J::Berkas, "lpt1", 9100, "lpt1"},
        {"\\\\.\\COM10", J::Berkas, "\\\\.\\COM10", 9100, "\\\\.\\COM10"},
        {"\\\\kasir-pc\\struk", J::Berkas, "\\\\kasir-pc\\struk", 9100, "\\\\kasir-pc\\struk"},
        {"D:\\struk.prn", J::Berkas, "D:\\struk.prn", 9100, "D:\\struk.prn"},
        // Not a port name: a printer on the network called so.
        {"COMPUTER:9100", J::Jaringan, "COMPUTER", 9100, "COMPUTER:9100"},
    };
    for (const auto& c : cases) {
        auto s = bacaSambungan(c.in);
        ASSERT_TRUE(s) << c.in;
        EXPECT_EQ(s->jenis, c.jenis) << c.in;
        EXPECT_EQ(s->tujuan, c.tujuan) << c.in;
        EXPECT_EQ(s->port, c.port) << c.in;
        EXPECT_EQ(teksSambungan(*s), c.back) << c.in;
    }
    // Refused: port 0, a non-numeric or empty port, an empty queue name, and an empty host.
    for (const char* bad : {"host:0", "host:abc", "host:", "cups:", "windows:", ":9100"}) EXPECT_FALSE(bacaSambungan(bad)) << bad;
}

// The other system's print queue is refused with a message that names the kind to use instead.
TEST(PrinterConnection, OtherSystemsQueueIsRefused) {
#ifdef _WIN32
    const char* other = "cups:Struk";
    const char* hint = "windows:NAMA";
#else
    const char* other = "windows:Struk";
    const char* hint = "cups:NAMA";
#endif
    auto s = bacaSambungan(other);
    ASSERT_TRUE(s);
    // Both sending and checking must fail, each with a message that names the connection kind to
    // use on this system.
    for (const auto& r : {sendToPrinter(*s, "x", std::chrono::seconds(5)), periksaPrinter(*s)}) {
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().msg.find(hint), std::string::npos) << r.error().msg;
    }
}

}  // namespace
}  // namespace kel
