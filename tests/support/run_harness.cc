/*
 * Turns the arguments into a C-style vector, runs the whole sequence inside the test process
 * against string streams, and copies the exit code and both texts into the result.
 */
#include "support/run_harness.h"

#include <sstream>

#include "driver/run_sequence.h"
#include "platform/console.h"

namespace vantry::testing {

RunResult runProgram(const std::vector<std::string>& args,
                     FakePlatform& platform) {
  std::vector<const char*> argv;
  argv.push_back("vantryp");
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  // The closing null is left out of the count below, as with main: one argument in `args` gives
  // argc 2.
  argv.push_back(nullptr);

  std::ostringstream out;
  std::ostringstream err;
  Console console(out, err);
  RunResult result;
  result.code = runSequence(static_cast<int>(argv.size() - 1), argv.data(),
                            console, platform);
  result.out = out.str();
  result.err = err.str();
  return result;
}

}  // namespace vantry::testing
