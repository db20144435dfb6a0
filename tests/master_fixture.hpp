#pragma once
// Shared set-up of the master-data tests: a fresh store on the private MariaDB, and an App (with
// or without a reachable database) whose master-data operations are called through the table.
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/operations.hpp"
#include "store/produk.hpp"
#include "support/test_db.hpp"

namespace kel::test {

// A fresh database for one test, with schema and first-run data.
class MasterDB : public ::testing::Test {
protected:
    void SetUp() override {
        store = openFreshStore("master");
        ASSERT_TRUE(store);
    }
    void TearDown() override {
        if (store) {
            const std::string name = store->cfg().Database;
            store->Close();
            dropDatabase(name);
        }
    }
    db::Pool& sql() { return store->DB(); }
    void exec(const std::string& stmt, const db::Args& args = {}) {
        auto r = store->DB().exec(stmt, args);
        ASSERT_TRUE(r) << stmt << ": " << r.error().msg;
    }
    int64_t count(const std::string& stmt, const db::Args& args = {}) {
        auto r = store->DB().queryRow(stmt, args);
        EXPECT_TRUE(r && *r) << stmt;
        return r && *r ? (*r)->i64(0) : -1;
    }
    StorePtr store;
};

// An App built from the environment: a fresh database, or (withDB false) a server that refuses
// connections, so every operation meets "no store".
class MasterApp {
public:
    explicit MasterApp(bool withDB) {
        env.set("KASIR_DATA_DIR", dir.str());
        env.set("KASIR_DB_HOST", "127.0.0.1");
        env.set("KASIR_DB_USER", "root");
        env.set("KASIR_DB_PASSWORD", "");
        if (withDB) {
            Config c = freshConfig("masterapp");
            dbName = c.DB.Database;
            env.set("KASIR_DB_PORT", std::to_string(c.DB.Port));
            env.set("KASIR_DB_NAME", dbName);
        } else {
            env.set("KASIR_DB_PORT", "1");
            env.set("KASIR_DB_NAME", "tidak_ada");
        }
        StdoutCapture quiet;  // the "[FATAL] database:" line of a failed start
        app = std::make_unique<App>();
        registerMasterOps(table);
    }
    ~MasterApp() {
        app.reset();
        if (!dbName.empty()) dropDatabase(dbName);
    }
    // The answer body of one operation: {"result": ...} or {"error": "..."}.
    json call(const std::string& op, json args = json::array()) {
        auto out = table.call(*app, op, args);
        EXPECT_EQ(out.status, 200) << op << " " << out.body.dump();
        return out.body;
    }
    OpOutcome raw(const std::string& op, json args) { return table.call(*app, op, args); }

    TempDir dir;
    EnvGuard env;
    std::string dbName;
    std::unique_ptr<App> app;
    Dispatcher table;
};

}  // namespace kel::test
