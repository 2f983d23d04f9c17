// Code page 437, the character set of the board's files (the user file,
// the batch file, the Caller ID data file, the activity log), and UTF-8,
// the character set of most terminals today: text converted from one to
// the other for what a person reads, and back for what a sysop types into
// a spreadsheet. A small table of the 128 upper characters; no conversion
// library is needed, so every platform converts the same way.
#ifndef VANTRY_TEXT_CP437_H_
#define VANTRY_TEXT_CP437_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace vantry {

// The Unicode code point of a code page 437 byte. Bytes below 128 are
// ASCII and map to themselves. Example: 0x82 gives U+00E9 (e acute).
char32_t cp437CodePoint(unsigned char byte);

// `text`, read as code page 437, in UTF-8. Example: "Ren\x82" gives
// "Ren\xC3\xA9" ("Ren\u00e9").
std::string cp437ToUtf8(std::string_view text);

// Why UTF-8 text could not become code page 437, and where.
struct Cp437Fault {
  std::size_t column = 0;     // the character's place in the text, from 1
  char32_t codePoint = 0;     // the character; 0 for bytes that are no UTF-8
};

// `text`, read as UTF-8, in code page 437, into `out`. False when a
// character has no code page 437 form or a byte sequence is no UTF-8;
// `fault` then says which and where, and `out` holds what came before it.
// Example: "Ren\xC3\xA9" gives "Ren\x82"; "\xE2\x82\xAC" (the euro
// sign) fails at column 1 with U+20AC.
[[nodiscard]] bool utf8ToCp437(std::string_view text, std::string& out,
                               Cp437Fault* fault = nullptr);

// How many characters the UTF-8 text holds (bytes that are no UTF-8 count
// one each).
std::size_t utf8Length(std::string_view text);

// True when a locale's character set name, or a locale name holding one
// after its ".", is UTF-8 ("UTF-8", "utf8", "C.UTF-8", "de_DE.utf8@euro").
bool namesUtf8(std::string_view name);

// "U+00E9" for a code point.
std::string codePointText(char32_t codePoint);

}  // namespace vantry

#endif  // VANTRY_TEXT_CP437_H_
