#include "shell/desktop.hpp"

namespace kel {

Result<void> runDesktop(App&) { return fail("jendela desktop belum tersedia di build ini; jalankan dengan --serve"); }

}  // namespace kel
