#pragma once
// Shared set-up of the master-data tests: a fresh store per test, and an App (with or without a
// reachable database) whose operations are called through the table.
#include <gtest/gtest.h>

#include "store/produk.hpp"
#include "support/app_env.hpp"
#include "support/test_db.hpp"

namespace kel::test {

using MasterDB = StoreTest;

}  // namespace kel::test
