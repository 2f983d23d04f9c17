// The texts of the start-up screen: banner, about box, build line and usage.
#ifndef VANTRY_DRIVER_STARTUP_SCREEN_H_
#define VANTRY_DRIVER_STARTUP_SCREEN_H_

#include <cstddef>
#include <ostream>
#include <string>

namespace vantry {

// Columns of every line of the about box, margin included.
inline constexpr std::size_t ABOUT_BOX_WIDTH = 76;
// The program name in the usage line is right-aligned in this many columns.
inline constexpr std::size_t USAGE_NAME_WIDTH = 8;

// The build's date ("Apr 02 1996") and time ("12:31:31").
std::string buildDate();
std::string buildTime();

// An empty line and the title line, for the error stream.
void writeBanner(std::ostream& err);
// An empty line, the four lines of the about box and an empty line.
void writeAboutBox(std::ostream& out);
// The build line, an empty line and the three usage lines.
void writeUsage(std::ostream& out);

}  // namespace vantry

#endif  // VANTRY_DRIVER_STARTUP_SCREEN_H_
