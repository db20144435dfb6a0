#pragma once
// Backup and restore of the whole shop database with the MySQL/MariaDB command-line tools
// (mysqldump writes an SQL file, mysql reads one back), run as child processes. Backups live in
// the data folder's `backup` subfolder; a restore accepts only the program's own files from there
// and first makes a fresh backup of the current data so that a wrong restore can be undone.
#include <string>
#include <vector>

#include "common/record.hpp"
#include "common/result.hpp"
#include "db/config.hpp"
#include "schema/store.hpp"

namespace kel {

struct BackupInfo {
    std::string Nama;
    std::string Path;
    int64_t SizeKB = 0;
    std::string Waktu;
    std::string Database;
    // Made by a restore just before it replaced the data (its name ends "-pengaman.sql").
    bool Pengaman = false;
    KEL_FIELDS(BackupInfo, F("nama", &BackupInfo::Nama), F("path", &BackupInfo::Path),
               F("sizeKb", &BackupInfo::SizeKB), F("waktu", &BackupInfo::Waktu),
               F("database", &BackupInfo::Database), F("pengaman", &BackupInfo::Pengaman))
};

// The tools' file names on this platform.
extern const char* const kMysqldumpTool;
extern const char* const kMysqlTool;

// Finds a MySQL command-line tool: beside the program (programDir/mysql/bin/NAME, then
// programDir/bin/NAME), then the search path (then, on Windows, the usual installation folders).
// Fails with the "... tidak ditemukan" message naming the tool.
Result<std::string> cariMySQLTool(const std::string& name);
Result<std::string> cariMySQLTool(const std::string& name, const std::string& programDir);

// Connection arguments for a tool; the password is never among them (it travels in MYSQL_PWD).
std::vector<std::string> argumenKoneksiMySQL(const DBConfig& c, bool denganDatabase);

// Creates a new, empty, owner-only backup file "kasir-YYYYMMDD-HHMMSS.mmm-DIGITS.sql" in the
// folder ("...-DIGITS-pengaman.sql" for a restore's safety backup), exclusively (an existing name
// is never reused), and returns its full path.
Result<std::string> namaBackupBaru(const std::string& folder, bool pengaman = false);

// True when some line of the file contains "CREATE TABLE"; false for a line longer than 4 MiB
// or a file that cannot be read.
bool isiPunyaCreateTable(const std::string& path);

// Data folder + "backup".
std::string backupDir();

// Both read the configuration afresh and take the store only once it is needed, so that a missing
// configuration or a refused file is answered before a missing database.
Result<std::string> BackupDB(const StoreSource& source);
Result<std::vector<BackupInfo>> ListBackups();
Result<void> RestoreDB(const StoreSource& source, const std::string& path);

}  // namespace kel
