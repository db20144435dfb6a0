#pragma once
// Letters beyond ASCII: the system's own Unicode tables (Linux's C.UTF-8 locale, Windows' invariant
// locale), since the C++ library of the Windows build knows no locale but "C".

namespace kel::platform {

// The capital of one Unicode code point; a code point without one comes back as it is.
long upperLetter(long codePoint);

}  // namespace kel::platform
