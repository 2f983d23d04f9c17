/*
 * Implements the test system helpers with the Win32 API and the C run-time.
 */
#include "support/system.h"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace vantry::testing {

bool posixSystem() { return false; }

void setEnvironment(const char* name, const char* value) { _putenv_s(name, value); }

// An empty value removes the variable from the C run-time's environment.
void unsetEnvironment(const char* name) { _putenv_s(name, ""); }

std::string makeUniqueDirectory(const std::string& parent) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The counter outlives the call and rises on each attempt, so two names built within the same
    // clock tick still differ.
    const std::string name = parent + "\\vantry-test-" +
                             std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount64()) + "-" +
                             std::to_string(++counter);
    if (CreateDirectoryA(name.c_str(), nullptr)) return name;
    // Only a name already taken is worth another attempt; other errors, such as a missing parent,
    // end the loop and give an empty result.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return {};
}

}  // namespace vantry::testing
