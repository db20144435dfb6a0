#pragma once
// An App opened from the environment, as the program opens it: on a fresh copy of the shop
// database, or on a server that refuses connections so that every operation meets the missing
// store. Operations are called by name through the program's operation table.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app.hpp"
#include "app/operations.hpp"
#include "support/test_db.hpp"

namespace kel::test {

class AppOn {
public:
    enum Database { Fresh, Unreachable };

    explicit AppOn(Database which = Fresh) {
        env.set("KASIR_DATA_DIR", dir.str());
        env.set("KASIR_DB_HOST", "127.0.0.1");
        env.set("KASIR_DB_USER", "root");
        env.set("KASIR_DB_PASSWORD", "");
        if (which == Fresh) {
            const Config c = copiedConfig("app");
            dbName = c.DB.Database;
            env.set("KASIR_DB_PORT", std::to_string(c.DB.Port));
            env.set("KASIR_DB_NAME", dbName);
        } else {
            env.set("KASIR_DB_PORT", "1");  // nothing listens there
            env.set("KASIR_DB_NAME", "tidak_ada");
        }
        StdoutCapture quiet;  // the "[FATAL] database:" line of a failed start
        app = std::make_unique<App>();
    }
    ~AppOn() {
        app.reset();
        if (!dbName.empty()) dropDatabase(dbName);
    }
    AppOn(const AppOn&) = delete;
    AppOn& operator=(const AppOn&) = delete;

    // The App's store; fails the test when there is none.
    StorePtr store() {
        auto s = app->db();
        EXPECT_TRUE(s) << (s ? "" : s.error().msg);
        return s ? *s : nullptr;
    }
    // Status and body of one operation.
    OpOutcome raw(const std::string& op, const json& args) const { return operations().call(*app, op, args); }
    // The body of one operation, {"result": ...} or {"error": "..."}; a status other than 200
    // fails the test.
    json call(const std::string& op, const json& args = json::array()) const {
        auto out = raw(op, args);
        EXPECT_EQ(out.status, 200) << op << " " << out.body.dump();
        return out.body;
    }
    // The same with the arguments written out one by one (a braced list of two texts would make a
    // JSON object, not an array).
    template <class... A>
    json callWith(const std::string& op, const A&... args) const {
        return call(op, json::array({json(args)...}));
    }
    // The result of a call that must succeed.
    template <class... A>
    json ok(const std::string& op, const A&... args) const {
        json body = callWith(op, args...);
        EXPECT_TRUE(body.contains("result")) << op << " " << body.dump();
        return body.contains("result") ? body["result"] : json();
    }

    TempDir dir;
    EnvGuard env;
    std::string dbName;
    std::unique_ptr<App> app;
};

}  // namespace kel::test
