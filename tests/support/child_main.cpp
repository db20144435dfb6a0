// A small Windows program the Windows tests start as a child, as the Linux tests start /bin/sh:
//   kel_test_child args A B ...    writes its arguments, each followed by "|", to standard error
//   kel_test_child env NAME        writes the variable's value to standard error
//   kel_test_child stdin           copies standard input to standard error
//   kel_test_child exit N          writes "keluar" to standard output, "salah" to standard error, exits N
//   kel_test_child crash           ends with an access violation
//   kel_test_child server          waits on the event MySQLShutdown<its pid>, as a MariaDB server
//                                  does, and ends when it is set
//   kel_test_child parent FILE     starts "kel_test_child sleep" as the program starts its children,
//                                  writes the child's process id to FILE and waits until it is ended
// Built as kel_test_opener, it stands in for the program that opens files (every argument appended
// as a line to the file KEL_OPENER_LOG names).
// Its arguments come from the C runtime (argv), which splits the command line Windows hands over:
// what the tests compare is what a program started by ours really receives.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/process.hpp"

namespace {

#ifdef KEL_TEST_OPENER
int record(int argc, char** argv) {
    const char* log = std::getenv("KEL_OPENER_LOG");
    if (!log) return 2;
    FILE* f = std::fopen(log, "ab");
    if (!f) return 2;
    for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    // The bytes as written, as a Linux program's: no line ends turned into CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#ifdef KEL_TEST_OPENER
    return record(argc, argv);
#endif
    if (argc < 2) return 2;
    const std::string what = argv[1];
    if (what == "args") {
        for (int i = 2; i < argc; ++i) std::fprintf(stderr, "%s|", argv[i]);
        return 0;
    }
    if (what == "env" && argc == 3) {
        if (const char* v = std::getenv(argv[2])) std::fputs(v, stderr);
        return 0;
    }
    if (what == "stdin") {
        char buf[4096];
        while (size_t n = std::fread(buf, 1, sizeof buf, stdin)) std::fwrite(buf, 1, n, stderr);
        return 0;
    }
    if (what == "exit" && argc == 3) {
        std::puts("keluar");
        std::fputs("salah\n", stderr);
        return std::atoi(argv[2]);
    }
    if (what == "crash") {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
        return 0;
    }
    if (what == "sleep") {
        ::Sleep(INFINITE);
        return 0;
    }
    if (what == "server") {
        const std::string name = "MySQLShutdown" + std::to_string(::GetCurrentProcessId());
        HANDLE stop = ::CreateEventA(nullptr, FALSE, FALSE, name.c_str());
        ::WaitForSingleObject(stop, INFINITE);
        return 0;
    }
    if (what == "parent" && argc == 3) {
        auto child = kel::platform::startProcess({argv[0], {"sleep"}, {}, -1});
        if (!child) return 2;
        if (FILE* f = std::fopen(argv[2], "w")) {
            std::fprintf(f, "%d\n", *child);
            std::fclose(f);
        }
        ::Sleep(INFINITE);
        return 0;
    }
    return 2;
}
