/*
 * Implements the test system helpers with plain POSIX calls.
 */
#include "support/system.h"

#include <cstdlib>
#include <ctime>

namespace vantry::testing {

bool posixSystem() { return true; }

void setEnvironment(const char* name, const char* value) { ::setenv(name, value, 1); }

void unsetEnvironment(const char* name) { ::unsetenv(name); }

std::string makeUniqueDirectory(const std::string& parent) {
  std::string pattern = parent + "/vantry-test-XXXXXX";
  // mkdtemp replaces the six X's in place and creates the directory in the same step, so it needs
  // a writable buffer.
  if (char* made = ::mkdtemp(pattern.data())) return made;
  return {};
}

}  // namespace vantry::testing
