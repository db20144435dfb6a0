/*
 * Names a JSON value's kind in Indonesian for decoding errors. All three number kinds read
 * "angka", so whole and fractional values are not told apart.
 */
#include "common/record.hpp"

namespace kel {

const char* jsonTypeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "boolean";
        case json::value_t::string: return "teks";
        case json::value_t::array: return "daftar";
        case json::value_t::object: return "objek";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: return "angka";
        default: return "nilai lain";
    }
}

}  // namespace kel
