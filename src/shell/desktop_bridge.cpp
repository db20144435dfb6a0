/*
 * Answers one page message with one JSON reply by checking its shape and handing it to the shared
 * operation table. It also decides, for each navigation, whether the window loads it, passes it to
 * the system browser or refuses it.
 */
#include "shell/desktop_bridge.hpp"

#include "app/operations.hpp"

namespace kel {

std::string answerPageMessage(App& app, const std::string& text, std::string* opName) {
    auto error = [](const std::string& msg) { return json{{"error", msg}}.dump(); };
    json msg;
    try {
        msg = json::parse(text);
    } catch (const json::exception&) {
        return error("pesan ke aplikasi bukan JSON yang sah");
    }
    if (!msg.is_object() || !msg.contains("op") || !msg["op"].is_string()) return error("pesan ke aplikasi tidak sah");
    const std::string op = msg["op"].get<std::string>();
    // Set before the args are checked, so a caller logging the name gets it even when the reply is
    // an error.
    if (opName) *opName = op;
    json args = msg.contains("args") ? msg["args"] : json::array();
    if (args.is_null()) args = json::array();
    if (!args.is_array()) return error("argumen harus berupa array JSON");
    const Dispatcher& ops = operations();
    if (!ops.has(op)) return error("operasi tidak dikenal: " + op);
    try {
        // An exception from the operation becomes an error body; the replace handler writes
        // invalid UTF-8 in the result as U+FFFD instead of throwing.
        return ops.call(app, op, args).body.dump(-1, ' ', false, json::error_handler_t::replace);
    } catch (const std::exception& e) {
        return error(e.what());
    }
}

bool isOwnPageAddress(std::string_view uri) { return uri.starts_with("kelantra://app/"); }

Navigation navigationFor(std::string_view uri, bool userGesture) {
    if (isOwnPageAddress(uri) || uri == "about:blank" || uri == "about:srcdoc") return Navigation::Load;
    // A web address goes out only with a user gesture; without one, or for any other scheme such
    // as file:, it is refused.
    if (userGesture && (uri.starts_with("https://") || uri.starts_with("http://"))) return Navigation::SystemBrowser;
    return Navigation::Refuse;
}

}  // namespace kel
