// The command line of one vcid subcommand: its positional words, its own
// options (flags and options with a value), and the two every subcommand
// takes, "-C FILE" (the configuration, "Vantry.CFG" by default, as for
// vantryp) and "--help". Also loads the configuration through Settings.
#ifndef VANTRY_VCID_COMMAND_LINE_H_
#define VANTRY_VCID_COMMAND_LINE_H_

#include <map>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"

namespace vantry {

// Exit codes of every subcommand.
inline constexpr int VCID_OK = 0;
inline constexpr int VCID_FAILED = 1;  // a file or its data was wrong
inline constexpr int VCID_USAGE = 2;   // the command line was wrong

struct OptionSpec {
  std::string_view name;  // with its dashes: "--name"
  bool takesValue;
};

struct CommandLine {
  std::vector<std::string> positional;
  std::map<std::string, std::string, std::less<>> options;  // name -> value
  std::string configFile = DEFAULT_CONFIG_FILE;
  bool configGiven = false;  // -C was on the command line
  bool help = false;

  bool has(std::string_view option) const {
    return options.find(option) != options.end();
  }
  // The option's value, or "" when it was not given.
  std::string value(std::string_view option) const;
};

// Splits `args` (the words after the subcommand) by `options`. "--opt=VALUE"
// and "--opt VALUE" are both accepted, "-C FILE" and "-CFILE" alike; "--"
// ends the options. Returns false with a one-line reason in `error`.
[[nodiscard]] bool parseCommandLine(const std::vector<std::string>& args,
                      std::span<const OptionSpec> options, CommandLine& line,
                      std::string& error);

// Reads the configuration file `fileName` into `settings` the way vantryp
// does. The reader's warnings about unknown keys go to `warnings`. Returns
// false with a one-line reason in `error` when the file cannot be read.
[[nodiscard]] bool loadConfiguration(const std::string& fileName, Settings& settings,
                       std::ostream& warnings, std::string& error);

}  // namespace vantry

#endif  // VANTRY_VCID_COMMAND_LINE_H_
