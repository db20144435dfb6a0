/*
 * Hashes PINs into libsodium's Argon2id string format at its interactive limits, and checks a PIN
 * against such a stored string. The salt and the parameters travel inside that string.
 */
#include "common/pin.hpp"

#include <sodium.h>

namespace kel {

Result<std::string> hashPin(const std::string& pin) {
    if (sodium_init() < 0) return fail("libsodium tidak bisa dimulai");
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pin.data(), pin.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return fail("gagal mengamankan PIN: memori tidak cukup");
    return std::string(out);
}

bool verifyPin(const std::string& hash, const std::string& pin) {
    // A stored value without the Argon2id prefix is refused before any verification is tried.
    if (sodium_init() < 0 || !isPinHash(hash)) return false;
    return crypto_pwhash_str_verify(hash.c_str(), pin.data(), pin.size()) == 0;
}

bool isPinHash(const std::string& stored) { return stored.rfind("$argon2id$", 0) == 0; }

}  // namespace kel
