#include <iostream>

#include "driver/run_sequence.h"
#include "platform/console.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  vantry::Console console(std::cout, std::cerr);
  vantry::RealPlatform platform;
  return vantry::runSequence(argc, argv, console, platform);
}
