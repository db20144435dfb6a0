#pragma once
// The page's TypeScript types of the values that cross the bridge, read off the C++ types and the
// records' field declarations (common/record.hpp). The page's typed operations module is written
// from these at build time, so a key renamed in a record fails the page's type check.
//
//   std::string → string, numbers → number, bool → boolean, json → unknown,
//   std::optional<T> → T | null (an FO(...) member: an optional key, "key?: T"),
//   std::vector<T> → T[] (an FN(...) member: T[] | null), std::pair<A, B> → [A, B],
//   a record → an interface of its name, with its keys in declaration order,
//   a text member declared with a closed set (TextSet) → the set's union type, written once with
//   the list of its texts (`export const CARA_BAYAR = ["TUNAI", "KREDIT"] as const;`).
#include <map>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "common/record.hpp"

namespace kel {

template <class T> struct is_pair : std::false_type {};
template <class A, class B> struct is_pair<std::pair<A, B>> : std::true_type {};

template <class T> inline constexpr bool no_ts_type = false;

class TsTypes {
public:
    // The TypeScript type of T; every record met on the way becomes an interface.
    template <class T>
    std::string type(Empty empty = Empty::AsIs);

    // The union type of a closed set of texts (its name); the set is written with the interfaces.
    std::string textSet(const TextSet& set);

    // The closed sets of texts and the interfaces of every record named so far, each sorted by name.
    std::string interfaces() const;

    // Faults that make the types unusable: two C++ records, or two different sets, under one name.
    const std::vector<std::string>& errors() const { return errors_; }

private:
    struct Interface {
        std::type_index id;
        std::string text;
    };

    template <Record T>
    std::string record();

    template <class C, class M>
    void field(std::string& out, const Field<C, M>& f);

    std::map<std::string, Interface> interfaces_;
    std::map<std::string, const TextSet*> sets_;
    std::vector<std::string> errors_;
};

// A property name as TypeScript reads it: bare when it is an identifier, quoted otherwise.
std::string tsPropertyName(const std::string& key);
// The name of the constant that lists a set's texts: "CaraBayar" gives "CARA_BAYAR".
std::string tsConstantName(const std::string& typeName);

template <class T>
std::string TsTypes::type(Empty empty) {
    if constexpr (std::is_same_v<T, std::string>) {
        return "string";
    } else if constexpr (std::is_same_v<T, bool>) {
        return "boolean";
    } else if constexpr (std::is_arithmetic_v<T>) {
        return "number";
    } else if constexpr (std::is_same_v<T, json>) {
        return "unknown";
    } else if constexpr (is_optional<T>::value) {
        return type<typename T::value_type>() + " | null";
    } else if constexpr (is_vector<T>::value) {
        std::string e = type<typename T::value_type>();
        if (e.find('|') != std::string::npos) e = "(" + e + ")";
        return e + "[]" + (empty == Empty::Null ? " | null" : "");
    } else if constexpr (is_pair<T>::value) {
        std::string first = type<typename T::first_type>();
        return "[" + first + ", " + type<typename T::second_type>() + "]";
    } else if constexpr (Record<T>) {
        return record<T>();
    } else {
        static_assert(no_ts_type<T>, "this type has no TypeScript counterpart yet: add it to TsTypes::type");
    }
}

template <Record T>
std::string TsTypes::record() {
    const std::string name = T::kelName();
    if (auto it = interfaces_.find(name); it != interfaces_.end()) {
        if (it->second.id != std::type_index(typeid(T))) errors_.push_back("two records are named " + name);
        return name;
    }
    // Named before its fields are described, so a record may hold lists of itself.
    interfaces_.emplace(name, Interface{std::type_index(typeid(T)), ""});
    std::string text = "export interface " + name + " {\n";
    std::apply([&](const auto&... f) { (field(text, f), ...); }, T::kelFields());
    text += "}\n";
    interfaces_.at(name).text = std::move(text);
    return name;
}

template <class C, class M>
void TsTypes::field(std::string& out, const Field<C, M>& f) {
    if (f.oneOf) {
        out += "  " + tsPropertyName(f.key) + ": " + textSet(*f.oneOf) + ";\n";
        return;
    }
    if constexpr (is_optional<M>::value) {
        if (f.empty == Empty::Omit) {
            out += "  " + tsPropertyName(f.key) + "?: " + type<typename M::value_type>() + ";\n";
            return;
        }
    }
    out += "  " + tsPropertyName(f.key) + ": " + type<M>(f.empty) + ";\n";
}

}  // namespace kel
