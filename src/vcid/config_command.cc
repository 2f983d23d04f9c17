/*
 * Builds the report of the config subcommand: settings, unknown keys, file checks and notes.
 * configCommand parses the words, loads one Settings object and hands it to settingRows,
 * fileChecks, settingNotes and configsSharingMailerLog, which read it and return plain rows or
 * strings. The first three walk CONFIG_KEY_TABLE, so the table decides which keys appear and in
 * what order. A file check first looks at the name itself (checkKind) and goes on to access rights
 * (checkFile) when that settles nothing. Only the problem marks of the file checks turn a finished
 * report into a failing exit code; notes do not.
 */
#include "vcid/config_command.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "config/config_keys.h"
#include "phone/phone_list_phase.h"
#include "platform/files.h"
#include "platform/text_file.h"
#include "users/user_file.h"
#include "users/user_record.h"
#include "vcid/command_line.h"
#include "vcid/users_command.h"

namespace vantry {
namespace {

constexpr char CONFIG_HELP[] =
    "Usage: vcid config [-C FILE]\n"
    "\n"
    "Shows every key of the configuration with its effective value and where\n"
    "it came from (the default, or the line that set it), the unknown keys,\n"
    "and for each file the configuration names whether the program can read\n"
    "or write it as it needs to. Relative names are taken from the current\n"
    "directory, as vantryp takes them. Exits with 1 when a file the program\n"
    "needs is unusable.\n"
    "\n"
    "  -C FILE   configuration file (default Vantry.CFG)\n";

std::string quoted(const std::string& text) { return "\"" + text + "\""; }
std::string flag(bool on) { return on ? "on" : "off"; }

// Default stream formatting drops trailing zeros and keeps six significant digits, so 65.0 is
// shown as "65" and 0.5 as "0.5".
std::string number(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// READFROM and MAX_BACK act with the low 16 bits of their value, taken as
// a signed number, as the scanner takes them.
std::int16_t actingCount(std::int32_t value) {
  // The conversion wraps modulo 65536: 70000 becomes 4464, 65536 becomes 0 and 40000 becomes
  // -25536.
  return static_cast<std::int16_t>(value);
}

// The count `value` of `key` acts as; adds a note to `notes` when that is
// not the value written.
std::int16_t noteActingCount(const std::string& key, std::int32_t value,
                             std::vector<std::string>& notes) {
  // Values from -32768 to 32767 come through unchanged and add no note.
  const std::int16_t acting = actingCount(value);
  if (acting != value) {
    notes.push_back(key + " " + std::to_string(value) + " acts as " +
                    std::to_string(acting) +
                    ": only the low 16 bits of the value count, as a signed number.");
  }
  return acting;
}

// The effective value of a key, shown by its kind; READFROM and MAX_BACK
// as they act (a negative READFROM widens to a count beyond any log).
std::string valueOf(const Settings& settings, const ConfigKeyInfo& row) {
  // These two keys are caught before the switch, because their kind alone would show the number as
  // written instead of the one that acts.
  if (row.key == ReadFrom) {
    const std::int16_t acting = actingCount(settings.readFrom());
    return acting < 0 ? std::string("whole log") : std::to_string(acting);
  }
  if (row.key == MaxBack) return std::to_string(actingCount(settings.maxBack()));
  switch (row.kind) {
    case KeyKind::FileName:
    case KeyKind::Text:
      return quoted(settings.textValue(row.key));
    case KeyKind::Flag:
      return flag(settings.flagValue(row.key));
    case KeyKind::Integer:
      return std::to_string(settings.integerValue(row.key));
    case KeyKind::Real:
      return number(settings.realValue(row.key));
  }
  return {};
}

// The directory a relative or absolute file name lives in.
std::filesystem::path directoryOf(const std::string& name) {
  // A bare name such as "CID.DAT" has an empty parent path, which is no directory to the
  // filesystem calls; "." stands for the current directory instead.
  std::filesystem::path parent = std::filesystem::path(name).parent_path();
  return parent.empty() ? std::filesystem::path(".") : parent;
}

// " (N records)" or a note on a length that is no whole number of records.
std::string userFileSize(const std::string& name, std::size_t recordSize) {
  std::error_code error;
  const auto size = std::filesystem::file_size(name, error);
  // A size that cannot be had leaves the suffix out, so the caller's state text stays valid as it
  // is.
  if (error) return "";
  // With 460-byte records, a file of 927 bytes gives 2 records and a remainder of 7 bytes.
  const auto records = size / recordSize;
  std::string text = ", " + std::to_string(records) +
                     (records == 1 ? " record" : " records");
  if (size % recordSize != 0) {
    text += " and " + std::to_string(size % recordSize) +
            " bytes at its end that are ignored";
  }
  return text;
}

// What stands at the name itself, without following a symbolic link: a run
// refuses what it could wait on, and the outputs refuse what they would
// write through. Returns true when that settles the check.
bool checkKind(const ConfigKeyInfo& key, const std::string& name, FileCheck& check) {
  const NameStatus at = nameStatus(name);
  // An unknown status settles nothing here; checkFile then goes by what std::filesystem reports.
  if (!at.known) return false;
  const bool link = at.link;
  // Tested before the split by use, so it holds for files that are read as well as for those that
  // are written.
  if (at.kind == FileKind::Fifo || at.kind == FileKind::Socket) {
    check.state = std::string(at.kind == FileKind::Fifo ? "is a FIFO" : "is a socket") +
                  ": counts as a file that cannot be opened";
    check.problem = true;
    return true;
  }
  // What stands at the name itself, when it is no link.
  const bool regular = !link && at.kind == FileKind::Regular;
  const bool fileOrFolder = regular || (!link && at.kind == FileKind::Directory);
  // The activity log is appended to; the batch and data files are replaced.
  const bool appended = key.key == VantryCidLog;
  // For a file that is replaced, a link is no problem, since the link itself is removed; this
  // branch therefore returns true without setting `problem`. A directory or a regular file returns
  // false and is judged by checkFile.
  if (key.fileUse == FileUse::Write && !appended) {
    if (link) {
      check.state = "is a symbolic link: removed by every run and replaced by the "
                    "new file, never followed";
      return true;
    }
    if (!fileOrFolder) {
      check.state = "is a device: never replaced, so never written";
      check.problem = true;
      return true;
    }
    return false;
  }
  // Here the file is not swapped for a new one, so a link or a second hard link would carry the
  // write to another name. That is why a link counts as a problem here but not in the branch
  // above.
  if (appended || key.fileUse == FileUse::CreateRemove) {
    if (link) {
      check.state = "is a symbolic link: never followed, so never written";
      check.problem = true;
      return true;
    }
    if (regular && at.hardLinks > 1) {
      check.state = "has other hard links: never written";
      check.problem = true;
      return true;
    }
    // The activity log is left out of this test: a device under its name goes on to checkFile.
    if (!appended && !fileOrFolder) {
      check.state = "is a device: never a flag file";
      check.problem = true;
      return true;
    }
  }
  return false;
}

void checkFile(const ConfigKeyInfo& key, const std::string& name,
               std::size_t userRecordSize, FileCheck& check) {
  namespace fs = std::filesystem;
  // This has to come first. fs::status below follows symbolic links and would describe the target,
  // hiding the link that checkKind reports on.
  if (checkKind(key, name, check)) return;
  std::error_code error;
  // The error_code overloads do not throw. A missing file gives a status for which both exists()
  // and is_directory() are false.
  const fs::file_status status = fs::status(name, error);
  const bool exists = fs::exists(status);
  const bool directory = fs::is_directory(status);
  // Added to the state text for something like a device, and also used below to keep the record
  // count to regular files.
  const std::string kind =
      exists && !directory && !fs::is_regular_file(status) ? " (not a regular file)" : "";
  const fs::path folder = directoryOf(name);
  // Creating, removing or replacing a file is a matter of rights on its directory, so this is
  // worked out apart from the rights on the file. A directory that does not exist counts as not
  // writable.
  const bool folderWritable = fs::is_directory(folder, error) &&
                              hasAccess(folder.string(), Access::CreateInFolder);

  // A directory is a problem for whatever use the key has, so it is settled before the switch.
  if (directory) {
    check.state = "is a directory";
    check.problem = true;
    return;
  }
  switch (key.fileUse) {
    case FileUse::None:
      break;
    case FileUse::Read:
    case FileUse::ReadLater:
      if (!exists) {
        // A file that is read later may still be absent at the time of the check, so its absence
        // is reported without being counted as a problem.
        check.state = key.fileUse == FileUse::Read ? "missing" : "missing (the BBS side writes it)";
        check.problem = key.fileUse == FileUse::Read;
      } else if (!hasAccess(name, Access::Read)) {
        check.state = "exists" + kind + ", cannot be read";
        check.problem = true;
      } else {
        check.state = "exists" + kind + ", readable";
        // The size is asked for only when `kind` is empty, that is for a regular file; a device
        // has no meaningful record count.
        if (key.key == UserBbs && kind.empty()) check.state += userFileSize(name, userRecordSize);
        if (key.key == PhoneList) {
          // A result of 0 means no overlong line. Otherwise the line number is added to the state,
          // but `problem` stays false because the file can still be read.
          if (const std::int32_t stop = phoneListStopLine(name)) {
            check.state += "; line " + std::to_string(stop) + " is longer than " +
                           std::to_string(PHONE_LIST_LINE_MAX) +
                           " characters and ends the list: no entry from it on "
                           "counts, barred callers included";
          }
        }
      }
      break;
    case FileUse::Write:
      if (exists && !folderWritable) {
        // No new file can take the name and the old one cannot be removed:
        // a run rewrites it in place, or, where it cannot, ends with exit
        // code 0 so that the earlier call's file is never run.
        const NameStatus own = nameStatus(name);
        // Rewriting in place needs a plain file under this one name: with a link or a second hard
        // link, the write would also change what other names show. The status is taken afresh
        // because checkKind keeps its own to itself.
        const bool rewritable = own.known && !own.link && own.kind == FileKind::Regular &&
                                own.hardLinks == 1 && hasAccess(name, Access::Write);
        check.problem = !rewritable;
        check.state = "exists" + kind +
                      (rewritable ? ", its directory cannot be written: rewritten "
                                    "in place by every run"
                                  : ", cannot be replaced: its directory cannot be "
                                    "written nor the file itself; runs end with "
                                    "exit code 0");
      } else if (exists) {
        // With a writable directory the check goes by the rights on the file itself.
        check.problem = !hasAccess(name, Access::Write);
        check.state = "exists" + kind + (check.problem ? ", cannot be written" : ", writable");
      } else {
        check.problem = !folderWritable;
        check.state = check.problem ? "missing, and its directory cannot be written"
                                    : "missing, can be created";
      }
      break;
    case FileUse::CreateRemove:
      // The rights on an existing flag file do not matter, since both creating and removing it are
      // changes to the directory.
      check.problem = !folderWritable;
      check.state = std::string(exists ? "exists" : "missing") + kind +
                    (folderWritable ? ", can be created and removed"
                                    : ", its directory cannot be written");
      break;
  }
}

std::string padded(const std::string& text, std::size_t width) {
  // At least one space follows the text even when it fills the column, so neighbouring columns
  // cannot run together. A text of 5 in a width of 8 gets three spaces.
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

}  // namespace

std::vector<SettingRow> settingRows(const Settings& settings,
                                    const std::string& configFile) {
  std::vector<SettingRow> rows;
  for (const ConfigKeyInfo& row : CONFIG_KEY_TABLE) {
    // A line number of 0 means that the file did not set the key. When a key is given several
    // times, the number is that of the last line, the one whose value counts.
    const std::int32_t line = settings.keyLine(row.name);
    rows.push_back({std::string(row.name), valueOf(settings, row),
                    line > 0 ? configFile + " line " + std::to_string(line)
                             : std::string("default")});
  }
  return rows;
}

std::vector<FileCheck> fileChecks(const Settings& settings) {
  std::vector<FileCheck> checks;
  for (const ConfigKeyInfo& key : CONFIG_KEY_TABLE) {
    // Skipping these keys here means that checkFile gets no key without a file use from this loop.
    if (key.fileUse == FileUse::None) continue;
    FileCheck check;
    check.key = key.name;
    check.name = settings.textValue(key.key);
    check.use = key.use;
    // An empty name has no file to look at, so the table supplies both the text and whether that
    // is a problem.
    if (check.name.empty()) {
      check.state = key.unnamed;
      check.problem = key.unnamedIsProblem;
    } else {
      // The record size comes from the layout chosen for USER_BBS_RECORD and not from the
      // configured number, which may be neither of the known sizes.
      checkFile(key, check.name,
                userRecordLayout(settings.userBbsRecord()).recordSize, check);
    }
    checks.push_back(check);
  }
  return checks;
}

std::vector<std::string> settingNotes(const Settings& settings) {
  std::vector<std::string> notes;
  for (const ConfigKeyInfo& row : CONFIG_KEY_TABLE) {
    // For a flag, textValue holds what was written after the key. It is empty when nothing but a
    // comment follows, and then there is nothing to remark on.
    if (row.kind != KeyKind::Flag || settings.textValue(row.key).empty()) continue;
    notes.push_back(std::string(row.name) + " is followed by \"" +
                    settings.textValue(row.key) +
                    "\", which is ignored: a flag is on whenever its key is "
                    "present. Remove the line to turn it off.");
  }
  const std::string& toggle = settings.apwKeyToggle();
  // The empty string has to be split off first: all_of is true for an empty range, so the letter
  // check below would pass it without a note.
  if (toggle.empty()) {
    notes.push_back(
        "APW_KEYTOGGLE is empty, and every user holds an empty set of keys: "
        "AUTOPASSWORD is reversed (to " + flag(!settings.autoPassword()) +
        ") for every caller identified as one user.");
  } else if (!std::all_of(toggle.begin(), toggle.end(), isKeyLetter)) {
    notes.push_back("APW_KEYTOGGLE \"" + toggle +
                    "\" holds a character that is no key letter (1-8, A-X): no "
                    "user holds it, so AUTOPASSWORD is never reversed.");
  }
  if (!settings.autoLogin()) {
    notes.push_back("AUTOLOGIN is off: no caller is logged in automatically.");
  }
  if (settings.forceList() && settings.phoneList().empty()) {
    notes.push_back("FORCELIST without a PHONELIST: every caller is hung up on.");
  }
  if (settings.loadBbs().empty()) {
    notes.push_back("LOAD_BBS is empty: the batch file starts no BBS.");
  }
  if (settings.cidDifLow() > settings.cidDifHigh()) {
    notes.push_back("CID_DIF_LOW is above CID_DIF_HIGH: no Caller ID time passes.");
  }
  if (settings.autoSetTime()) {
    notes.push_back("AUTOSETTIME needs vantryp to run with the right to set the clock.");
  }
  const std::int32_t record = settings.userBbsRecord();
  if (record != static_cast<std::int32_t>(USER_LAYOUT_460.recordSize) &&
      record != static_cast<std::int32_t>(USER_LAYOUT_468.recordSize)) {
    notes.push_back("USER_BBS_RECORD " + std::to_string(record) +
                    " is neither 460 nor 468: the user file is read as 460-byte "
                    "records.");
  }
  if (!settings.userBbs().empty()) {
    const std::string hint = recordLayoutHint(settings.userBbs(), record);
    if (!hint.empty()) notes.push_back(hint);
  }
  // The call adds its own note before the ones on the effect. READFROM 65536 therefore gives two
  // notes in order: that it acts as 0, and that nothing of the log is read.
  const std::int16_t readActing = noteActingCount("READFROM", settings.readFrom(), notes);
  if (readActing == 0) {
    notes.push_back("READFROM acts as 0: nothing of the mailer log is read, so no "
                    "Caller ID data is ever found.");
  } else if (readActing < 0) {
    notes.push_back("READFROM acts as a negative count: the whole mailer log is read "
                    "on every call, however large it is.");
  }
  const std::int16_t backActing = noteActingCount("MAX_BACK", settings.maxBack(), notes);
  // Zero gets no note here, unlike READFROM.
  if (backActing < 0) {
    notes.push_back("MAX_BACK acts as a negative count: the block may start anywhere, "
                    "but no line of it is read.");
  }
  return notes;
}

namespace {

bool isConfigName(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // std::tolower is undefined for negative values other than EOF, and a plain char above 127 may
  // be negative; the cast to unsigned char keeps it in range.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".cfg";
}

// The mailer log `name` as a path from `base`, made comparable.
std::filesystem::path mailerLogPath(const std::filesystem::path& base,
                                    const std::string& name) {
  std::error_code ignored;
  const std::filesystem::path path(name);
  const std::filesystem::path full = path.is_absolute() ? path : base / path;
  // weakly_canonical resolves links in the part of the path that exists and accepts a tail that
  // does not, so a log not yet created can be compared too. "logs/mailer.log" and
  // "./logs/../logs/mailer.log" come out equal.
  return std::filesystem::weakly_canonical(std::filesystem::absolute(full, ignored), ignored)
      .lexically_normal();
}

}  // namespace

std::vector<std::string> configsSharingMailerLog(const Settings& settings,
                                                 const std::string& configFile) {
  std::vector<std::string> sharing;
  if (settings.mailerLogFile().empty()) return sharing;
  std::error_code ec;
  // Made absolute because a bare "Vantry.CFG" has an empty parent path, which could not be listed.
  const std::filesystem::path own = std::filesystem::absolute(configFile, ec);
  if (ec) return sharing;
  const std::filesystem::path directory = own.parent_path();
  const std::filesystem::path mailerLog = mailerLogPath(directory, settings.mailerLogFile());
  std::vector<std::filesystem::path> others;
  // A directory that cannot be opened or read on ends the loop through `ec` instead of throwing;
  // what was found so far is still used.
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::filesystem::path path = it->path();
    // The configuration names its own log, so without the second test it would be listed as
    // sharing with itself.
    if (!isConfigName(path) || path.filename() == own.filename()) continue;
    if (!it->is_regular_file(ec)) continue;
    others.push_back(path);
  }
  // The order of directory entries is unspecified; sorting gives the same report on each run.
  std::sort(others.begin(), others.end());
  for (const std::filesystem::path& path : others) {
    Settings other;
    std::ostringstream warnings;
    std::string error;
    // Another configuration that cannot be loaded is passed over. Its errors and warnings are
    // dropped, as they do not concern the file being reported on.
    if (!loadConfiguration(path.string(), other, warnings, error)) continue;
    if (other.mailerLogFile().empty()) continue;
    // Both names are resolved against the same directory, so a relative name in one file matches
    // an absolute name in another.
    if (mailerLogPath(directory, other.mailerLogFile()) == mailerLog) {
      sharing.push_back(path.filename().string());
    }
  }
  return sharing;
}

int configCommand(const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err) {
  CommandLine line;
  std::string error;
  // The empty option list makes any option but -C and the help words a usage error.
  if (!parseCommandLine(args, {}, line, error)) {
    err << "vcid config: " << error << '\n';
    return VCID_USAGE;
  }
  // Tested before the positional words, so "config --help extra" shows the help.
  if (line.help) {
    out << CONFIG_HELP;
    return VCID_OK;
  }
  if (!line.positional.empty()) {
    err << "vcid config: takes no arguments (see vcid config --help)\n";
    return VCID_USAGE;
  }
  Settings settings;
  // The reader's warnings are collected here and not printed; the report lists the unknown keys
  // from `settings` instead.
  std::ostringstream warnings;
  if (!loadConfiguration(line.configFile, settings, warnings, error)) {
    err << "vcid config: " << error << '\n';
    return VCID_FAILED;
  }

  std::error_code ignored;
  // The report is gathered here and written to `out` in one go near the end.
  std::ostringstream text;
  text << "Configuration file \"" << line.configFile << "\"; relative names from "
       << std::filesystem::current_path(ignored).string() << "\n\n";

  const std::vector<SettingRow> rows = settingRows(settings, line.configFile);
  // The widths need a full pass before the first row is printed, since the longest key or value
  // may come last.
  std::size_t keyWidth = 0;
  std::size_t valueWidth = 0;
  for (const SettingRow& row : rows) {
    keyWidth = std::max(keyWidth, row.key.size());
    valueWidth = std::max(valueWidth, row.value.size());
  }
  text << padded("Key", keyWidth + 1) << padded("Value", valueWidth + 1) << "Source\n";
  for (const SettingRow& row : rows) {
    text << padded(row.key, keyWidth + 1) << padded(row.value, valueWidth + 1)
         << row.source << '\n';
  }

  text << "\nUnknown keys:";
  if (settings.unknownKeys().empty()) text << " none";
  text << '\n';
  for (const Settings::UnknownKey& unknown : settings.unknownKeys()) {
    text << "  line " << unknown.line << ": \"" << unknown.key << "\"\n";
  }

  const std::vector<FileCheck> checks = fileChecks(settings);
  std::size_t nameWidth = 0;
  // The file table lists fewer keys, so its column is measured anew instead of keeping the width
  // of the settings table.
  keyWidth = 0;
  for (const FileCheck& check : checks) {
    keyWidth = std::max(keyWidth, check.key.size());
    // Measured with the quotes, because that is the form printed below.
    nameWidth = std::max(nameWidth, quoted(check.name).size());
  }
  int problems = 0;
  text << "\nFiles (! marks a problem):\n";
  for (const FileCheck& check : checks) {
    if (check.problem) ++problems;
    text << (check.problem ? "! " : "  ") << padded(check.key, keyWidth + 1)
         << padded(quoted(check.name), nameWidth + 1) << check.use << ": "
         << check.state << '\n';
  }

  std::vector<std::string> notes = settingNotes(settings);
  for (const std::string& other : configsSharingMailerLog(settings, line.configFile)) {
    notes.push_back("WARNING: " + other + " in the same directory names the same "
                    "MAILERLOGFILE: ports that share a mailer log read each other's "
                    "callers; give each port a mailer log of its own.");
  }
  if (!notes.empty()) {
    text << "\nNotes:\n";
    for (const std::string& note : notes) text << "  " << note << '\n';
  }
  out << text.str();

  // The report is already on `out` at this point, so a failing run still shows which files carry
  // the "!" mark.
  if (problems > 0) {
    err << "vcid config: " << problems
        << (problems == 1 ? " file the program needs is" : " files the program needs are")
        << " not usable\n";
    return VCID_FAILED;
  }
  return VCID_OK;
}

}  // namespace vantry
