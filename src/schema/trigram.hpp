#pragma once
// Pieces of three characters of each product's code and name (`produk_trigram`), so that a search
// for a word inside the catalogue reads one short list in name order instead of every product.
//
// A search matches "%text%" against the lowered code and name under the table's collation, which
// ignores letter case. For text made only of printable ASCII characters that is exactly a
// case-blind substring test, which the pieces narrow down. A product whose code or name holds any
// other character is filed under one special key instead and is always a candidate; the matching
// itself is still the database's, so the index only ever narrows the products looked at.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

// The key of products that are always candidates.
const std::string& trigramKhusus();

// The distinct keys of one product, in ascending order.
std::vector<std::string> trigramProduk(std::string_view kode, std::string_view nama);

// Keys that every product matching the lowered search text must carry: the pieces of each run of
// literal characters (between the "%" and "_" wildcards) of at least three characters. nullopt
// when the text cannot use the index: a backslash (the pattern's escape), a character outside
// printable ASCII, or no literal run of three characters.
std::optional<std::vector<std::string>> trigramPola(std::string_view teks);

}  // namespace kel
