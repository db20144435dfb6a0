// The program with its own database server, started as a child process the way the desktop menu
// starts it (no database named by the environment, a fresh data folder: the first start prepares
// the server itself): the server is watched and started again when it dies, one program runs per
// data folder, and the command line answers without starting anything.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "sales_fixture.hpp"
#include "support/served_program.hpp"
#include "support/test_db.hpp"

namespace kel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::vector<std::string> kDatabaseVariables = {"KASIR_DB_HOST", "KASIR_DB_PORT", "KASIR_DB_USER",
                                                     "KASIR_DB_PASSWORD", "KASIR_DB_NAME", "KASIR_DB_CHARSET"};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int serverPid(const fs::path& data) {
    std::ifstream in(data / "mysql" / "mysqld.pid");
    int pid = 0;
    in >> pid;
    return pid;
}

bool running(int pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// Server processes whose data folder is this one.
int serversOn(const fs::path& data) {
    const std::string want = "--datadir=" + (data / "mysql" / "data").string();
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string cmd = readFile(e.path() / "cmdline");
        if (cmd.find(want) != std::string::npos) ++n;
    }
    return n;
}

// The program in browser mode on its own server, on a data folder of the test's.
class OwnServer : public ::testing::Test {
protected:
    test::TempDir dir;
    fs::path data = dir.path() / "data";

    test::ServedProgram::Options options(const std::string& name) {
        test::ServedProgram::Options o;
        o.program = KEL_PROGRAM;
        o.port = test::freeLoopbackPort();
        o.token = "uji-" + name;
        o.dataDir = data.string();
        o.workDir = dir.str();
        o.logPath = (dir.path() / (name + ".log")).string();
        o.unsetEnv = kDatabaseVariables;
        o.startWait = 600s;  // the first start prepares a server: slow on a busy machine
        return o;
    }

    static nlohmann::json call(const test::ServedProgram::Options& o, const std::string& op, const nlohmann::json& args) {
        httplib::Client c("127.0.0.1", o.port);
        c.set_connection_timeout(2, 0);
        c.set_read_timeout(40, 0);
        auto r = c.Post("/api/" + op, httplib::Headers{{"Authorization", "Bearer " + o.token}}, args.dump(), "application/json");
        if (!r) return nlohmann::json{{"error", "tidak terhubung"}};
        return nlohmann::json::parse(r->body, nullptr, false);
    }

    static nlohmann::json checkout(const test::ServedProgram::Options& o, const std::string& key) {
        Transaction t = test::seededCart({test::line("001234", 1, 3500)});
        t.KunciPermintaan = key;
        return call(o, "PayAndPrint", nlohmann::json::array({toJSON(t)}));
    }
};

// SIGKILL of the program's own server: the program starts it again on the same data and port,
// reconnects, and the page hears it; a checkout sent again under its request key until it goes
// through is stored once.
TEST_F(OwnServer, KilledServerIsStartedAgainAndCheckoutsGoThrough) {
    auto o = options("jaga");
    test::ServedProgram program(o);
    ASSERT_TRUE(program.start()) << readFile(o.logPath);
    const nlohmann::json first = checkout(o, "sebelum");
    ASSERT_TRUE(first.contains("result")) << first.dump();

    // The socket sits in a folder only the program's user may enter.
    struct stat st {};
    ASSERT_EQ(::stat((data / "mysql" / "run").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::exists(data / "mysql" / "run" / "mysqld.sock"));
    EXPECT_FALSE(fs::exists(data / "mysql" / "mysqld.sock"));

    const int before = serverPid(data);
    const std::string port = readFile(data / "mysql" / "port");
    ASSERT_TRUE(running(before));
    ::kill(before, SIGKILL);
    const auto killed = Clock::now();

    nlohmann::json sale;
    int attempts = 0;
    while (Clock::now() - killed < 120s) {
        ++attempts;
        sale = checkout(o, "sesudah");
        if (sale.contains("result")) break;
        std::this_thread::sleep_for(200ms);
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed);
    ASSERT_TRUE(sale.contains("result")) << sale.dump() << "\n" << readFile(o.logPath);
    std::printf("[ukur] checkout diterima %lld ms sesudah server dibunuh (%d percobaan)\n",
                static_cast<long long>(took.count()), attempts);
    EXPECT_LT(took, 10s) << "a checkout goes through within 10 s of the server's death";
    EXPECT_TRUE(program.alive()) << "the program itself was not restarted";

    const int after = serverPid(data);
    EXPECT_NE(after, before);
    EXPECT_TRUE(running(after));
    EXPECT_EQ(readFile(data / "mysql" / "port"), port) << "the same port";
    // The same checkout sent once more answers the stored sale: it is stored once.
    const nlohmann::json again = checkout(o, "sesudah");
    ASSERT_TRUE(again.contains("result")) << again.dump();
    EXPECT_EQ(again["result"]["no"], sale["result"]["no"]);
    EXPECT_NE(sale["result"]["no"], first["result"]["no"]) << "the sale before the kill is still there";
    EXPECT_EQ(call(o, "ReconnectDatabase", nlohmann::json::array()).value("result", false), true);
    const nlohmann::json k = call(o, "GetKeadaanServer", nlohmann::json::array());
    ASSERT_TRUE(k.contains("result")) << k.dump();
    EXPECT_EQ(k["result"]["lokal"], true);
    EXPECT_EQ(k["result"]["platform"], "linux");
    EXPECT_EQ(k["result"]["log"], (data / "mysql" / "error.log").string());
    EXPECT_TRUE(k["result"]["pemberitahuan"].get<std::string>().starts_with("Server database lokal sempat berhenti"))
        << k.dump();

    program.stop();
    EXPECT_FALSE(running(after)) << "stopping the program stops its server";
}

// Two programs started at the same moment on one fresh data folder: one prepares and runs the
// server, the other hands over to it and ends; one server, prepared once, and nothing stopped
// under the one that runs. Then one more start while it runs, and one after it ended.
TEST_F(OwnServer, OneProgramPerDataFolder) {
    auto a = options("a"), b = options("b");
    test::ServedProgram pa(a), pb(b);
    bool startedA = false, startedB = false;
    std::thread ta([&] { startedA = pa.start(); }), tb([&] { startedB = pb.start(); });
    ta.join();
    tb.join();
    ASSERT_NE(startedA, startedB) << readFile(a.logPath) << "\n---\n" << readFile(b.logPath);
    auto& runs = startedA ? a : b;
    auto& other = startedA ? b : a;
    test::ServedProgram& runner = startedA ? pa : pb;
    test::ServedProgram& second = startedA ? pb : pa;
    std::string how;
    EXPECT_FALSE(second.alive(&how));
    EXPECT_EQ(how, "exit status 0");
    const std::string address = "http://127.0.0.1:" + std::to_string(runs.port) + "/?token=" + runs.token;
    EXPECT_NE(readFile(other.logPath).find("Kelantra sudah berjalan pada folder data ini (proses "), std::string::npos)
        << readFile(other.logPath);
    EXPECT_NE(readFile(other.logPath).find("buka alamatnya: " + address), std::string::npos) << readFile(other.logPath);
    const std::string logs = readFile(a.logPath) + readFile(b.logPath);
    auto times = [&](const std::string& line) {
        size_t n = 0;
        for (size_t p = logs.find(line); p != std::string::npos; p = logs.find(line, p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(times("[kelantra] Menyiapkan folder database toko"), 1u);
    EXPECT_EQ(times("[kelantra] Membuat database toko dan akun program"), 1u);
    EXPECT_EQ(times("[FATAL]"), 0u) << logs;
    EXPECT_EQ(serversOn(data), 1);
    EXPECT_TRUE(checkout(runs, "satu").contains("result")) << "nothing was stopped under the running program";

    // One more start while it runs: it hands over at once; the server stays.
    auto c = options("c");
    test::ServedProgram pc(c);
    EXPECT_FALSE(pc.start());
    EXPECT_FALSE(pc.alive(&how));
    EXPECT_EQ(how, "exit status 0");
    EXPECT_NE(readFile(c.logPath).find("buka alamatnya: " + address), std::string::npos) << readFile(c.logPath);
    EXPECT_TRUE(checkout(runs, "dua").contains("result"));
    EXPECT_EQ(serversOn(data), 1);

    // Once it has ended, the next start runs: on the same data.
    runner.stop();
    EXPECT_EQ(serversOn(data), 0);
    auto d = options("d");
    test::ServedProgram pd(d);
    ASSERT_TRUE(pd.start()) << readFile(d.logPath);
    const nlohmann::json sales = call(d, "ListSales", nlohmann::json::array({""}));
    ASSERT_TRUE(sales.contains("result")) << sales.dump();
    EXPECT_EQ(sales["result"].size(), 2u);
}

// The command line's questions are answered without a window, a server or a data folder.
TEST(ProgramCommandLine, HelpAndVersionStartNothing) {
    test::TempDir dir;
    const fs::path data = dir.path() / "data";
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string begins;
    } cases[] = {
        {{"--help"}, 0, "Pakai: kelantra [PILIHAN]\n"},
        {{"-h"}, 0, "Pakai: kelantra [PILIHAN]\n"},
        {{"--serve", "--help"}, 0, "Pakai: kelantra [PILIHAN]\n"},
        {{"--version"}, 0, "kelantra " KEL_VERSION "\n"},
        {{"--bukan-pilihan"}, 2, "pilihan tidak dikenal: --bukan-pilihan\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY KASIR_DATA_DIR='" + data.string() + "' '" KEL_PROGRAM "'";
        for (const auto& a : c.args) cmd += " '" + a + "'";
        cmd += " 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        ASSERT_TRUE(p);
        std::string out;
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        const int status = ::pclose(p);
        EXPECT_EQ(WEXITSTATUS(status), c.code) << out;
        EXPECT_TRUE(out.starts_with(c.begins)) << out;
        EXPECT_FALSE(fs::exists(data)) << "nothing was prepared";
    }
}

}  // namespace
}  // namespace kel
