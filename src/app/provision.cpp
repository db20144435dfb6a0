/*
 * Local database provisioning answers only a failure, whatever its arguments.
 */
#include "app/provision.hpp"

namespace kel {

Result<void> provisionLocalDB(int, const std::string&, const std::string&) {
    return fail("provisioning database lokal belum tersedia di build ini");
}

}  // namespace kel
