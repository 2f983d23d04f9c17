// Drives a whole run in-process: the arguments, captured console streams and
// a fake platform. The exit code and both console texts are kept.
#ifndef VANTRY_TESTS_SUPPORT_RUN_HARNESS_H_
#define VANTRY_TESTS_SUPPORT_RUN_HARNESS_H_

#include <initializer_list>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace vantry::testing {

struct RunResult {
  int code = -1;
  std::string out;
  std::string err;
};

// Runs the program with `args` (without the program name) on `platform`.
RunResult runProgram(const std::vector<std::string>& args, FakePlatform& platform);

}  // namespace vantry::testing

#endif  // VANTRY_TESTS_SUPPORT_RUN_HARNESS_H_
