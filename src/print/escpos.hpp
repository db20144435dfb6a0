#pragma once
// The ESC/POS byte encoding of the receipt printer, one named command per function. This is the
// only place that writes printer commands; the receipt layout composes them.
//
// Texts go to the printer through `text`, which converts UTF-8 into the printer's code page
// (PC858: Latin-1 letters and the euro sign) and never lets a control byte through, so a shop or
// product name cannot smuggle a command into the stream.
#include <cstdint>
#include <string>
#include <string_view>

namespace kel::escpos {

// The code page selected by `init` (ESC t 19, PC858) and used by `text`.
inline constexpr uint8_t kCodePagePC858 = 19;

enum class Align : uint8_t { Kiri = 0, Tengah = 1, Kanan = 2 };

std::string init();                    // ESC @, then ESC t 19: reset and select PC858
std::string align(Align a);            // ESC a n
std::string bold(bool on);             // ESC E n
std::string size(int width, int height);  // GS ! n, each factor 1..8
std::string feed(int lines);           // ESC d n: print and feed n lines
std::string partialCut(int feedLines);  // GS V 66 n: feed n lines, then a partial cut
std::string drawerKick();              // ESC p 0 25 250: a pulse on pin 2 (50 ms on, 500 ms off)
// GS ( k: the QR code model 2 of `data` (at most 7089 bytes), module size 1..16, error correction M.
std::string qr(std::string_view data, int moduleSize);
// DLE EOT n: the printer answers one status byte at once, whatever it is doing (n 1..4).
std::string statusRequest(uint8_t n);

// Status byte of DLE EOT 4 (paper roll sensor): paper end when bits 5 and 6 are set.
inline bool paperOut(uint8_t status4) { return (status4 & 0x60) == 0x60; }

// UTF-8 text in PC858: ASCII as it is; Latin-1 letters and a few signs through the code page;
// typographic dashes, quotes and the ellipsis as their ASCII forms; line breaks, tabs and other
// control characters as a blank; anything else, and broken UTF-8, as "?". One byte per column.
std::string text(std::string_view utf8);

}  // namespace kel::escpos
