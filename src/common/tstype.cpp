#include "common/tstype.hpp"

#include <cctype>

namespace kel {

std::string tsPropertyName(const std::string& key) {
    bool ident = !key.empty() && !std::isdigit(static_cast<unsigned char>(key[0]));
    for (char c : key) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$') ident = false;
    }
    return ident ? key : json(key).dump();
}

std::string TsTypes::interfaces() const {
    std::string out;
    for (const auto& [name, i] : interfaces_) {
        if (!out.empty()) out += "\n";
        out += i.text;
    }
    return out;
}

}  // namespace kel
