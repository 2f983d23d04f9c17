// PLACEHOLDER: replaced by the text routines.
#include "text/text.h"
namespace vantry {
bool isWhite(char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
std::string digitsOnly(std::string_view) { return {}; }
std::string upperCopy(std::string_view t) { return std::string(t); }
void upperInPlace(std::string&) {}
std::string trimRight(std::string_view t) { return std::string(t); }
std::string stripComment(std::string_view t) { return std::string(t); }
int splitWord(std::string_view, std::string& w, std::string& r, std::int16_t, std::int16_t) { w.clear(); r.clear(); return 0; }
std::string substring(std::string_view, int, int) { return {}; }
std::string copyRange(std::string_view, int, int) { return {}; }
int findText(std::string_view, std::string_view) { return 0; }
std::int32_t hexValue(std::string_view) { return 0; }
std::string centerText(std::string_view t, int, int) { return std::string(t); }
}  // namespace vantry
