// vcid config: what a configuration file sets up. Every key's effective
// value and where it came from (default, or file and line), the unknown
// keys, and for each file the configuration names whether it stands where
// the program can read or write it as it needs. Reads only; checks access
// without opening any file for writing.
#ifndef VANTRY_VCID_CONFIG_COMMAND_H_
#define VANTRY_VCID_CONFIG_COMMAND_H_

#include <ostream>
#include <string>
#include <vector>

#include "config/settings.h"

namespace vantry {

// One key of the configuration with its effective value ("on"/"off" for a
// flag, a quoted text, a number) and its source ("default", or
// "<file> line <n>").
struct SettingRow {
  std::string key;
  std::string value;
  std::string source;
};

// Every key the file accepts, in the order of the key table.
std::vector<SettingRow> settingRows(const Settings& settings,
                                    const std::string& configFile);

// How the program uses a file the configuration names, and how it stands.
struct FileCheck {
  std::string key;    // e.g. "PHONELIST"
  std::string name;   // the file name as configured ("" when not named)
  std::string use;    // e.g. "read by every call"
  std::string state;  // e.g. "exists, readable"
  bool problem = false;
};

// Checks every file key, in the order of the key table.
std::vector<FileCheck> fileChecks(const Settings& settings);

// Remarks on combinations of settings that behave unlike what a sysop may
// expect (an empty APW_KEYTOGGLE, FORCELIST without a phone list, ...).
std::vector<std::string> settingNotes(const Settings& settings);

// The other configurations (*.cfg) in the directory of `configFile` that
// name the same mailer log as `settings`, each as "<file name>": ports
// that share a mailer log read each other's callers. Names are taken
// relative to that directory, where vcid answer reads them.
std::vector<std::string> configsSharingMailerLog(const Settings& settings,
                                                 const std::string& configFile);

// The subcommand; `args` are the words after "config". Exits with 1 when a
// file the program needs is unusable.
int configCommand(const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err);

}  // namespace vantry

#endif  // VANTRY_VCID_CONFIG_COMMAND_H_
