#pragma once
// The desktop window's side of the operation bridge, without any GTK: one message from the page in,
// one reply body out.
#include <string>
#include <string_view>

#include "app/app.hpp"

namespace kel {

// `text` is the page's message {"op": name, "args": [...]}; the answer is the JSON text
// {"result": ...} or {"error": "..."} (the same bodies the HTTP bridge sends). The operation's name
// is stored in `opName` when the message names one.
std::string answerPageMessage(App& app, const std::string& text, std::string* opName = nullptr);

// The window shows only the program's own page (kelantra://app/...), and only that page's
// messages are answered: a foreign page must never reach the operation table.
bool isOwnPageAddress(std::string_view uri);

// What the window does with a navigation: load it (its own page, or a blank frame the page makes
// itself), give a web address the user clicked to the system browser, or refuse it.
enum class Navigation { Load, SystemBrowser, Refuse };
Navigation navigationFor(std::string_view uri, bool userGesture);

}  // namespace kel
