#include "store/produk.hpp"

#include <cmath>

#include <fmt/format.h>

#include "common/clock.hpp"
#include "common/text.hpp"
#include "platform/letters.hpp"
#include "schema/ringkasan.hpp"
#include "schema/trigram.hpp"
#include "store/periksa.hpp"
#include "store/pricing.hpp"

namespace kel {

namespace {

// Receipts, counts and returns may leave a fraction of stock; the cashier sees whole units.
constexpr const char* kProductFields =
    "SELECT p.kode, p.nama, p.harga_jual AS harga, p.satuan, p.barcode, TRUNCATE(p.stok, 0) AS stok";
const std::string kProductCols = std::string(kProductFields) + " FROM produk p ";
constexpr const char* kRowCols =
    "SELECT p.kode, p.barcode, p.nama, COALESCE(k.nama,'') AS kategori, p.satuan, p.harga_beli AS hargaBeli, "
    "p.harga_jual AS hargaJual, p.stok, p.stok_min AS stokMin, p.aktif FROM produk p "
    "LEFT JOIN kategori k ON k.id = p.kategori_id ";

// A product's state as its search keys see it, its row locked until the transaction ends.
Result<std::optional<KeadaanProduk>> keadaanTerkunci(db::Tx& tx, const std::string& kode) {
    return tx.queryRow<KeadaanProduk>("SELECT kode, nama, aktif = 1 AS aktif FROM produk WHERE kode = ? FOR UPDATE", {kode});
}

// Decodes one UTF-8 sequence at s[i]; returns the code point and advances i, or -1 (and one byte)
// for an invalid sequence.
long decodeUTF8(const std::string& s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return -1;
    }
    long cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c >> 6) != 2) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += len;
    return cp;
}

void encodeUTF8(long cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string upperText(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t start = i;
        long cp = decodeUTF8(s, i);
        if (cp < 0) {
            out += s[start];
            continue;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp >= 'a' && cp <= 'z' ? cp - 32 : cp);
        } else {
            encodeUTF8(platform::upperLetter(cp), out);
        }
    }
    return out;
}

std::string kodeKategori(const std::string& trimmedName) {
    std::string k = trimmedName;
    for (char& c : k)
        if (c == ' ') c = '_';
    return upperText(k);
}

Result<std::vector<Product>> Products(Store& s) {
    return s.DB().query<Product>(kProductCols + "WHERE aktif = 1 ORDER BY nama");
}

Result<std::vector<Product>> SearchProducts(Store& s, const std::string& query) {
    const std::string t = trim(query);
    const std::string q = lowerASCII(t);
    if (q.empty()) return Products(s);
    // The text goes into the pattern as typed: a "%" or "_" of the user is a wildcard.
    const std::string p = "%" + q + "%";
    const std::string match = "(LOWER(p.kode) LIKE ? OR LOWER(p.nama) LIKE ? OR p.barcode = ?)";
    auto keys = trigramPola(q);
    if (!keys) {
        // Too short, or not plain text: every product is looked at.
        return s.DB().query<Product>(
            kProductCols + "WHERE p.aktif = 1 AND " + match + " ORDER BY p.nama LIMIT 200", {p, p, t});
    }
    // The products carrying the rarest piece of the text, read in name order until 200 match;
    // products whose text the pieces do not cover are always read, and a whole barcode too.
    constexpr int kHitungSampai = 300;
    std::string sql;
    db::Args args;
    for (const auto& k : *keys) {
        sql += fmt::format("{}(SELECT COUNT(*) FROM (SELECT 1 FROM produk_trigram WHERE tri = ? LIMIT ?) a{})",
                           args.empty() ? "SELECT " : ", ", args.size());
        args.insert(args.end(), {k, kHitungSampai});
    }
    KTRY_SET(auto jumlah, s.DB().queryRow(sql, args));
    size_t langka = 0;
    for (size_t i = 1; jumlah && i < keys->size(); ++i)
        if (jumlah->i64(i) < jumlah->i64(langka)) langka = i;
    const std::string bagian =
        "(SELECT t.kode FROM produk_trigram t WHERE t.tri = ? AND t.aktif = 1 AND (LOWER(t.kode) LIKE ? "
        "OR LOWER(t.nama) LIKE ?) ORDER BY t.nama, t.kode LIMIT 200)";
    return s.DB().query<Product>(kProductCols + "JOIN (" + bagian + " UNION " + bagian +
                                     " UNION (SELECT kode FROM produk WHERE barcode = ? AND aktif = 1)) c "
                                     "ON c.kode = p.kode WHERE p.aktif = 1 AND " + match +
                                     " ORDER BY p.nama, p.kode LIMIT 200",
                                 {(*keys)[langka], p, p, trigramKhusus(), p, p, t, p, p, t});
}

namespace {

// The active product whose code or barcode is the trimmed text, read by `select` (the statement up
// to its FROM, over the product `p`) with its placeholders bound to `args`.
template <Record T>
Result<std::optional<T>> findExact(Store& s, const std::string& text, const std::string& select, db::Args args) {
    const std::string t = trim(text);
    // An empty text would match every product without a barcode (barcode = ''): nothing was
    // scanned, so nothing is found.
    if (t.empty()) return std::optional<T>{};
    args.insert(args.end(), {t, t});
    return s.DB().queryRow<T>(select + " FROM produk p WHERE p.aktif = 1 AND (p.kode = ? OR p.barcode = ?) LIMIT 1",
                              args);
}

}  // namespace

Result<std::optional<Product>> FindExact(Store& s, const std::string& text) {
    return findExact<Product>(s, text, kProductFields, {});
}

Result<std::optional<PricedProduct>> FindExactPriced(Store& s, const std::string& text, const std::string& levelKode) {
    return findExact<PricedProduct>(s, text, std::string(kProductFields) + ", " + kHargaDiLevelSql + " AS hargaLevel",
                                    {levelKode});
}

Result<std::optional<ProductRow>> GetProductRow(Store& s, const std::string& kode) {
    return s.DB().queryRow<ProductRow>(std::string(kRowCols) + "WHERE p.kode = ?", {trim(kode)});
}

Result<std::vector<ProductRow>> ListProductRows(Store& s, const std::string& query, int limit) {
    const std::string q = lowerASCII(trim(query));
    std::string sql = kRowCols;
    db::Args args;
    if (!q.empty()) {
        const std::string p = "%" + q + "%";
        sql += "WHERE LOWER(p.nama) LIKE ? OR LOWER(p.kode) LIKE ? OR p.barcode LIKE ? ";
        args = {p, p, p};
    }
    sql += "ORDER BY p.nama LIMIT ?";
    args.emplace_back(limit < 1 ? 200 : limit);
    return s.DB().query<ProductRow>(sql, args);
}

namespace {

// The prices and stock figures a product form may carry.
Result<void> periksaAngkaProduk(const ProductRow& p) {
    KTRY(periksaHarga(p.HargaBeli, "harga beli"));
    KTRY(periksaHarga(p.HargaJual, "harga jual"));
    KTRY(periksaJumlah(p.StokMin, "stok minimum"));
    return {};
}

// The id of the category named `nama` (letter case and accents aside, as the column compares).
Result<std::optional<int64_t>> kategoriBernama(db::Pool& db, const std::string& nama) {
    KTRY_SET(auto row, db.queryRow("SELECT id FROM kategori WHERE nama = ? ORDER BY id LIMIT 1", {nama}));
    if (!row) return std::optional<int64_t>{};
    return std::optional<int64_t>{row->i64(0)};
}

}  // namespace

Result<void> SaveProduct(Store& s, const ProductRow& p, bool baru, std::optional<double> stokSemula) {
    auto& db = s.DB();
    KTRY(periksaAngkaProduk(p));
    const bool stokTetap = !baru && stokSemula && *stokSemula == p.Stok;
    const std::string now = fmtDateTime(clock::now());
    // A form opened for a new product never replaces one that has the code already.
    if (baru) {
        KTRY_SET(auto ada, db.queryRow<KodeNama>("SELECT kode, nama FROM produk WHERE kode = ?", {p.Kode}));
        if (ada) return fail(fmt::format("Kode {} sudah dipakai oleh {}", ada->kode, ada->nama));
    }
    // Stock typed by hand is a whole count of what is on the shelf; a stock that sales took below
    // zero may be sent back unchanged with the rest of an edited product.
    if (stokTetap) {
        // The stock is not written: nothing to check.
    } else if (p.Stok < 0 || !std::isfinite(p.Stok)) {
        KTRY_SET(auto lama, db.queryRow("SELECT stok FROM produk WHERE kode = ?", {p.Kode}));
        if (baru || !lama || lama->f64(0) != p.Stok) return fail("stok harus angka 0 atau lebih");
    } else {
        KTRY(periksaJumlah(p.Stok, "stok"));
    }
    std::optional<int64_t> kategoriID;
    const std::string kat = trim(p.Kategori);
    if (!kat.empty()) {
        // The category is found by its name first, whatever its code: only a name not known yet
        // makes a new one. IGNORE keeps an existing category with the derived code as it is, and
        // cuts a code longer than the column instead of refusing it.
        KTRY_SET(kategoriID, kategoriBernama(db, kat));
        if (!kategoriID) {
            KTRY(db.exec("INSERT IGNORE INTO kategori (kode, nama, created_at) VALUES (?,?,?)", {kodeKategori(kat), kat, now}));
            // The product follows the category by name; a failed lookup saves it without one.
            auto found = kategoriBernama(db, kat);
            if (found) kategoriID = *found;
        }
    }
    // The product and its search keys change together.
    return db::inTransaction<void>(db, [&](db::Tx& tx) -> Result<void> {
        KTRY_SET(auto lama, keadaanTerkunci(tx, p.Kode));
        if (baru && lama) return fail(fmt::format("Kode {} sudah dipakai oleh {}", lama->kode, lama->nama));
        KTRY(tx.exec(
            "INSERT INTO produk (kode, barcode, nama, kategori_id, satuan, harga_beli, harga_jual, stok, stok_min, aktif, "
            "created_at, updated_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?) ON DUPLICATE KEY UPDATE barcode = VALUES(barcode), "
            "nama = VALUES(nama), kategori_id = VALUES(kategori_id), satuan = VALUES(satuan), "
            "harga_beli = VALUES(harga_beli), harga_jual = VALUES(harga_jual), stok = IF(?, stok, VALUES(stok)), "
            "stok_min = VALUES(stok_min), aktif = VALUES(aktif), updated_at = VALUES(updated_at)",
            {p.Kode, p.Barcode, p.Nama, kategoriID, p.Satuan, p.HargaBeli, p.HargaJual, p.Stok, p.StokMin,
             p.Aktif == 1 ? 1 : 0, now, now, stokTetap ? 1 : 0}));
        // An existing product keeps its code as stored (the comparison ignores letter case).
        KTRY_SET(auto baruKeadaan, keadaanTerkunci(tx, p.Kode));
        if (!baruKeadaan) return {};
        return catatProduk(tx, lama, *baruKeadaan);
    });
}

Result<void> DeleteProduct(Store& s, const std::string& kode) {
    return db::inTransaction<void>(s.DB(), [&](db::Tx& tx) -> Result<void> {
        KTRY_SET(auto lama, keadaanTerkunci(tx, kode));
        KTRY(tx.exec("UPDATE produk SET aktif = 0, updated_at = ? WHERE kode = ?", {fmtDateTime(clock::now()), kode}));
        if (!lama) return {};
        KeadaanProduk baru = *lama;
        baru.aktif = false;
        return catatProduk(tx, lama, baru);
    });
}

Result<std::vector<KategoriRow>> ListKategori(Store& s) {
    return s.DB().query<KategoriRow>("SELECT k.kode, k.nama, COUNT(p.kode) AS jumlahProduk FROM kategori k "
                                     "LEFT JOIN produk p ON p.kategori_id = k.id GROUP BY k.id, k.kode, k.nama "
                                     "ORDER BY k.nama");
}

Result<void> SaveKategori(Store& s, const KategoriRow& k, bool baru) {
    auto& db = s.DB();
    if (baru) {
        // A new category takes neither a code nor a name that another one carries already.
        KTRY_SET(auto kode, db.queryRow<KodeNama>("SELECT kode, nama FROM kategori WHERE kode = ?", {k.Kode}));
        if (kode) return fail(fmt::format("Kode {} sudah dipakai oleh {}", kode->kode, kode->nama));
        KTRY_SET(auto nama, db.queryRow<KodeNama>("SELECT kode, nama FROM kategori WHERE nama = ?", {trim(k.Nama)}));
        if (nama) return fail(fmt::format("Kategori {} sudah ada dengan kode {}", nama->nama, nama->kode));
    }
    KTRY(db.exec("INSERT INTO kategori (kode, nama, created_at) VALUES (?,?,?) "
                 "ON DUPLICATE KEY UPDATE nama = VALUES(nama)",
                 {k.Kode, k.Nama, fmtDateTime(clock::now())}));
    return {};
}

Result<void> DeleteKategori(Store& s, const std::string& kode) {
    KTRY(s.DB().exec("DELETE FROM kategori WHERE kode = ?", {kode}));
    return {};
}

}  // namespace kel
