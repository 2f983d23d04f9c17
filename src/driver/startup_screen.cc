#include "driver/startup_screen.h"

#include <iomanip>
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
constexpr int kInnerWidth = 70;

// The two free-text lines of the about box, 30 columns each.
constexpr std::string_view kAboutLine1 = "Caller ID screening for BBSes";
constexpr std::string_view kAboutLine2 = "Linux build, C++20";

std::string padTo(std::string_view text, std::size_t width) {
  std::string result(text);
  if (result.size() < width) result.append(width - result.size(), ' ');
  return result;
}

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
  if (date.size() > 4 && date[4] == ' ') date[4] = '0';
  return date;
}

std::string buildTime() { return __TIME__; }

void writeBanner(std::ostream& err) {
  err << '\n' << "Vantry-CID/2 - BBS-CID Interface Version 1.01" << '\n';
}

void writeAboutBox(std::ostream& out) {
  const std::string margin(4, ' ');
  out << '\n';
  out << margin << kTopLeft << std::string(kInnerWidth, kHorizontal)
      << kTopRight << '\n';
  out << margin << kVertical << centerText("Vantry-CID/2", 1, 25) << kSeparator
      << centerText("Ver 1.01", 1, 13) << kSeparator << padTo(kAboutLine1, 30)
      << kVertical << '\n';
  out << margin << kVertical << centerText("BBS-CID Interface", 1, 25)
      << kSeparator << ' ' << buildDate() << ' ' << kSeparator
      << padTo(kAboutLine2, 30) << kVertical << '\n';
  out << margin << kBottomLeft << std::string(kInnerWidth, kHorizontal)
      << kBottomRight << '\n';
  out << '\n';
}

void writeUsage(std::ostream& out) {
  out << "VCID v.1.01 compiled on " << buildDate() << " at " << buildTime()
      << " under " << toolChain() << '\n';
  out << '\n';
  out << "Usage: " << std::setw(8) << "VANTRYP"
      << " [-Cconfigfile] (BBS-CID Interface Config)" << '\n';
  out << "                [-V]           (Verify mode)" << '\n';
  out << "                [-D]           (Debug mode)" << '\n';
}

}  // namespace vantry
