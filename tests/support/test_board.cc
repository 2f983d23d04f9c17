/*
 * Sets up a board's files once in the constructor, while the settings stay in memory as an ordered
 * list of key and value pairs. Tests change that list, and run() or addRun() turns it into the
 * configuration file just before a child process is launched or queued. A change therefore reaches
 * the program only through a later run() or addRun(). The static text builders give the log fed to
 * the program and the batch lines expected from it.
 */
#include "support/test_board.h"

#include <fstream>

#include "support/user_record.h"

namespace vantry::testing {

TestBoard::TestBoard() {
  settings_ = {
      {"VANTRYCIDLOG", path("vantry.log")},
      {"LOGLEVEL", "5"},
      {"MAILERLOGFILE", path("mailer.log")},
      {"PHONELIST", path("phone.lst")},
      {"USER_BBS", path("user.bbs")},
      {"LOAD_BBS", kLoadBbs},
      {"BATCH", path("LoadBBS.CMD")},
      {"OUTPUT", path("CID.DAT")},
      {"BBSNUMBER", path("bbsnum.dat")},
      {"OK_VALIDATION", path("cidok.flg")},
      {"COUNTRY_CODE", "1"},
      {"AREA_CODE", "416"},
      {"AUTOLOGIN", ""},
      {"AUTOPASSWORD", ""},
      {"APW_KEYTOGGLE", "X"},
      {"IGNORE_RESTRICTIONS", ""},
      {"NOSOUND", ""},
  };
  dir_.write("mailer.log", mailerLog("4165551234"));
  dir_.write("phone.lst",
             "; callers of the board\r\n"
             "+ 416-555-1234 905-555-9999\r\n"
             "- 555-6666 ; pranks\r\n");
  // Jane Doe comes first so that the matching account is not simply the first record. John Smith's
  // number carries a leading 1- that the mailer log's 4165551234 lacks, so the two match only once
  // reduced to a common form.
  dir_.write("user.bbs",
             userFileBytes({{.name = "Jane Doe",
                             .city = "Ottawa",
                             .phone = "613-555-0000",
                             .password = "other",
                             .lastCallDate = dosDate(2026, 3, 1),
                             .privilege = 20},
                            {.name = kUserName,
                             .city = "Toronto",
                             .phone = "1-416-555-1234",
                             .password = kPassword,
                             .lastCallDate = dosDate(2026, 3, 20),
                             .privilege = 20}}));
}

std::string TestBoard::setting(const std::string& key) const {
  for (const auto& [k, v] : settings_) {
    if (k == key) return v;
  }
  // A missing key and a key set without a value both give "".
  return {};
}

// A replaced key keeps its place in the list and a new one goes to the end, so no key is written
// twice.
void TestBoard::set(const std::string& key, const std::string& value) {
  for (auto& [k, v] : settings_) {
    if (k == key) {
      v = value;
      return;
    }
  }
  settings_.emplace_back(key, value);
}

void TestBoard::unset(const std::string& key) {
  std::erase_if(settings_, [&](const auto& kv) { return kv.first == key; });
}

std::string TestBoard::configText() const {
  std::string text = "; Vantry-CID/2 test board\r\n";
  for (const auto& [key, value] : settings_) {
    text += key;
    // The blank goes in only with a value: {"AREA_CODE", "416"} becomes "AREA_CODE 416", and
    // {"NOSOUND", ""} becomes "NOSOUND".
    if (!value.empty()) text += " " + value;
    text += "\r\n";
  }
  return text;
}

ProcessResult TestBoard::run(const std::string& program,
                             const std::vector<std::string>& extra,
                             const ChildOptions& options) const {
  dir_.write("Vantry.CFG", configText());
  // The switch and the path form one argument, and it comes ahead of the extra ones.
  std::vector<std::string> args{"-C" + configPath()};
  args.insert(args.end(), extra.begin(), extra.end());
  return runProcess(program, args, dir_.path(), options);
}

void TestBoard::addRun(ChildGroup& group, const std::string& program,
                       const std::vector<std::string>& extra) const {
  // The file is written now, not when the group starts, and all runs of one board share it.
  // Changing a setting between two addRun() calls replaces the text an earlier queued run would
  // read.
  dir_.write("Vantry.CFG", configText());
  std::vector<std::string> args{"-C" + configPath()};
  args.insert(args.end(), extra.begin(), extra.end());
  group.add(program, args, dir_.path());
}

std::string TestBoard::mailerLog(const std::string& number) {
  return "+ 02 Apr 12:29:58 BINK Begin, BinkleyTerm\r\n"
         "  02 Apr 12:30:40 BINK DATE = 0402\r\n"
         "  02 Apr 12:30:40 BINK TIME = 1230\r\n"
         "  02 Apr 12:30:40 BINK NMBR = " + number + "\r\n"
         "  02 Apr 12:30:40 BINK NAME = JOHN SMITH\r\n"
         "# 02 Apr 12:30:52 BINK CONNECT 28800/ARQ/V34\r\n"
         ": 02 Apr 12:31:00 BINK Human caller\r\n";
}

std::string TestBoard::commandWithPassword() {
  return std::string("      ") + kLoadBbs + " \"-j" + kUserName + ";Y;" +
         kPassword + ";\"\r\n";
}

std::string TestBoard::commandPlain() {
  return std::string("      ") + kLoadBbs + "\r\n";
}

std::string batchWithoutStamp(const std::string& text) {
  std::size_t first = text.find("\r\n");
  if (first == std::string::npos) return text;
  std::size_t second = text.find("\r\n", first + 2);
  if (second == std::string::npos) return text;
  const std::string stamp = " ECHO --- Vantry-CID/2 Ver 1.01, ";
  // Only the fixed start is compared, since the time follows it. Text with another second line
  // comes back whole, so a comparison still shows the difference.
  if (text.compare(first + 2, stamp.size(), stamp) != 0) return text;
  return text.substr(0, first + 2) + text.substr(second + 2);
}

}  // namespace vantry::testing
