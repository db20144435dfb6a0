#pragma once
// config.json, the data folders and the connection parameters derived from them.
#include <map>
#include <string>

#include "common/record.hpp"
#include "common/result.hpp"
#include "db/db.hpp"

namespace kel {

struct DBConfig {
    std::string Host = "127.0.0.1";
    int Port = 3306;
    std::string User = "root";
    std::string Password;
    std::string Database = "kelantra_db";
    std::string Charset = "utf8mb4";

    bool operator==(const DBConfig&) const = default;
    db::ConnParams connParams(bool withDatabase) const;
    json Redacted() const;
};

struct Config {
    DBConfig DB;
    std::string ShopName = "KELANTRA";
    std::string Printer = "EPSON TM-T82";
};

struct DBInfo {
    std::string Host;
    int Port = 0;
    std::string User;
    std::string Password;
    std::string Database;
    std::string ServerVer;
    int MaxOpenConn = 0;
    bool Connected = false;  // whether the program holds an open store on this server
    KEL_FIELDS(DBInfo, F("host", &DBInfo::Host), F("port", &DBInfo::Port), F("user", &DBInfo::User),
               F("password", &DBInfo::Password), F("database", &DBInfo::Database),
               F("serverVer", &DBInfo::ServerVer), F("maxOpenConn", &DBInfo::MaxOpenConn),
               F("connected", &DBInfo::Connected))
};

// What reaches SQL text or a command line unquoted: the character set must be one the schema's
// collations exist for, and the database name must not begin with "-" (the MySQL tools would
// take it for an option).
Result<void> periksaDBConfig(const DBConfig& c);

// "••••••" when a password is set, "(kosong)" when empty.
std::string maskPassword(const std::string& pw);

std::string appDir();
std::string dataDir();
bool installedSystemWide();
bool writableDir(const std::string& dir);
// A folder programs are installed into for every user of the machine (/usr/bin, /usr/local/bin,
// /opt/NAME/bin, a "Program Files" folder on Windows). It never becomes the data folder, even when
// the one running the program (root, an administrator) may write there; a program folder of its
// own (an unpacked copy) does when it is writable.
bool systemProgramFolder(const std::string& dir);
std::string configPath();

// Returns the configuration and the loading error (if any); the configuration holds at least the
// defaults even when there is an error.
std::pair<Config, std::optional<Error>> LoadConfig();
Result<void> SaveConfig(const Config& cfg);
json encodeConfig(const Config& cfg);

}  // namespace kel
