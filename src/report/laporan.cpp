#include "report/laporan.hpp"

#include <optional>
#include <tuple>

#include <fmt/format.h>

#include "common/clock.hpp"
#include "report/rekap_baca.hpp"

namespace kel {

namespace {

// A period filter: the opening text (a WHERE with the fixed condition, or nothing) followed by the
// bounds that are given, with their values collected for binding.
struct Filter {
    std::string sql;
    db::Args args;
};

Filter periodFilter(const std::string& base, const std::string& col, const std::string& dari,
                    const std::string& sampai) {
    Filter f;
    f.sql = base;
    auto add = [&](const std::string& cond, const std::string& v) {
        f.sql += f.sql.empty() ? " WHERE " : " AND ";
        f.sql += cond;
        f.args.emplace_back(v);
    };
    if (!dari.empty()) add(col + " >= ?", dari);
    if (!sampai.empty()) add(col + " <= ?", sampai);
    return f;
}

// The sales of a period summed per day, per payment method and per cashier. `jumlah` names the
// count and the sum (`trx` and `omzet`), `asal` is the FROM and WHERE text of the period.
Result<void> rincianPenjualan(db::Pool& pool, LaporanPenjualan& lp, const std::string& jumlah, const std::string& asal,
                              const db::Args& args) {
    auto per = [&](const char* kolom) {
        return fmt::format("SELECT {0}, {1}{2} GROUP BY {0} ORDER BY {0}", kolom, jumlah, asal);
    };
    KTRY_SET(lp.Harian, pool.query<LaporanHarian>(per("tanggal"), args));
    KTRY_SET(lp.PerMetode, pool.query<LaporanMetode>(per("metode"), args));
    KTRY_SET(lp.PerKasir, pool.query<LaporanKasir>(per("kasir"), args));
    return {};
}

// The sales returns of the period (by the day they were recorded): their value, and the cost of
// the goods that came back, at the purchase price captured on the sale they undo (the product's
// present purchase price for a return whose sale has no such line).
Result<void> returLaba(db::Pool& pool, const std::string& dari, const std::string& sampai, LabaRugi& lr) {
    const Filter f = periodFilter(" WHERE r.tipe = 'PENJUALAN'", "r.tanggal", dari, sampai);
    KTRY_SET(auto r, pool.queryRow(
                         "SELECT COALESCE(SUM(ri.total),0) AS returPenjualan, COALESCE(SUM(ri.qty * COALESCE((SELECT "
                         "SUM(pi.harga_beli * pi.qty) / NULLIF(SUM(pi.qty),0) FROM penjualan_item pi WHERE "
                         "pi.penjualan_id = r.ref_id AND pi.kode = ri.kode), pr.harga_beli, 0)),0) AS hppRetur "
                         "FROM retur r JOIN retur_item ri ON ri.retur_id = r.id "
                         "LEFT JOIN produk pr ON pr.kode = ri.kode" +
                             f.sql,
                         f.args));
    if (r) KTRY(db::fromRow(*r, lr));
    return {};
}

// The net figures from the gross sales, PPN, returns and costs.
LabaRugi labaDari(LabaRugi lr) {
    lr.PenjualanBersih = lr.Omzet - lr.PPN - lr.ReturPenjualan;
    lr.HPP = lr.HPPPenjualan - lr.HPPRetur;
    lr.LabaKotor = lr.PenjualanBersih - lr.HPP;
    lr.MarginPct = lr.PenjualanBersih > 0 ? lr.LabaKotor / lr.PenjualanBersih * 100 : 0;
    return lr;
}

}  // namespace

Result<void> periksaPeriode(const std::string& dari, const std::string& sampai) {
    for (const auto& [nama, t] : {std::pair<const char*, const std::string&>{"Dari", dari}, {"Sampai", sampai}})
        if (!t.empty() && (!isDateYMD(t) || t < "1000-01-01"))
            return fail(fmt::format("tanggal {} tidak sah: {} (pakai tanggal yang ada di kalender)", nama, t));
    if (!dari.empty() && !sampai.empty() && dari > sampai)
        return fail(fmt::format("tanggal Dari ({}) tidak boleh sesudah tanggal Sampai ({})", dari, sampai));
    return {};
}

Result<LaporanPenjualan> laporanPenjualanLangsung(Store& s, const std::string& dari, const std::string& sampai) {
    auto& pool = s.DB();
    LaporanPenjualan lp;
    lp.Dari = dari;
    lp.Sampai = sampai;
    const Filter f = periodFilter(" WHERE status = 'SELESAI'", "tanggal", dari, sampai);

    // The totals are best effort: the lists below still tell the story when they fail.
    if (auto r = pool.queryRow("SELECT COUNT(*) AS totalTrx, COALESCE(SUM(total),0) AS totalOmzet FROM penjualan" + f.sql,
                               f.args);
        r && *r)
        KTRY(db::fromRow(**r, lp));
    KTRY(rincianPenjualan(pool, lp, "COUNT(*) AS trx, COALESCE(SUM(total),0) AS omzet", " FROM penjualan" + f.sql, f.args));
    return lp;
}

Result<LaporanPenjualan> GetLaporanPenjualan(Store& s, const std::string& dari, const std::string& sampai) {
    const auto pr = periodeRekap(dari, sampai);
    if (!pr) return laporanPenjualanLangsung(s, dari, sampai);
    auto& pool = s.DB();
    LaporanPenjualan lp;
    lp.Dari = dari;
    lp.Sampai = sampai;
    const std::string from = " FROM rekap_jual WHERE tanggal BETWEEN ? AND ?";
    const db::Args args{pr->dari, pr->sampai};
    if (auto r = pool.queryRow("SELECT COALESCE(SUM(trx),0) AS totalTrx, COALESCE(SUM(total),0) AS totalOmzet" + from, args);
        r && *r)
        KTRY(db::fromRow(**r, lp));
    KTRY(rincianPenjualan(pool, lp, "SUM(trx) AS trx, SUM(total) AS omzet", from, args));
    return lp;
}

namespace {

// Best sellers from rows of (code, name, quantity, revenue), each with its margin at today's
// purchase price.
std::vector<ProdukTerlarisRow> denganMargin(db::Pool& pool, const std::vector<ProdukTeratas>& rows) {
    std::vector<ProdukTerlarisRow> out;
    out.reserve(rows.size());
    for (const auto& r : rows) {
        ProdukTerlarisRow t{r.kode, r.nama, r.qty, r.omzet, 0};
        // Today's purchase price; a product that is gone (or a failed read) costs 0.
        double hargaBeli = 0;
        if (auto h = pool.queryRow("SELECT COALESCE(pr.harga_beli,0) FROM produk pr WHERE pr.kode = ?", {t.Kode}); h && *h)
            hargaBeli = (*h)->f64(0);
        t.Margin = t.Omzet - hargaBeli * t.Qty;
        out.push_back(std::move(t));
    }
    return out;
}

}  // namespace

Result<std::vector<ProdukTerlarisRow>> produkTerlarisLangsung(Store& s, const std::string& dari, const std::string& sampai,
                                                             int limit) {
    auto& pool = s.DB();
    if (limit < 1) limit = 10;
    Filter f = periodFilter(" WHERE p.status = 'SELESAI'", "p.tanggal", dari, sampai);
    f.args.emplace_back(limit);
    KTRY_SET(auto rows, pool.query<ProdukTeratas>("SELECT pi.kode, MAX(pi.nama) AS nama, SUM(pi.qty) AS qty, SUM(pi.total) AS omzet "
                                   "FROM penjualan_item pi JOIN penjualan p ON p.id = pi.penjualan_id" +
                                       f.sql + " GROUP BY pi.kode ORDER BY omzet DESC LIMIT ?",
                                   f.args));
    return denganMargin(pool, rows);
}

Result<std::vector<ProdukTerlarisRow>> GetProdukTerlaris(Store& s, const std::string& dari, const std::string& sampai,
                                                         int limit) {
    const auto pr = periodeRekap(dari, sampai);
    if (!pr) return produkTerlarisLangsung(s, dari, sampai, limit);
    if (limit < 1) limit = 10;
    KTRY_SET(auto rows, produkTeratas(s.DB(), *pr, limit));
    return denganMargin(s.DB(), rows);
}

Result<LabaRugi> labaRugiLangsung(Store& s, const std::string& dari, const std::string& sampai) {
    auto& pool = s.DB();
    LabaRugi lr;
    lr.Dari = dari;
    lr.Sampai = sampai;
    const Filter f = periodFilter(" WHERE p.status = 'SELESAI'", "p.tanggal", dari, sampai);
    if (auto r = pool.queryRow("SELECT COALESCE(SUM(p.total),0) AS omzet, COALESCE(SUM(p.ppn),0) AS ppn FROM penjualan p" +
                                   f.sql,
                               f.args);
        r && *r)
        KTRY(db::fromRow(**r, lr));
    KTRY_SET(auto hpp, pool.queryRow("SELECT COALESCE(SUM(pi.harga_beli * pi.qty),0) FROM penjualan_item pi "
                                     "JOIN penjualan p ON p.id = pi.penjualan_id" +
                                         f.sql,
                                     f.args));
    if (hpp) lr.HPPPenjualan = hpp->f64(0);
    KTRY(returLaba(pool, dari, sampai, lr));
    return labaDari(lr);
}

Result<LabaRugi> GetLabaRugi(Store& s, const std::string& dari, const std::string& sampai) {
    const auto pr = periodeRekap(dari, sampai);
    if (!pr) return labaRugiLangsung(s, dari, sampai);
    LabaRugi lr;
    lr.Dari = dari;
    lr.Sampai = sampai;
    KTRY_SET(auto r, s.DB().queryRow("SELECT COALESCE(SUM(total),0) AS omzet, COALESCE(SUM(hpp),0) AS hppPenjualan, "
                                     "COALESCE(SUM(ppn),0) AS ppn FROM rekap_jual WHERE tanggal BETWEEN ? AND ?",
                                     {pr->dari, pr->sampai}));
    if (r) KTRY(db::fromRow(*r, lr));
    KTRY(returLaba(s.DB(), dari, sampai, lr));
    return labaDari(lr);
}

Result<LaporanStok> GetLaporanStok(Store& s, const std::string& kategori) {
    auto& pool = s.DB();
    std::string sql =
        "SELECT p.kode, p.nama, COALESCE(k.nama,'') AS kategori, p.satuan, p.stok, p.stok_min AS stokMin, "
        "p.harga_beli AS hargaBeli, p.harga_jual AS hargaJual "
        "FROM produk p LEFT JOIN kategori k ON k.id = p.kategori_id WHERE p.aktif = 1";
    db::Args args;
    if (!kategori.empty()) {
        sql += " AND COALESCE(k.nama, '') = ?";
        args.emplace_back(kategori);
    }
    sql += " ORDER BY p.nama";
    LaporanStok ls;
    // Every active product of a large shop: each row is counted as it arrives.
    KTRY(pool.each<StokRow>(sql, args, [&](StokRow&& sr) -> Result<void> {
        sr.NilaiStok = sr.HargaBeli * sr.Stok;
        if (sr.Stok <= 0) {
            sr.Status = "kosong";
            ++ls.StokKosong;
        } else if (sr.StokMin > 0 && sr.Stok <= sr.StokMin) {
            sr.Status = "menipis";
            ++ls.StokMenipis;
        } else {
            sr.Status = "normal";
            ++ls.StokNormal;
        }
        ++ls.TotalProduk;
        ls.TotalStok += sr.Stok;
        ls.NilaiPersediaan += sr.NilaiStok;
        ls.Baris.push_back(std::move(sr));
        return {};
    }));
    return ls;
}

Result<LaporanPembelian> GetLaporanPembelian(Store& s, const std::string& dari, const std::string& sampai) {
    auto& pool = s.DB();
    LaporanPembelian lp;
    lp.Dari = dari;
    lp.Sampai = sampai;
    // Every status counts: no fixed condition, only the period.
    const Filter f = periodFilter("", "p.tanggal", dari, sampai);

    if (auto r = pool.queryRow("SELECT COUNT(*) AS totalTrx, COALESCE(SUM(p.subtotal),0) AS totalSubtotal, "
                               "COALESCE(SUM(p.diskon),0) AS totalDiskon, COALESCE(SUM(p.ppn),0) AS totalPPN, "
                               "COALESCE(SUM(p.total),0) AS totalTotal FROM pembelian p" +
                                   f.sql,
                               f.args);
        r && *r)
        KTRY(db::fromRow(**r, lp));
    KTRY_SET(lp.PerStatus, pool.query<StatusTrx>("SELECT p.status, COUNT(*) AS trx, COALESCE(SUM(p.total),0) AS total "
                                                 "FROM pembelian p" + f.sql + " GROUP BY p.status",
                                                 f.args));
    KTRY_SET(lp.PerSupplier,
             pool.query<SupplierTrx>("SELECT COALESCE(sup.kode,'') AS supplierKode, "
                                     "COALESCE(p.supplier_nama,'') AS supplierNama, COUNT(*) AS trx, "
                                     "COALESCE(SUM(p.total),0) AS total FROM pembelian p "
                                     "LEFT JOIN supplier sup ON sup.id = p.supplier_id" + f.sql +
                                         " GROUP BY COALESCE(sup.kode,''), COALESCE(p.supplier_nama,'') "
                                         "ORDER BY SUM(p.total) DESC",
                                     f.args));
    KTRY_SET(lp.Harian, pool.query<HarianTrx>("SELECT p.tanggal, COUNT(*) AS trx, COALESCE(SUM(p.total),0) AS total "
                                              "FROM pembelian p" + f.sql + " GROUP BY p.tanggal ORDER BY p.tanggal",
                                              f.args));
    KTRY_SET(lp.Baris,
             pool.query<LaporanPembelianRow>(
                 "SELECT p.id, p.no, p.tanggal, COALESCE(sup.kode,'') AS supplierKode, "
                 "COALESCE(p.supplier_nama,'') AS supplierNama, p.status, p.subtotal, p.diskon, p.ppn, p.total, "
                 "(SELECT COUNT(*) FROM pembelian_item pi WHERE pi.pembelian_id = p.id) AS itemCount "
                 "FROM pembelian p LEFT JOIN supplier sup ON sup.id = p.supplier_id" +
                     f.sql + " ORDER BY p.tanggal DESC, p.no",
                 f.args));
    return lp;
}

Result<LaporanMutasiStok> mutasiStokLangsung(Store& s, const std::string& dari, const std::string& sampai) {
    auto& pool = s.DB();
    LaporanMutasiStok lm;
    lm.Dari = dari;
    lm.Sampai = sampai;
    // The opening balance is the balance after the last movement before the lower boundary; the
    // closing balance the one after the last movement on or before the upper boundary.
    const std::string bawah = dari.empty() ? "0000-00-00" : dari;
    const std::string atas = sampai.empty() ? "9999-12-31" : sampai;
    Filter f = periodFilter(" WHERE 1=1", "m.tanggal", dari, sampai);
    db::Args args{bawah, atas};
    args.insert(args.end(), f.args.begin(), f.args.end());
    // The period's movements are summed per product first (from an index holding date, code and
    // change), so each product's name and its two balances are looked up once, not once per row.
    // A product's balances before and after the period: none when it has no ledger row by then.
    struct Baris : MutasiStokRow {
        std::optional<double> SaldoAwal, SaldoAkhir;
        KEL_FIELDS_AFTER(Baris, MutasiStokRow, F("saldoAwal", &Baris::SaldoAwal), F("saldoAkhir", &Baris::SaldoAkhir))
    };
    KTRY_SET(auto rows,
             pool.query<Baris>("SELECT a.kode, COALESCE(pr.nama, a.kode) AS nama, COALESCE(pr.satuan,'') AS satuan, "
                        "a.masuk, a.keluar, "
                        "(SELECT saldo FROM mutasi_stok WHERE kode = a.kode AND tanggal < ? ORDER BY waktu DESC, id DESC LIMIT 1) "
                        "AS saldoAwal, "
                        "(SELECT saldo FROM mutasi_stok WHERE kode = a.kode AND tanggal <= ? ORDER BY waktu DESC, id DESC LIMIT 1) "
                        "AS saldoAkhir "
                        "FROM (SELECT m.kode, COALESCE(SUM(CASE WHEN m.delta > 0 THEN m.delta ELSE 0 END),0) AS masuk, "
                        "COALESCE(SUM(CASE WHEN m.delta < 0 THEN -m.delta ELSE 0 END),0) AS keluar FROM mutasi_stok m" +
                            f.sql + " GROUP BY m.kode) a LEFT JOIN produk pr ON pr.kode = a.kode ORDER BY a.kode",
                        args));
    for (const auto& r : rows) {
        MutasiStokRow m = r;
        m.StokAkhir = r.SaldoAkhir.value_or(0);
        m.StokAwal = r.SaldoAwal ? *r.SaldoAwal : m.StokAkhir - (m.Masuk - m.Keluar);
        lm.TotalMasuk += m.Masuk;
        lm.TotalKeluar += m.Keluar;
        lm.Baris.push_back(std::move(m));
    }
    lm.TotalProduk = static_cast<int64_t>(lm.Baris.size());
    return lm;
}

Result<LaporanMutasiStok> GetLaporanMutasiStok(Store& s, const std::string& dari, const std::string& sampai) {
    // Without a lower bound every product's opening is derived from its closing, and a period
    // reaching before the summaries' first year is left to the ledger too.
    const auto pr = dari >= "1000-01-01" ? periodeRekap(dari, sampai) : std::nullopt;
    if (!pr) return mutasiStokLangsung(s, dari, sampai);
    // The product's pieces of the period come one after another in time, the products in code
    // order under the table's collation; the last column says that a row is of the same product as
    // the one before. A period of one piece (a whole year, a whole month or one day) has one row
    // per product, read in the order of the table's key. Names and units are not joined here:
    // one lookup into produk per row costs more than the rest of the statement, so they are
    // merged in afterwards from one pass over produk in the same order (see below).
    const bool satuPotong = pr->argsProduk.size() == 2;
    const std::string sql = std::string("SELECT WEIGHT_STRING(r.kode) AS bobot, r.kode, r.masuk, r.keluar, "
                                        "r.akhir_waktu AS akhirWaktu, r.akhir_id AS akhirId, r.saldo_akhir AS saldoAkhir, "
                                        "r.awal_waktu AS awalWaktu, r.awal_id AS awalId, r.saldo_awal AS saldoAwal, ") +
                            (satuPotong ? "0" : "r.kode <=> LAG(r.kode) OVER (ORDER BY r.kode, r.awal)") +
                            " AS lanjutan FROM rekap_mutasi r WHERE " + pr->kondisiProduk + " ORDER BY r.kode, r.awal";
    // One piece of a product: its movements, the last ledger row it holds and the last row before it
    // (none when the product had no ledger row by then); `lanjutan`: the row before was of the same
    // product.
    struct Potong {
        std::string bobot, kode;
        double masuk = 0, keluar = 0;
        db::DateTime akhirWaktu, awalWaktu;
        int64_t akhirId = 0;
        std::optional<int64_t> awalId;
        double saldoAkhir = 0, saldoAwal = 0;
        bool lanjutan = false;
        KEL_FIELDS(Potong, F("bobot", &Potong::bobot), F("kode", &Potong::kode), F("masuk", &Potong::masuk),
                   F("keluar", &Potong::keluar), F("akhirWaktu", &Potong::akhirWaktu), F("akhirId", &Potong::akhirId),
                   F("saldoAkhir", &Potong::saldoAkhir), F("awalWaktu", &Potong::awalWaktu),
                   F("awalId", &Potong::awalId), F("saldoAwal", &Potong::saldoAwal), F("lanjutan", &Potong::lanjutan))
    };
    LaporanMutasiStok lm;
    lm.Dari = dari;
    lm.Sampai = sampai;
    // A ledger row: its time, id and the balance after it.
    struct Titik {
        db::DateTime waktu;
        int64_t id = 0;
        double saldo = 0;
        bool setelah(const Titik& o) const {
            const auto& a = waktu;
            const auto& b = o.waktu;
            return std::tie(a.y, a.mo, a.d, a.h, a.mi, a.s, id) > std::tie(b.y, b.mo, b.d, b.h, b.mi, b.s, o.id);
        }
    };
    // The opening is the latest row dated before the product's first piece; the closing the latest
    // of that row and the pieces' latest rows.
    std::optional<Titik> awal, akhir;
    std::vector<std::string> bobot;  // each row's code weight under the collation
    auto tutup = [&] {
        if (lm.Baris.empty()) return;
        MutasiStokRow& m = lm.Baris.back();
        m.StokAkhir = akhir->saldo;
        m.StokAwal = awal ? awal->saldo : m.StokAkhir - (m.Masuk - m.Keluar);
        lm.TotalMasuk += m.Masuk;
        lm.TotalKeluar += m.Keluar;
    };
    // A year of a large shop is a row for most of its products: each is added up as it arrives
    // instead of holding the whole answer first.
    KTRY(s.DB().each<Potong>(sql, pr->argsProduk, [&](Potong&& r) -> Result<void> {
        Titik terakhir{r.akhirWaktu, r.akhirId, r.saldoAkhir};
        if (r.lanjutan) {
            MutasiStokRow& m = lm.Baris.back();
            m.Masuk += r.masuk;
            m.Keluar += r.keluar;
            if (terakhir.setelah(*akhir)) akhir = std::move(terakhir);
            return {};
        }
        tutup();
        // Until its product is found: the code as name, no unit (as for a product since deleted).
        lm.Baris.push_back({r.kode, r.kode, "", 0, r.masuk, r.keluar, 0});
        bobot.push_back(std::move(r.bobot));
        awal.reset();
        akhir = std::move(terakhir);
        if (r.awalId) {
            awal = Titik{r.awalWaktu, *r.awalId, r.saldoAwal};
            if (awal->setelah(*akhir)) akhir = awal;
        }
        return {};
    }));
    tutup();
    lm.TotalProduk = static_cast<int64_t>(lm.Baris.size());
    if (lm.Baris.empty()) return lm;
    // The names and units: produk read in code order from the report's first code to its last,
    // walked alongside the report's rows. Code weights compare as bytes in the collation's order,
    // and equal weights are codes the collation holds equal, as an equality of the codes would.
    size_t i = 0;
    struct Produk {
        std::string bobot, nama, satuan;
        KEL_FIELDS(Produk, F("bobot", &Produk::bobot), F("nama", &Produk::nama), F("satuan", &Produk::satuan))
    };
    KTRY(s.DB().each<Produk>("SELECT WEIGHT_STRING(kode) AS bobot, nama, satuan FROM produk WHERE kode BETWEEN ? AND ? "
                             "ORDER BY kode",
                             {lm.Baris.front().Kode, lm.Baris.back().Kode}, [&](Produk&& r) -> Result<void> {
                                 while (i < bobot.size() && bobot[i] < r.bobot) ++i;
                                 if (i < bobot.size() && bobot[i] == r.bobot) {
                                     lm.Baris[i].Nama = std::move(r.nama);
                                     lm.Baris[i].Satuan = std::move(r.satuan);
                                     ++i;
                                 }
                                 return {};
                             }));
    return lm;
}

}  // namespace kel
