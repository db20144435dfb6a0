#pragma once
// The small part of HTTP/1.1 that browser mode speaks: one request head parsed strictly (anything
// odd is refused with a status, never guessed at), and responses written with the headers every
// answer carries.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kel::http {

struct Request {
    std::string method;
    std::string path;   // percent-decoded
    std::string query;  // raw, without "?"
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    size_t contentLength = 0;
    bool keepAlive = true;
    bool expectContinue = false;
    std::string body;

    // The value of a header (by lower-case name), "" when absent.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
    // A query parameter, percent- and plus-decoded; nullopt when absent or badly encoded.
    std::optional<std::string> param(std::string_view name) const;
};

// Why a request is refused before any handler sees it.
struct Refusal {
    int status;
    std::string msg;
};

// Parses a request head (request line and header lines, without the blank line that ends it).
// `maxBody` is the largest Content-Length accepted; a larger one is refused with 413 at once.
std::expected<Request, Refusal> parseHead(std::string_view head, size_t maxBody);

// Whether no array or object in the JSON text lies more than `maxDepth` levels deep (brackets in
// strings do not count). Linear in the text; the text need not be valid JSON.
bool jsonDepthWithin(std::string_view text, size_t maxDepth);

// Decodes %XX escapes; nullopt for a broken escape or a decoded NUL.
std::optional<std::string> percentDecode(std::string_view s, bool plusIsSpace);

struct Response {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // further headers
};

// Status line, headers and body as sent on the wire.
std::string serialize(const Response& r, bool keepAlive);

}  // namespace kel::http
