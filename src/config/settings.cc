// PLACEHOLDER: replaced by the configuration reader.
#include "config/settings.h"
namespace vantry {
Settings::Settings() = default;
int Settings::parseCommandLine(int, const char* const*, std::ostream&) { return 1; }
bool Settings::configFileReadable() const { return false; }
int Settings::readConfigFile(std::ostream&) { return 0; }
int Settings::applyConfigLine(std::string_view) { return 1; }
}  // namespace vantry
