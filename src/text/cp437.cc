/*
 * Converts between code page 437 and UTF-8 through one table, indexed by byte minus 0x80 one way
 * and searched the other way. Going out, a byte becomes a code point and then one to three UTF-8
 * bytes. Coming back, a strict reader decodes one character at a time and returns length 0 for
 * malformed input, which the converter reports as a fault and the character counter steps over by
 * one byte. The locale name check stands apart from both.
 */
#include "text/cp437.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace vantry {
namespace {

constexpr unsigned char FIRST_UPPER = 0x80;

// The code points of bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> UPPER_HALF = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 0xC8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 0xD8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 0xE8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 0xF8
};

// Three bytes are the longest form written, which covers code points up to U+FFFF; the table's
// char16_t entries cannot exceed that. U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Reads one UTF-8 character at `at`; returns its length in bytes, or 0
// for a sequence that is no UTF-8 (stray continuation, overlong form,
// surrogate, beyond U+10FFFF, cut short).
std::size_t readUtf8(std::string_view text, std::size_t at, char32_t& c) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    c = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // Leads 0xC0 and 0xC1 could only begin overlong forms of ASCII, so the range starts at 0xC2
    // and they end in the last branch with the stray continuation bytes.
    length = 2, c = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // Tested before the loop, so no continuation byte is read past the end of the text.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3F);
  }
  // The minimum catches overlong forms whose lead byte is valid: E0 80 AF decodes to 0x2F, below
  // 0x800. A lead of F4 can still reach past U+10FFFF, hence the upper bound.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

// The code page 437 byte of a code point; 0 when it has none (NUL itself
// is ASCII and never looked up here).
unsigned char cp437Byte(char32_t c) {
  for (std::size_t i = 0; i < UPPER_HALF.size(); ++i) {
    if (UPPER_HALF[i] == c) return static_cast<unsigned char>(FIRST_UPPER + i);
  }
  return 0;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

char32_t cp437CodePoint(unsigned char byte) {
  return byte < FIRST_UPPER ? byte : UPPER_HALF[byte - FIRST_UPPER];
}

std::string cp437ToUtf8(std::string_view text) {
  std::string out;
  // The extra quarter is only a guess at the growth: an accented letter takes two bytes and a box
  // character three, and the string grows further when needed.
  out.reserve(text.size() + text.size() / 4);
  for (char c : text) appendUtf8(out, cp437CodePoint(static_cast<unsigned char>(c)));
  return out;
}

// Appends to `out` without clearing it, so a caller that wants this text alone passes an empty
// string.
bool utf8ToCp437(std::string_view text, std::string& out, Cp437Fault* fault) {
  std::size_t column = 0;
  for (std::size_t at = 0; at < text.size();) {
    ++column;
    char32_t c = 0;
    const std::size_t length = readUtf8(text, at, c);
    unsigned char byte = 0;
    if (length != 0) byte = c < FIRST_UPPER ? static_cast<unsigned char>(c) : cp437Byte(c);
    // A byte of 0 means the lookup failed, unless the character is NUL itself, which converts to
    // NUL.
    if (length == 0 || (byte == 0 && c != 0)) {
      if (fault != nullptr) *fault = {column, length == 0 ? 0 : c};
      return false;
    }
    out += static_cast<char>(byte);
    at += length;
  }
  return true;
}

std::size_t utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) {
    char32_t c = 0;
    const std::size_t length = readUtf8(text, at, c);
    at += length == 0 ? 1 : length;
  }
  return count;
}

// "de_DE.UTF-8@euro" loses everything up to the dot, then the "@" and what follows, and "UTF-8"
// folds to "utf8". A name without a dot is compared whole, so "UTF-8" alone also matches.
bool namesUtf8(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot != std::string_view::npos) name.remove_prefix(dot + 1);
  const std::size_t at = name.find('@');
  if (at != std::string_view::npos) name = name.substr(0, at);
  std::string folded;
  for (char c : name) {
    if (c != '-' && c != '_') folded += lowerAscii(c);
  }
  return folded == "utf8";
}

std::string codePointText(char32_t codePoint) {
  // Room for "U+", the eight hex digits a 32-bit value can need, and the closing NUL. Four digits
  // are the minimum, not a limit: 0x1F600 gives "U+1F600".
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
  return text;
}

}  // namespace vantry
