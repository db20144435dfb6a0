#pragma once
// The desktop window's side of the operation bridge, without any GTK: one message from the page in,
// one reply body out.
#include <string>

#include "app/app.hpp"

namespace kel {

// `text` is the page's message {"op": name, "args": [...]}; the answer is the JSON text
// {"result": ...} or {"error": "..."} (the same bodies the HTTP bridge sends). The operation's name
// is stored in `opName` when the message names one.
std::string answerPageMessage(App& app, const std::string& text, std::string* opName = nullptr);

}  // namespace kel
