/*
 * Builds the start-up texts as whole strings and writes each to the stream it is given. The about
 * box is put together from frame lines and cell lines whose widths are fixed at compile time. Its
 * box characters take one byte each, so string lengths equal screen columns; multi-byte characters
 * would upset the padding.
 */
#include "driver/startup_screen.h"

#include <cstddef>
#include <string_view>

#include "text/text.h"

namespace vantry {
namespace {

// Code page 437 box characters.
constexpr char kTopLeft = '\xC9';
constexpr char kHorizontal = '\xCD';
constexpr char kTopRight = '\xBB';
constexpr char kVertical = '\xBA';
constexpr char kSeparator = '\xB3';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';

// The box: a margin, then a frame around three cells.
constexpr std::size_t kMargin = 4;
constexpr std::size_t kTitleCell = 25;
constexpr std::size_t kVersionCell = 13;
constexpr std::size_t kFreeTextCell = 30;
// 25 + 1 + 13 + 1 + 30 = 70, the ones being the separators. With 4 of margin and 2 for the frame
// this gives the 76 checked below.
constexpr std::size_t kInnerWidth = kTitleCell + 1 + kVersionCell + 1 + kFreeTextCell;
static_assert(kMargin + 1 + kInnerWidth + 1 == ABOUT_BOX_WIDTH);

// The two free-text lines of the right-hand cell.
constexpr std::string_view kAboutLine1 = "Caller ID screening for BBSes";
constexpr std::string_view kAboutLine2 = "Built for Linux with C++20";
// padTo does not cut, so a longer text would push the right-hand frame out of line; these checks
// stop the build instead.
static_assert(kAboutLine1.size() <= kFreeTextCell);
static_assert(kAboutLine2.size() <= kFreeTextCell);

std::string padTo(std::string_view text, std::size_t width) {
  std::string result(text);
  if (result.size() < width) result.append(width - result.size(), ' ');
  return result;
}

std::string rightAligned(std::string_view text, std::size_t width) {
  std::string result(text.size() < width ? width - text.size() : 0, ' ');
  return result.append(text);
}

// An odd blank goes to the right: "Vantry-CID/2", 12 characters in 25 columns, gets 6 before it
// and 7 after.
std::string centred(std::string_view text, std::size_t width) {
  return centerText(text, 1, static_cast<int>(width));
}

std::string frameLine(char left, char right) {
  return std::string(kMargin, ' ') + left +
         std::string(kInnerWidth, kHorizontal) + right;
}

// `version` goes in as it is, so it must already be kVersionCell wide: the version text is centred
// to 13, and the 11-character date gets a blank on each side.
std::string cellLine(std::string_view title, std::string_view version,
                     std::string_view freeText) {
  return std::string(kMargin, ' ') + kVertical + centred(title, kTitleCell) +
         kSeparator + std::string(version) + kSeparator +
         padTo(freeText, kFreeTextCell) + kVertical;
}

// Clang defines __GNUC__ as well, so it has to be tested first or it would be reported as GCC.
std::string toolChain() {
#if defined(__clang__)
  return "Clang " __clang_version__;
#elif defined(__GNUC__)
  return "GCC " __VERSION__;
#else
  return "an unknown C++ compiler";
#endif
}

}  // namespace

// The compiler stamps this file with the date ("Apr  2 1996") and time of
// its build; the day is shown with a leading zero instead of the blank.
std::string buildDate() {
  std::string date = __DATE__;
  // Index 4 is the tens digit of the day, after the month's three letters and a blank: "Apr  2
  // 1996" becomes "Apr 02 1996".
  if (date.size() > 4 && date[4] == ' ') date[4] = '0';
  return date;
}

std::string buildTime() { return __TIME__; }

void writeBanner(std::ostream& err) {
  err << "\nVantry-CID/2 - BBS-CID Interface Version 1.01\n";
}

void writeAboutBox(std::ostream& out) {
  out << "\n" + frameLine(kTopLeft, kTopRight) + "\n" +
             cellLine("Vantry-CID/2", centred("Ver 1.01", kVersionCell),
                      kAboutLine1) +
             "\n" +
             cellLine("BBS-CID Interface", " " + buildDate() + " ",
                      kAboutLine2) +
             "\n" + frameLine(kBottomLeft, kBottomRight) + "\n\n";
}

void writeUsage(std::ostream& out) {
  out << "VCID v.1.01 compiled on " + buildDate() + " at " + buildTime() +
             " under " + toolChain() + "\n\n" +
             "Usage: " + rightAligned("VANTRYP", USAGE_NAME_WIDTH) +
             " [-Cconfigfile] (BBS-CID Interface Config)\n" +
             "                [-V]           (Verify mode)\n" +
             "                [-D]           (Debug mode)\n";
}

}  // namespace vantry
