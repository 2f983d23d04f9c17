#include <iostream>

#include "driver/run_sequence.h"
#include "platform/console.h"
#include "platform/console_text.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  vantry::RealPlatform platform;
  // The console streams keep their own buffers instead of the C library's,
  // which would first look at standard output to size its buffer and ask
  // whether it is a terminal. The error stream still flushes the output
  // stream before it writes, so the two keep their order.
  std::ios::sync_with_stdio(false);
  const vantry::ConsoleCharset charset(std::cout, std::cerr, platform.consoleTakesUtf8());
  vantry::Console console(std::cout, std::cerr);
  return vantry::runSequence(argc, argv, console, platform);
}
