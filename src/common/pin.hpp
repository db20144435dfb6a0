#pragma once
// PINs are stored only as salted one-way hashes (Argon2id).
#include <string>

#include "common/result.hpp"

namespace kel {

Result<std::string> hashPin(const std::string& pin);
bool verifyPin(const std::string& hash, const std::string& pin);
bool isPinHash(const std::string& stored);

}  // namespace kel
