/*
 * Splits the words after a subcommand into a CommandLine and loads the configuration file it
 * names. parseCommandLine goes through the words once, left to right, and stops at the first
 * error, so the CommandLine is only partly filled when it returns false. loadConfiguration takes
 * Settings through a fixed order: set the name, open, read, then ask whether a line was too long.
 * Both return false with the reason in `error`.
 */
#include "vcid/command_line.h"

#include <sstream>

#include "platform/files.h"

namespace vantry {
namespace {

constexpr std::string_view CONFIG_OPTION = "-C";

const OptionSpec* findOption(std::span<const OptionSpec> options,
                             std::string_view name) {
  for (const OptionSpec& option : options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

}  // namespace

std::string CommandLine::value(std::string_view option) const {
  auto it = options.find(option);
  return it == options.end() ? std::string() : it->second;
}

bool parseCommandLine(const std::vector<std::string>& args,
                      std::span<const OptionSpec> options, CommandLine& line,
                      std::string& error) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // A lone "-" is under two characters and so counts as positional, as does any word after "--".
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      line.positional.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    if (word == "--help" || word == "-h" || word == "-?") {
      // Parsing goes on after this, so a later bad option still makes the whole call fail.
      line.help = true;
      continue;
    }
    // Compared as a prefix before the option table is searched: "-Cport2.cfg" gives "port2.cfg",
    // and a spec whose name starts with "-C" would never be reached.
    if (word.compare(0, CONFIG_OPTION.size(), CONFIG_OPTION) == 0) {
      if (word.size() > CONFIG_OPTION.size()) {
        line.configFile = word.substr(CONFIG_OPTION.size());
      } else if (i + 1 < args.size()) {
        line.configFile = args[++i];
      } else {
        error = "-C needs a file name";
        return false;
      }
      if (line.configFile.empty()) {
        error = "-C needs a file name";
        return false;
      }
      line.configGiven = true;
      continue;
    }

    const std::size_t equals = word.find('=');
    // Without '=' `equals` is npos and substr returns the whole word. "--x=a=b" splits at the
    // first '=' into "--x" and "a=b".
    const std::string name = word.substr(0, equals);
    const OptionSpec* option = findOption(options, name);
    if (option == nullptr) {
      error = "unknown option " + name;
      return false;
    }
    if (!option->takesValue) {
      if (equals != std::string::npos) {
        error = name + " takes no value";
        return false;
      }
      // The empty entry is what makes has() true for a flag.
      line.options[name] = "";
    } else if (equals != std::string::npos) {
      line.options[name] = word.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next word is taken as the value even when it starts with a dash.
      line.options[name] = args[++i];
    } else {
      error = name + " needs a value";
      return false;
    }
  }
  return true;
}

bool loadConfiguration(const std::string& fileName, Settings& settings,
                       std::ostream& warnings, std::string& error) {
  if (fileName.size() > FILE_NAME_MAX) {
    error = "configuration file name longer than " +
            std::to_string(FILE_NAME_MAX) + " characters";
    return false;
  }
  settings.setConfigFileName(fileName);
  InputFile file;
  if (!settings.openConfigFile(file)) {
    error = "cannot read configuration file \"" + fileName + "\"";
    return false;
  }
  settings.readConfigFile(file, warnings);
  if (const std::int32_t longLine = settings.longLine()) {
    // vantryp stops on such a file as on one it cannot open.
    error = "cannot read configuration file \"" + fileName + "\" whole: line " +
            std::to_string(longLine) + " is longer than " +
            std::to_string(CONFIG_LINE_MAX) + " characters";
    return false;
  }
  return true;
}

}  // namespace vantry
