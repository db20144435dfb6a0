#pragma once
// Windows only: the program keeps every text and path in UTF-8; the W functions of Windows take
// UTF-16. These two convert at each call, so a shop in "C:\Users\Dédé" or a report named in
// any script reaches the file system whole (the A functions would pass it through the ANSI code
// page, which loses what that page cannot hold). Invalid sequences become U+FFFD.
#include <string>
#include <string_view>

namespace kel::platform {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The text of a Windows error code (GetLastError, WSAGetLastError), without the line break
// Windows ends it with; the number alone when Windows has no text for it.
std::string windowsErrorText(unsigned long code);

}  // namespace kel::platform
