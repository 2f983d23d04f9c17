// Names and messages between the program's 8-bit text and the wide
// characters of the Windows API; for the platform layer's Windows files.
#ifndef VANTRY_PLATFORM_WINDOWS_TEXT_H_
#define VANTRY_PLATFORM_WINDOWS_TEXT_H_

#include <string>

namespace vantry {

// `name` in the wide characters of the Windows API, read in the system's
// ANSI code page as the C run-time reads a name; "/" and "\" both separate.
std::wstring widePath(const std::string& name);

// The system's message for the Windows error `code`, without its line end.
std::string systemMessage(unsigned long code);

}  // namespace vantry

#endif  // VANTRY_PLATFORM_WINDOWS_TEXT_H_
