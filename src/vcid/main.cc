#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "platform/console_text.h"
#include "platform/platform.h"
#include "vcid/vcid.h"

namespace {

// Memory that cannot be had is the one failure a command cannot return as
// a value: it ends the command with one line on the error stream and exit
// code 1, never with an abort.
void outOfMemory() {
  static constexpr char kMessage[] = "vcid: out of memory\n";
  std::cout.flush();
  const ssize_t written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  static_cast<void>(written);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(outOfMemory);
  vantry::RealPlatform platform;
  const vantry::ConsoleCharset charset(std::cout, std::cerr, platform.consoleTakesUtf8());
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return vantry::runVcid(args, std::cout, std::cerr, platform);
}
