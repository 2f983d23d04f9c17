/*
 * Hands the real platform and console to runSequence, whose result becomes the exit code.
 */
#include <iostream>

#include "driver/run_sequence.h"
#include "platform/console.h"
#include "platform/console_text.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  vantry::RealPlatform platform;
  // Named, so it lives until runSequence has returned.
  const vantry::ConsoleCharset charset(std::cout, std::cerr, platform.consoleTakesUtf8());
  vantry::Console console(std::cout, std::cerr);
  return vantry::runSequence(argc, argv, console, platform);
}
