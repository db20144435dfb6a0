#include "db/dialect.hpp"

#include "common/text.hpp"

namespace kel::dialect {

bool isMariaDB(const std::string& versionText) { return lowerASCII(versionText).find("mariadb") != std::string::npos; }
// MySQL 8's default collation ignores letter case and accents but not trailing blanks (NO PAD);
// MariaDB's closest match is the NO PAD variant of the Unicode 5.2 collation, so "ABC" and
// "ABC " stay two codes on both servers.
std::string collation(const std::string& versionText, const std::string& charset) {
    return charset + (isMariaDB(versionText) ? "_unicode_520_nopad_ci" : "_0900_ai_ci");
}

}  // namespace kel::dialect
