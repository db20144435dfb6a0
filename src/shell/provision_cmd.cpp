/*
 * Runs the one-shot provisioning: checks the four arguments, strictly parses the port, and passes
 * it with the MySQL root and settings folder to provisionLocalDB, printing any failure to stderr.
 */
#include "shell/provision_cmd.hpp"

#include <cstdio>

#include "common/text.hpp"
#include "server/provision.hpp"

namespace kel {

int provisionCommand(const std::vector<std::string>& args) {
    // Wrong usage (argument count or first word) returns 2, while a bad port or a failed
    // provisioning returns 1.
    if (args.size() != 4 || args[0] != "--provision-local-db") {
        std::fprintf(stderr, "pakai: --provision-local-db PORT MYSQL_ROOT SETTINGS_DIR\n");
        return 2;
    }
    auto port = parseIntStrict(args[1]);
    if (!port) {
        std::fprintf(stderr, "provision database gagal: port bukan bilangan bulat: \"%s\"\n", args[1].c_str());
        return 1;
    }
    if (auto r = provisionLocalDB(static_cast<int>(*port), args[2], args[3]); !r) {
        std::fprintf(stderr, "provision database gagal: %s\n", r.error().msg.c_str());
        return 1;
    }
    return 0;
}

}  // namespace kel
