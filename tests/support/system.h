// What the tests need of the system they run on, with one implementation
// per system (system_posix.cc, system_windows.cc).
#ifndef VANTRY_TESTS_SUPPORT_SYSTEM_H_
#define VANTRY_TESTS_SUPPORT_SYSTEM_H_

#include <string>



namespace vantry::testing {

// True on a POSIX system: FIFOs, sockets, file modes and signals exist.
bool posixSystem();

// Sets or removes an environment variable of the test process.
void setEnvironment(const char* name, const char* value);
void unsetEnvironment(const char* name);

// Makes a new directory of its own under `parent`; empty on failure.
std::string makeUniqueDirectory(const std::string& parent);

}  // namespace vantry::testing

// Skips a test that needs a POSIX system, saying why, wherever it runs
// without one (Windows).
#define SKIP_WITHOUT_POSIX(reason) \
  do {                                                                         \
    if (!::vantry::testing::posixSystem()) GTEST_SKIP() << "needs POSIX: " << reason; \
  } while (false)

#endif  // VANTRY_TESTS_SUPPORT_SYSTEM_H_
