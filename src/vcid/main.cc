#include <iostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "vcid/vcid.h"

int main(int argc, char** argv) {
  vantry::RealPlatform platform;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return vantry::runVcid(args, std::cout, std::cerr, platform);
}
