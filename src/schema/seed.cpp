// First-day data: default settings, the administrator, price and customer levels, the point rule,
// sample suppliers, customers and (on an empty product table) sample products. Runs at every
// opening; INSERT IGNORE puts back what is missing and never changes what exists.
#include <fmt/format.h>

#include "common/clock.hpp"
#include "common/pin.hpp"
#include "platform/platform.hpp"
#include "schema/ringkasan.hpp"
#include "schema/store.hpp"

namespace kel {

namespace {

// One name serves the kasir setting, the seeded administrator's display name and defaultKasirName,
// so the three agree.
const char* const kKasirBawaan = "Sari";

// One sample product; harga is the selling price, and the purchase price is derived from it at
// insert.
struct SampleProduct {
    const char* kode;
    const char* barcode;
    const char* nama;
    const char* satuan;
    double harga;
    double stok;
};

// Twenty-two products, codes 001234 to 001255, inserted together only while the product table has
// no row at all.
const SampleProduct kProducts[] = {
    {"001234", "8998866200011", "Mi Goreng Instan Rasa Original", "Pcs", 3500, 500},
    {"001235", "8998866200028", "Teh Botol Melati 350 ml", "Pcs", 4000, 200},
    {"001236", "8998866200035", "Air Mineral 600 ml", "Pcs", 3500, 300},
    {"001237", "8998866200042", "Roti Tawar Kupas", "Pcs", 15000, 40},
    {"001238", "8998866200059", "Beras Pandan Wangi 5 kg", "Karung", 65000, 25},
    {"001239", "8998866200066", "Minyak Goreng Sawit 2 L", "Botol", 35000, 60},
    {"001240", "8998866200073", "Gula Pasir 1 kg", "Pcs", 16000, 80},
    {"001241", "8998866200080", "Kopi Bubuk Robusta 165 g", "Pcs", 14500, 70},
    {"001242", "8998866200097", "Susu UHT Full Cream 1 L", "Pcs", 18500, 45},
    {"001243", "8998866200103", "Telur Ayam Negeri 1 kg", "Kg", 28000, 50},
    {"001244", "8998866200110", "Sabun Mandi Batang", "Pcs", 4500, 150},
    {"001245", "8998866200127", "Sampo Lidah Buaya 170 ml", "Botol", 23000, 35},
    {"001246", "8998866200134", "Pasta Gigi Mint", "Pcs", 12000, 90},
    {"001247", "8998866200141", "Kecap Manis 220 ml", "Botol", 11500, 55},
    {"001248", "8998866200158", "Mi Kuah Instan Rasa Ayam Bawang", "Pcs", 3200, 400},
    {"001249", "8998866200166", "Keripik Kentang 68 g", "Pcs", 10500, 120},
    {"001250", "8998866200173", "Tisu Wajah 250 Lembar", "Pack", 17000, 65},
    {"001251", "8998866200180", "Deterjen Bubuk 800 g", "Pack", 21000, 40},
    {"001252", "8998866200197", "Sarden Kaleng Saus Tomat 125 g", "Kaleng", 21000, 19},
    {"001253", "8998866200204", "Tepung Terigu Serbaguna 1 kg", "Pcs", 14500, 25},
    {"001254", "8998866200211", "Air Mineral 1,5 L", "Botol", 6000, 64},
    {"001255", "8998866200228", "Biskuit Kelapa", "Pcs", 9000, 38},
};

// The installation's first administrator PIN: four digits from KASIR_ADMIN_PIN, or none.
Result<std::string> initialAdminPinHash() {
    // When the variable is not set, the result is an empty hash text, which is stored as the
    // administrator's PIN. When it is set, it must pass the check below, or seeding fails and
    // opening stops.
    auto pin = platform::getenvCI("KASIR_ADMIN_PIN");
    if (!pin) return std::string();
    // Exactly four characters, each a digit from 0 to 9: 0427 passes, while 427, 04275 and 04a7
    // fail.
    bool ok = pin->size() == 4;
    for (char c : *pin) ok = ok && c >= '0' && c <= '9';
    if (!ok) return fail("seed users: KASIR_ADMIN_PIN harus tepat 4 digit angka (0-9); perbaiki lalu buka ulang aplikasi");
    return hashPin(*pin);
}

}  // namespace

std::string defaultKasirName() { return kKasirBawaan; }

Result<void> Store::seed() {
    auto& db = *pool_;
    // Taken once, so every row this run writes carries the same created_at and updated_at.
    const std::string now = fmtDateTime(clock::now());

    // Sample products, only on an empty product table.
    KTRY_SET(auto any, db.queryRow("SELECT 1 FROM produk LIMIT 1"));
    // An emptied product table counts as new: if every product is removed, the next opening adds
    // the samples again.
    if (!any) {
        // All the inserts and product records of the samples run in one transaction, so the set is
        // committed as a whole.
        auto r = db::inTransaction<void>(db, [&](db::Tx& tx) -> Result<void> {
            for (const auto& p : kProducts) {
                // The purchase price is 82 percent of the selling price; for example, 3500 gives
                // 2870. Minimum stock is 10, there is no category, and aktif is 1.
                KTRY(tx.exec("INSERT INTO produk (kode, barcode, nama, kategori_id, satuan, harga_beli, harga_jual, stok, "
                             "stok_min, aktif, created_at, updated_at) VALUES (?,?,?,NULL,?,?,?,?,10,1,?,?)",
                             {p.kode, p.barcode, p.nama, p.satuan, p.harga * 0.82, p.harga, p.stok, now, now}));
                // Each product's record goes through the same transaction as its row, with nullopt
                // where an earlier state would be.
                KTRY(catatProduk(tx, std::nullopt, KeadaanProduk{p.kode, p.nama, true}));
            }
            return {};
        });
        if (!r) return fail(wrap("seed produk", r.error()));
    }

    // Default settings. The shop's address, telephone and tax number stay empty until the owner
    // fills them in: a sample of them would be printed on every receipt and report as the shop's.
    const std::pair<const char*, const char*> settings[] = {
        {"nama_toko", "KELANTRA"},
        {"kasir", kKasirBawaan},
        {"ppn_rate", "0.11"},
        {"alamat", ""},
        {"telepon", ""},
        {"npwp", ""},
        {"printer", "EPSON TM-T82"},
    };
    // INSERT IGNORE only adds a key that is missing; a key the owner already set, say ppn_rate
    // 0.12, keeps its value.
    for (const auto& [k, v] : settings) {
        auto r = db.exec("INSERT IGNORE INTO settings (k, v) VALUES (?,?)", {k, v});
        if (!r) return fail(wrap("seed settings", r.error()));
    }

    // The administrator. The PIN is hashed only when the account is actually missing.
    KTRY_SET(auto admin, db.queryRow("SELECT id FROM users WHERE username = ?", {"kasir"}));
    // The account is found by the username kasir, so KASIR_ADMIN_PIN is read and checked only
    // while that row is missing. An existing administrator is never touched, and a malformed
    // variable then causes no failure.
    if (!admin) {
        KTRY_SET(std::string pinHash, initialAdminPinHash());
        KTRY(db.exec("INSERT IGNORE INTO users (username, nama, pin, role, aktif) VALUES (?,?,?,?,1)",
                     {"kasir", kKasirBawaan, pinHash, "ADMIN"}));
    }

    // Price levels.
    const std::tuple<const char*, const char*, int> levels[] = {{"ECERAN", "Eceran", 1}, {"GROSIR", "Grosir", 2}, {"GOLD", "Gold", 3}};
    // A row the table already holds is kept, since INSERT IGNORE skips duplicates, so a renamed or
    // reordered level survives each opening.
    for (const auto& [kode, nama, urutan] : levels) {
        auto r = db.exec("INSERT IGNORE INTO level_harga (kode, nama, urutan, aktif) VALUES (?,?,?,1)", {kode, nama, urutan});
        if (!r) return fail(wrap("seed level_harga", r.error()));
    }

    // Customer levels.
    struct Lvl {
        const char* kode;
        const char* nama;
        int minPoin;
        double diskon;
        double mult;
        int urutan;
        const char* harga;
    };
    // For example, MEMBER starts at 100 points with a 5 percent discount and a multiplier of 1.2,
    // and is mapped to the GROSIR price level.
    const Lvl custLevels[] = {{"REGULER", "Reguler", 0, 0, 1.0, 1, "ECERAN"},
                              {"MEMBER", "Member", 100, 5, 1.2, 2, "GROSIR"},
                              {"GOLD", "Gold", 500, 10, 1.5, 3, "GOLD"}};
    for (const auto& l : custLevels) {
        auto r = db.exec("INSERT IGNORE INTO level_pelanggan (kode, nama, min_poin, diskon_persen, poin_multiplier, urutan, "
                         "aktif) VALUES (?,?,?,?,?,?,1)",
                         {l.kode, l.nama, l.minPoin, l.diskon, l.mult, l.urutan});
        if (!r) return fail(wrap("seed level_pelanggan", r.error()));
    }

    // Map customer levels to price levels, never overwriting a mapping the user changed.
    for (const auto& l : custLevels) {
        // Runs after both level tables are filled, since the subquery reads level_harga. A price
        // code with no row gives NULL, which stays NULL and is tried again at the next opening.
        auto r = db.exec("UPDATE level_pelanggan SET harga_level_id = (SELECT id FROM level_harga WHERE kode = ?) "
                         "WHERE kode = ? AND harga_level_id IS NULL",
                         {l.harga, l.kode});
        if (!r) return fail(wrap("map level", r.error()));
    }

    // Suppliers.
    const std::tuple<const char*, const char*, const char*, const char*> suppliers[] = {
        {"SUP-0001", "PT Sumber Rejeki Abadi", "021-5550123", "Jl. Industri Raya No. 8, Bekasi"},
        {"SUP-0002", "CV Makmur Jaya Distribusi", "022-7310456", "Jl. Soekarno-Hatta No. 210, Bandung"},
    };
    for (const auto& [kode, nama, telp, alamat] : suppliers) {
        auto r = db.exec("INSERT IGNORE INTO supplier (kode, nama, telp, alamat, created_at) VALUES (?,?,?,?,?)",
                         {kode, nama, telp, alamat, now});
        if (!r) return fail(wrap("seed supplier", r.error()));
    }

    // Customers with their level.
    const std::tuple<const char*, const char*, const char*, const char*> customers[] = {
        {"PL-0001", "Budi Santoso", "081234560001", "REGULER"},
        {"PL-0002", "Dewi Lestari", "081234560002", "MEMBER"},
        {"PL-0003", "Agus Pratama", "081234560003", "GOLD"},
    };
    for (const auto& [kode, nama, telp, level] : customers) {
        // A customer level that cannot be found is not an error: levelId stays empty and the
        // customer is inserted without a level.
        auto lv = db.queryRow("SELECT id FROM level_pelanggan WHERE kode = ?", {level});
        if (!lv) return fail(wrap("seed pelanggan", lv.error()));
        std::optional<int64_t> levelId;
        if (*lv) levelId = (*lv)->i64(0);
        // A row that collides with an existing customer is skipped, so that customer's points and
        // level stay as they are.
        auto r = db.exec("INSERT IGNORE INTO pelanggan (kode, nama, telp, poin, level_id, created_at) VALUES (?,?,?,0,?,?)",
                         {kode, nama, telp, levelId, now});
        if (!r) return fail(wrap("seed pelanggan", r.error()));
    }

    // The point rule.
    KTRY_SET(auto rules, db.queryRow("SELECT COUNT(*) FROM aturan_poin"));
    // Guarded by a count instead of INSERT IGNORE: any existing rule, active or not, means nothing
    // is added, so an edited rule is never joined by the default one.
    if (rules && rules->i64(0) == 0) {
        auto r = db.exec("INSERT INTO aturan_poin (rupiah_per_poin, poin_per_rupiah, aktif) VALUES (?, ?, 1)",
                         {kRupiahPerPoinBawaan, kPoinPerRupiahBawaan});
        if (!r) return fail(wrap("seed aturan_poin", r.error()));
    }
    return {};
}

}  // namespace kel
