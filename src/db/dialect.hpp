#pragma once
// Differences between the server flavours (MySQL 8 and MariaDB) live here and nowhere else.
#include <string>

namespace kel::dialect {

bool isMariaDB(const std::string& versionText);
// The accent- and case-insensitive collation of the charset on this server flavour.
std::string collation(const std::string& versionText, const std::string& charset);

}  // namespace kel::dialect
