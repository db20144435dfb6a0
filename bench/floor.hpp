#pragma once
// The floor of every figure: the statements an operation sends to the server, written out by hand
// and sent by a bare Connector/C client (text protocol, one round trip per statement, every row
// read). Whatever the program spends above this is its own overhead.
#include <cstdint>
#include <string>
#include <vector>

#include "rawsql.hpp"

namespace kelbench::floor {

struct Line {
    std::string kode, nama, satuan;
    double harga = 0;
    int64_t qty = 1;
};

struct Cart {
    std::string kasir, shift;
    std::string level = "ECERAN";  // the price level, as the cashier screen sends it
    std::vector<Line> items;
    double subtotal = 0, ppn = 0, total = 0, poin = 0, bayar = 0;
};

// A cash checkout as the program sends it: one transaction that locks the lines' products in code
// order and reads what the sale is priced with (the level's prices, the active promotions, the point
// rule, the tax rate), then the numbering lock's row, reads the number and writes the sale, its
// lines, the stock changes, the ledger rows, the summaries and the outbox row. Runs again (after a short random
// pause) when the server broke a deadlock or the number was taken, as the program does. Returns
// the sale number.
std::string checkout(RawConn& c, const Cart& cart, int* retries = nullptr);

// The numbering read alone: the program's (numeric maximum over every sale) and an alternative with
// the same answer that reads only the ids of the latest day (the running number grows with the
// date): the greatest id in text order gives the day, then the maximum over that day's ids.
double numberingRead(RawConn& c);
double numberingReadPlain(RawConn& c);

size_t findExact(RawConn& c, const std::string& text);
size_t searchProducts(RawConn& c, const std::string& text);
// The same search with the product-name index forced, so rows come in name order and the scan can
// stop after 200 matches. Same statement otherwise, same results.
size_t searchProductsByNameIndex(RawConn& c, const std::string& text);
double resolvePrice(RawConn& c, const std::string& kode, const std::string& level);

size_t dashboard(RawConn& c, const std::string& date, const std::string& today);
size_t laporanPenjualan(RawConn& c, const std::string& dari, const std::string& sampai);
size_t produkTerlaris(RawConn& c, const std::string& dari, const std::string& sampai, int limit);
size_t labaRugi(RawConn& c, const std::string& dari, const std::string& sampai);
size_t laporanStok(RawConn& c, const std::string& kategori);
size_t laporanPembelian(RawConn& c, const std::string& dari, const std::string& sampai);
size_t laporanMutasiStok(RawConn& c, const std::string& dari, const std::string& sampai);
size_t analisaWilayah(RawConn& c, int level, const std::string& dari, const std::string& sampai);
// The settings a report document reads for its letterhead, then the sales report's statements.
size_t previewPenjualan(RawConn& c, const std::string& dari, const std::string& sampai);

// Local date and time texts of the present moment.
std::string nowText();                 // YYYY-MM-DD HH:MM:SS
std::string todayText(int minusDays = 0);  // YYYY-MM-DD

}  // namespace kelbench::floor
