/*
 * Implements the real platform's clock and file removal with standard C calls and a shared file
 * helper; an empty path removes nothing.
 */
#include "platform/platform.h"

#include <cstdio>
#include <ctime>

#include "platform/files.h"

namespace vantry {

std::time_t RealPlatform::now() { return std::time(nullptr); }

bool RealPlatform::removeFile(const std::string& path) {
  return !path.empty() && std::remove(path.c_str()) == 0;
}

bool RealPlatform::removeFileOrLink(const std::string& path) {
  return vantry::removeFileOrLink(path);
}

}  // namespace vantry
