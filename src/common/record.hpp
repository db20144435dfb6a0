#pragma once
// JSON mapping of plain record structs. A record declares its keys once, in order:
//
//   struct Product {
//       std::string Kode; double HargaJual = 0;
//       KEL_FIELDS(Product, F("kode", &Product::Kode), F("hargaJual", &Product::HargaJual))
//   };
//
// and that one declaration serves both directions, and also gives the page's TypeScript type of the
// record (common/tstype.hpp). Decoding keeps defaults for missing keys and for null, and refuses a
// value of the wrong type with a clear error. A vector member is written as [] when empty; declare
// it with FN(...) instead to write null for an empty list. An optional member is written as null
// when absent; declare it with FO(...) instead to leave its key out.
//
// A record that holds every field of another and some more (a document's detail beside its row in
// a list) extends it and declares only its own keys, which follow the other's:
//
//   struct PembelianDetail : PembelianRow {
//       std::vector<PurchaseItem> Items;
//       KEL_FIELDS_AFTER(PembelianDetail, PembelianRow, F("items", &PembelianDetail::Items))
//   };
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.hpp"

namespace kel {

using json = nlohmann::ordered_json;

template <class T> struct is_vector : std::false_type {};
template <class T, class A> struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T> struct is_optional : std::false_type {};
template <class T> struct is_optional<std::optional<T>> : std::true_type {};

// How a member travels when it holds nothing: as itself ([] for an empty list, null for an absent
// optional), as null for an empty list, or with its key left out for an absent optional.
enum class Empty { AsIs, Null, Omit };

// A closed set of texts a member or an operation's argument takes (a payment method, the type of a
// return), declared once beside the code that checks it. The page's type of such a member is the
// union of the texts, under `name`:
//
//   inline constexpr std::string_view kCaraBayarNilai[] = {"TUNAI", "KREDIT"};
//   inline constexpr TextSet kCaraBayar{"CaraBayar", kCaraBayarNilai};
//   ... F("caraBayar", &Transaction::CaraBayar, kCaraBayar) ...
struct TextSet {
    const char* name;
    std::span<const std::string_view> values;
    constexpr bool has(std::string_view v) const {
        for (auto x : values)
            if (x == v) return true;
        return false;
    }
};

template <class C, class M>
struct Field {
    const char* key;
    M C::*ptr;
    Empty empty;
    const TextSet* oneOf = nullptr;  // the texts a text member takes, when they are a closed set
};

template <class C, class M>
constexpr Field<C, M> F(const char* key, M C::*ptr) { return {key, ptr, Empty::AsIs}; }
template <class C>
constexpr Field<C, std::string> F(const char* key, std::string C::*ptr, const TextSet& oneOf) {
    return {key, ptr, Empty::AsIs, &oneOf};
}
template <class C, class M>
    requires is_vector<M>::value
constexpr Field<C, M> FN(const char* key, M C::*ptr) { return {key, ptr, Empty::Null}; }
template <class C, class M>
    requires is_optional<M>::value
constexpr Field<C, M> FO(const char* key, M C::*ptr) { return {key, ptr, Empty::Omit}; }

// The record's fields in key order, and its name (the name of its TypeScript interface).
#define KEL_FIELDS(Type, ...)                                           \
    static constexpr const char* kelName() { return #Type; }            \
    static auto kelFields() { return std::make_tuple(__VA_ARGS__); }

// The fields of the record `Base` that `Type` extends, then its own.
#define KEL_FIELDS_AFTER(Type, Base, ...)                                                  \
    static constexpr const char* kelName() { return #Type; }                              \
    static auto kelFields() { return std::tuple_cat(Base::kelFields(), std::make_tuple(__VA_ARGS__)); }

template <class T>
concept Record = requires { T::kelFields(); };

// Raised while decoding; turned into an Error text at the boundary (decodeRecord / dispatcher).
struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const char* jsonTypeName(const json& j);

template <class T>
void decodeValue(const json& j, T& out, const std::string& where);

template <class T>
json encodeValue(const T& v, bool nullWhenEmpty = false);

// `rec` is the record of the field or one that extends it.
template <class R, class C, class M>
void encodeField(json& j, const R& rec, const Field<C, M>& f) {
    const M& v = rec.*(f.ptr);
    if constexpr (is_optional<M>::value) {
        if (f.empty == Empty::Omit && !v) return;
    }
    j[f.key] = encodeValue(v, f.empty == Empty::Null);
}

template <Record T>
void to_json(json& j, const T& rec) {
    j = json::object();
    std::apply([&](const auto&... f) { (encodeField(j, rec, f), ...); }, T::kelFields());
}

template <Record T>
void from_json(const json& j, T& rec) {
    if (j.is_null()) return;
    if (!j.is_object()) throw DecodeError(std::string("harus berupa objek, bukan ") + jsonTypeName(j));
    std::apply(
        [&](const auto&... f) {
            (([&] {
                 auto it = j.find(f.key);
                 if (it != j.end()) decodeValue(*it, rec.*(f.ptr), f.key);
             }()),
             ...);
        },
        T::kelFields());
}

template <class T>
json encodeValue(const T& v, bool nullWhenEmpty) {
    if constexpr (is_vector<T>::value) {
        if (v.empty() && nullWhenEmpty) return nullptr;
        json a = json::array();
        for (const auto& e : v) a.push_back(encodeValue(e));
        return a;
    } else if constexpr (is_optional<T>::value) {
        if (!v) return nullptr;
        return encodeValue(*v);
    } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
        // JSON has no NaN/Inf; send 0 rather than an invalid document.
        return std::isfinite(v) ? json(v) : json(0);
    } else {
        return json(v);
    }
}

template <class T>
void decodeValue(const json& j, T& out, const std::string& where) {
    if (j.is_null()) return;  // null keeps the current (default) value
    auto bad = [&](const char* want) {
        throw DecodeError("nilai \"" + where + "\" harus " + want + ", bukan " + jsonTypeName(j));
    };
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) bad("boolean");
        out = j.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        // A whole number that does not fit is refused, never wrapped around.
        using Lim = std::numeric_limits<T>;
        auto outOfRange = [&] {
            throw DecodeError("nilai \"" + where + "\" di luar jangkauan (" + std::to_string(Lim::min()) + " sampai " +
                              std::to_string(Lim::max()) + ")");
        };
        if (j.is_number_unsigned()) {
            const uint64_t u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(Lim::max())) outOfRange();
            out = static_cast<T>(u);
        } else if (j.is_number_integer()) {
            const int64_t v = j.get<int64_t>();
            if ((Lim::is_signed && v < static_cast<int64_t>(Lim::min())) || (!Lim::is_signed && v < 0) ||
                (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(Lim::max())))
                outOfRange();
            out = static_cast<T>(v);
        } else if (j.is_number_float() && std::trunc(j.get<double>()) == j.get<double>()) {
            // Exact bounds: -2^(n-1) and 2^(n-1) (or 0 and 2^n) are powers of two a double holds.
            const double d = j.get<double>();
            const double lo = static_cast<double>(Lim::min());
            const double hi = Lim::is_signed ? -lo : 2.0 * (static_cast<double>(Lim::max() / 2) + 1.0);
            if (!(d >= lo && d < hi)) outOfRange();
            out = static_cast<T>(d);
        } else {
            bad("bilangan bulat");
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) bad("angka");
        out = j.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) bad("teks");
        out = j.get<std::string>();
    } else if constexpr (is_vector<T>::value) {
        if (!j.is_array()) bad("daftar");
        T tmp;
        for (size_t i = 0; i < j.size(); ++i) {
            typename T::value_type e{};
            decodeValue(j[i], e, where + "[" + std::to_string(i) + "]");
            tmp.push_back(std::move(e));
        }
        out = std::move(tmp);
    } else if constexpr (is_optional<T>::value) {
        typename T::value_type v{};
        decodeValue(j, v, where);
        out = std::move(v);
    } else if constexpr (Record<T>) {
        if (!j.is_object()) bad("objek");
        try {
            from_json(j, out);
        } catch (const DecodeError& e) {
            throw DecodeError(where + ": " + e.what());
        }
    } else if constexpr (std::is_same_v<T, json>) {
        out = j;
    } else {
        out = j.get<T>();
    }
}

// Decode one value (a record, a list, a scalar) from JSON into T; a type mismatch is an error text.
template <class T>
Result<T> decodeJSON(const json& j, const std::string& what = "nilai") {
    T v{};
    try {
        decodeValue(j, v, what);
    } catch (const DecodeError& e) {
        return fail(e.what());
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    return v;
}

template <class T>
json toJSON(const T& v) { return encodeValue(v); }

}  // namespace kel
