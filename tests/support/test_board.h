// A whole board in a temporary directory for runs of the built program: a
// configuration naming every file by its full path, a mailer log whose last
// block is a call from 416-555-1234, a phone list, and a user file in which
// that number belongs to John Smith. The time checks are switched off
// (IGNORE_RESTRICTIONS), so the outcome never depends on the clock, and
// NOSOUND leaves the alerts without the BEL. As configured the run ends at
// level 1: name and password typed.
#ifndef VANTRY_TESTS_SUPPORT_TEST_BOARD_H_
#define VANTRY_TESTS_SUPPORT_TEST_BOARD_H_

#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace vantry::testing {

class TestBoard {
 public:
  static constexpr char kUserName[] = "John Smith";
  static constexpr char kPassword[] = "Zq8-Wobbegong-41";
  static constexpr char kCallerFormatted[] = "416-555-1234";
  static constexpr char kLoadBbs[] = "max.exe -b38400";

  TestBoard();

  const TempDir& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_.file(name); }

  // The file a key names (full path), as configured now.
  std::string setting(const std::string& key) const;
  // Sets a key (replacing an earlier value); an empty value writes the key
  // alone, as a flag is written.
  void set(const std::string& key, const std::string& value = {});
  void unset(const std::string& key);

  // The configuration file's path and its text as configured now.
  std::string configPath() const { return dir_.file("Vantry.CFG"); }
  std::string configText() const;

  // Writes the configuration and runs `program` with -C<configuration>
  // and `extra` arguments in the board's directory.
  ProcessResult run(const std::string& program,
                    const std::vector<std::string>& extra = {},
                    const ChildOptions& options = {}) const;
  // Adds such a run to `group` without starting it.
  void addRun(ChildGroup& group, const std::string& program,
              const std::vector<std::string>& extra = {}) const;

  // The standard mailer log text for a call from `number`.
  static std::string mailerLog(const std::string& number);

  // Batch file lines after the stamp line for each outcome.
  static std::string commandWithPassword();
  static std::string commandPlain();

 private:
  TempDir dir_;
  std::vector<std::pair<std::string, std::string>> settings_;
};

// The text of a batch file without its stamp line (line 2), which carries
// the time of the run.
std::string batchWithoutStamp(const std::string& text);

}  // namespace vantry::testing

#endif  // VANTRY_TESTS_SUPPORT_TEST_BOARD_H_
