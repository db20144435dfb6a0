#pragma once
// Small text helpers shared across the program.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kel {

std::string lowerASCII(std::string_view s);
std::string upperASCII(std::string_view s);
std::string trim(std::string_view s);
// A whole decimal integer (optional sign), nothing else; nullopt otherwise.
std::optional<int64_t> parseIntStrict(std::string_view s);
// Leading number of a text (leading blanks skipped, "." as decimal point); nullopt when the text
// does not begin with a number.
std::optional<double> parseLeadingNumber(std::string_view s);
// Every character that is not an ASCII letter, digit, "_" or "-" becomes "_" (one per character,
// a multi-byte character counting as one).
std::string safeIdent(std::string_view s);
// The text in double quotes with quotes, backslashes and control characters escaped, as the
// program's messages quote codes, paths and server answers.
std::string quoted(const std::string& s);
// The text up to its first line feed, trimmed; the whole text trimmed when there is none.
std::string firstLine(std::string_view s);
// Standard Base64 with padding, no line breaks.
std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace kel
