/*
 * Parses an HTTP/1.x request head into a Request, refusing any line, name or value outside a
 * narrow grammar with a status, and writes a Response as status line, fixed headers and body.
 * parseHead splits the head into lines, checks the request line, decodes the path and walks the
 * headers. Content-Length, Transfer-Encoding, Host, Connection and Expect get their own rules.
 * Accepted headers are kept under lower-case names for header, hasHeader and param, and
 * contentLength tells the caller how many body bytes to collect.
 */
#include "shell/http_request.hpp"

#include <fmt/format.h>

#include "common/text.hpp"

namespace kel::http {

namespace {

// Header lines allowed after the request line; parseHead compares its line count with this plus
// one.
constexpr size_t kMaxHeaders = 100;
constexpr size_t kMaxTarget = 8192;

bool isTokenChar(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    // Setting bit 0x20 folds 'A'..'Z' onto 'a'..'z' ('A' 0x41 becomes 0x61); no other byte lands
    // in that range.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isToken(std::string_view s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!isTokenChar(c)) return false;
    return true;
}

// Field values may hold visible characters, blanks and bytes above 0x7F; no other control bytes.
bool isFieldValue(std::string_view s) {
    for (unsigned char c : s)
        if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    return true;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Compares each comma-separated item, trimmed and lower-cased, so "Keep-Alive, Upgrade" contains
// "keep-alive"; `token` must already be lower case.
bool hasToken(std::string_view list, std::string_view token) {
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t end = list.find(',', pos);
        if (end == std::string_view::npos) end = list.size();
        if (lowerASCII(trimBlanks(list.substr(pos, end - pos))) == token) return true;
        pos = end + 1;
    }
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A status not listed still goes out with its number and the word Status.
const char* reason(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 303: return "See Other";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 413: return "Content Too Large";
        case 417: return "Expectation Failed";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

}  // namespace

// Returns the first exact match; names are stored lower-cased, so "Host" finds nothing while
// "host" does.
std::string Request::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (k == name) return v;
    return {};
}

bool Request::hasHeader(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (k == name) return true;
    return false;
}

// Returns the first pair whose decoded key matches; a pair without '=' has an empty value, so
// "?a&b=1" gives "" for a. A key that fails to decode is skipped, while a matching key with a
// broken value gives nullopt.
std::optional<std::string> Request::param(std::string_view name) const {
    size_t pos = 0;
    while (pos <= query.size()) {
        size_t end = query.find('&', pos);
        if (end == std::string::npos) end = query.size();
        std::string_view part = std::string_view(query).substr(pos, end - pos);
        size_t eq = part.find('=');
        auto key = percentDecode(part.substr(0, eq), true);
        if (key && *key == name) return percentDecode(eq == std::string_view::npos ? "" : part.substr(eq + 1), true);
        pos = end + 1;
    }
    return std::nullopt;
}

// Counts opening brackets outside strings and stops at the first past maxDepth, so "[[1]]" passes
// with 2 and fails with 1.
bool jsonDepthWithin(std::string_view text, size_t maxDepth) {
    size_t depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

std::optional<std::string> percentDecode(std::string_view s, bool plusIsSpace) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '%') {
            // An escape needs two more bytes: for "%4" (size 2), i + 2 is 2, not below the size,
            // so it is refused.
            if (i + 2 >= s.size()) return std::nullopt;
            int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c = static_cast<char>(hi * 16 + lo);
            if (c == '\0') return std::nullopt;
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            c = ' ';
        }
        out.push_back(c);
    }
    return out;
}

std::expected<Request, Refusal> parseHead(std::string_view head, size_t maxBody) {
    const Refusal bad{400, "permintaan HTTP tidak sah"};
    std::vector<std::string_view> lines;
    size_t pos = 0;
    // Splits on LF and drops one trailing CR, so CRLF and bare LF line ends are both accepted.
    while (pos < head.size()) {
        size_t end = head.find('\n', pos);
        if (end == std::string_view::npos) end = head.size();
        std::string_view line = head.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        pos = end + 1;
    }
    if (lines.empty()) return std::unexpected(bad);
    // One request line plus up to kMaxHeaders header lines; a head of 102 lines gets 431.
    if (lines.size() > kMaxHeaders + 1) return std::unexpected(Refusal{431, "kepala permintaan terlalu besar"});

    // Request line: METHOD SP target SP HTTP/1.x
    std::string_view rl = lines[0];
    size_t sp1 = rl.find(' ');
    // Exactly two spaces are required, so a missing second space or a third one, as in "GET /
    // HTTP/1.1 x", is refused.
    size_t sp2 = sp1 == std::string_view::npos ? sp1 : rl.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || rl.find(' ', sp2 + 1) != std::string_view::npos) return std::unexpected(bad);
    std::string_view method = rl.substr(0, sp1), target = rl.substr(sp1 + 1, sp2 - sp1 - 1), version = rl.substr(sp2 + 1);
    // Only targets starting with '/' are taken, so an absolute URL or "*" is refused.
    if (!isToken(method) || target.empty() || target[0] != '/' || target.size() > kMaxTarget) return std::unexpected(bad);
    // Spaces, control bytes and non-ASCII bytes in the raw target are refused; they must arrive
    // percent-encoded.
    for (unsigned char c : target)
        if (c <= 0x20 || c >= 0x7F) return std::unexpected(bad);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return std::unexpected(bad);

    Request req;
    req.method = std::string(method);
    size_t q = target.find('?');
    // Only the path is decoded here; the query stays raw for param to decode pair by pair.
    auto path = percentDecode(target.substr(0, q), false);
    if (!path) return std::unexpected(bad);
    req.path = std::move(*path);
    if (q != std::string_view::npos) req.query = std::string(target.substr(q + 1));
    // HTTP/1.1 keeps the connection by default; HTTP/1.0 closes it unless a Connection header says
    // keep-alive.
    req.keepAlive = version == "HTTP/1.1";

    bool sawLength = false, sawHost = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        size_t colon = line.find(':');
        // A line without a name (or one folded onto the previous) is not accepted.
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) return std::unexpected(bad);
        std::string name = lowerASCII(line.substr(0, colon));
        std::string_view value = trimBlanks(line.substr(colon + 1));
        if (!isFieldValue(value)) return std::unexpected(bad);
        if (name == "content-length") {
            // Digits only, once: no sign, no list, no second opinion. Too large is refused at once.
            if (sawLength || value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos)
                return std::unexpected(Refusal{400, "Content-Length tidak sah"});
            // Nineteen digits always fit in unsigned long long, so stoull cannot throw here; a
            // twentieth digit is refused as too large before any conversion.
            if (value.size() > 19 || std::stoull(std::string(value)) > maxBody)
                return std::unexpected(Refusal{413, "isi permintaan terlalu besar (maks 8 MB)"});
            req.contentLength = static_cast<size_t>(std::stoull(std::string(value)));
            sawLength = true;
        } else if (name == "transfer-encoding") {
            return std::unexpected(Refusal{400, "Transfer-Encoding tidak didukung; kirim Content-Length"});
        } else if (name == "host") {
            if (sawHost) return std::unexpected(bad);
            sawHost = true;
        } else if (name == "connection") {
            // When both tokens appear, close wins because it is checked first.
            if (hasToken(value, "close")) req.keepAlive = false;
            else if (hasToken(value, "keep-alive")) req.keepAlive = true;
        } else if (name == "expect") {
            // Only 100-continue, in any letter case, is accepted; any other expectation gets 417.
            if (lowerASCII(value) != "100-continue") return std::unexpected(Refusal{417, "Expect tidak didukung"});
            req.expectContinue = true;
        }
        // Specially handled headers are kept too, so header("host") still reads them.
        req.headers.emplace_back(std::move(name), std::string(value));
    }
    return req;
}

std::string serialize(const Response& r, bool keepAlive) {
    std::string out = fmt::format("HTTP/1.1 {} {}\r\n", r.status, reason(r.status));
    // An empty contentType leaves the header out, as for a redirect with no body.
    if (!r.contentType.empty()) out += "Content-Type: " + r.contentType + "\r\n";
    // Content-Length always states the body's size, so an empty body says 0 and the client knows
    // where the answer ends.
    out += fmt::format("Content-Length: {}\r\n", r.body.size());
    // Every answer: no type guessing by the browser, and never inside another page's frame.
    out += "X-Content-Type-Options: nosniff\r\n";
    out += "Content-Security-Policy: frame-ancestors 'none'\r\n";
    out += "X-Frame-Options: DENY\r\n";
    // Further headers follow the fixed ones, written as given.
    for (const auto& [k, v] : r.headers) out += k + ": " + v + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    out += r.body;
    return out;
}

}  // namespace kel::http
