/*
 * Turns C++ record descriptions into TypeScript source text. tsPropertyName and tsConstantName
 * shape names, and textSet records each closed set under its name, reporting a different set given
 * the same name. interfaces writes every set first, as a const list plus its union type, then
 * every stored interface text; both maps keep name order.
 */
#include "common/tstype.hpp"

#include <algorithm>
#include <cctype>

namespace kel {

std::string tsPropertyName(const std::string& key) {
    // An identifier is bare only when it is non-empty, does not start with a digit and holds only
    // letters, digits, "_" or "$"; otherwise the JSON dump quotes and escapes it, so "2nd key" is
    // written with quotes.
    bool ident = !key.empty() && !std::isdigit(static_cast<unsigned char>(key[0]));
    for (char c : key) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$') ident = false;
    }
    return ident ? key : json(key).dump();
}

std::string tsConstantName(const std::string& typeName) {
    std::string out;
    for (size_t i = 0; i < typeName.size(); ++i) {
        const auto c = static_cast<unsigned char>(typeName[i]);
        // An underscore goes in only where a lower-case letter meets an upper-case one, so
        // "HTTPCode" gives "HTTPCODE".
        if (i > 0 && std::isupper(c) && std::islower(static_cast<unsigned char>(typeName[i - 1]))) out += '_';
        out += static_cast<char>(std::toupper(c));
    }
    return out;
}

std::string TsTypes::textSet(const TextSet& set) {
    auto [it, fresh] = sets_.try_emplace(set.name, &set);
    if (!fresh && it->second != &set &&
        !std::equal(set.values.begin(), set.values.end(), it->second->values.begin(), it->second->values.end()))
        errors_.push_back(std::string("two sets of texts are named ") + set.name);
    return set.name;
}

std::string TsTypes::interfaces() const {
    std::string out;
    for (const auto& [name, set] : sets_) {
        const std::string list = tsConstantName(name);
        out += "export const " + list + " = [";
        for (size_t i = 0; i < set->values.size(); ++i) out += (i ? ", " : "") + json(std::string(set->values[i])).dump();
        out += "] as const;\nexport type " + name + " = (typeof " + list + ")[number];\n";
    }
    if (!sets_.empty() && !interfaces_.empty()) out += "\n";
    bool first = true;
    for (const auto& [name, i] : interfaces_) {
        if (!first) out += "\n";
        first = false;
        out += i.text;
    }
    return out;
}

}  // namespace kel
