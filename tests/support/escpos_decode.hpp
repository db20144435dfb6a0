#pragma once
// Reads an ESC/POS stream back the way a printer would: the printed lines (texts still in the code
// page) and what the commands did — cuts, drawer pulses, QR codes, status requests. A command this
// reader does not know fails the test, so a stray byte sequence cannot pass unnoticed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kel::test {

struct Cetakan {
    std::vector<std::string> lines;
    int cuts = 0;
    int drawerKicks = 0;
    int statusRequests = 0;
    std::vector<std::string> qr;
    bool init = false;

    bool hasLine(const std::string& s) const {
        for (const auto& l : lines)
            if (l.find(s) != std::string::npos) return true;
        return false;
    }
    std::string text() const {
        std::string t;
        for (const auto& l : lines) t += l + "\n";
        return t;
    }
};

inline Cetakan bacaEscPos(const std::string& data) {
    Cetakan c;
    std::string cur;
    auto byte = [&](size_t i) -> int {
        if (i >= data.size()) {
            ADD_FAILURE() << "command cut short at byte " << i;
            return 0;
        }
        return static_cast<unsigned char>(data[i]);
    };
    for (size_t i = 0; i < data.size();) {
        const int b = byte(i);
        if (b == '\n') {
            c.lines.push_back(cur);
            cur.clear();
            ++i;
        } else if (b == 0x1B) {  // ESC
            switch (byte(i + 1)) {
                case '@': c.init = true; i += 2; break;
                case 't': case 'a': case 'E': case 'd': i += 3; break;
                case 'p': ++c.drawerKicks; i += 5; break;
                default: ADD_FAILURE() << "unknown ESC command " << byte(i + 1); return c;
            }
        } else if (b == 0x1D) {  // GS
            switch (byte(i + 1)) {
                case '!': i += 3; break;
                case 'V': ++c.cuts; i += 4; break;
                case '(': {
                    const size_t len = static_cast<size_t>(byte(i + 3)) | (static_cast<size_t>(byte(i + 4)) << 8);
                    if (byte(i + 6) == 80) c.qr.push_back(data.substr(i + 8, len - 3));
                    i += 5 + len;
                    break;
                }
                default: ADD_FAILURE() << "unknown GS command " << byte(i + 1); return c;
            }
        } else if (b == 0x10) {  // DLE EOT n
            ++c.statusRequests;
            i += 3;
        } else if (b < 0x20) {
            ADD_FAILURE() << "control byte " << b << " in the text at " << i;
            return c;
        } else {
            cur.push_back(static_cast<char>(b));
            ++i;
        }
    }
    if (!cur.empty()) c.lines.push_back(cur);
    return c;
}

}  // namespace kel::test
