// The Settings record: every value that steers a run, filled from the
// built-in defaults, then the command line, then the configuration file.
// After the file has been read only the login policy changes it (it may
// reverse AUTOPASSWORD for the caller at hand).
#ifndef VANTRY_CONFIG_SETTINGS_H_
#define VANTRY_CONFIG_SETTINGS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_keys.h"
#include "platform/files.h"

namespace vantry {

inline constexpr std::size_t FILE_NAME_MAX = 259;
inline constexpr std::size_t DIAL_CODE_MAX = 4;
inline constexpr std::size_t KEY_TOGGLE_MAX = 32;
inline constexpr std::size_t CONFIG_LINE_MAX = 509;  // a longer line ends the file
inline constexpr std::int16_t CONFIG_KEY_LIMIT = 30;     // a key keeps 31 characters
inline constexpr std::int16_t CONFIG_VALUE_LIMIT = 512;  // a value keeps 513
inline constexpr std::size_t ARGUMENT_MAX = 512;  // characters of a switch examined
inline constexpr char DEFAULT_CONFIG_FILE[] = "Vantry.CFG";

// The command interpreter the batch file is written for (BATCH_SHELL): the
// OS/2 or Windows command processor, or a POSIX shell.
enum class BatchShell : std::uint8_t { Cmd, Sh };

// "CMD" or "SH", as the configuration names the form.
std::string_view batchShellName(BatchShell shell);

class Settings {
 public:
  Settings();

  // Names the configuration file (cut to FILE_NAME_MAX characters), as the
  // "-C" switch does.
  void setConfigFileName(std::string_view name);

  // Applies the switches. Returns 1 to go on, 0 when the usage text is to
  // be shown (a help switch, or an unknown one after writing "What?!?").
  int parseCommandLine(int argc, const char* const* argv, std::ostream& out);

  // True when the configuration file can be opened for reading.
  [[nodiscard]] bool configFileReadable() const;

  // Opens the configuration file into `file`, so that a run checks and
  // reads it through one opening. False when it cannot be opened for
  // reading (a directory, a FIFO or a socket counts as such).
  [[nodiscard]] bool openConfigFile(InputFile& file) const;

  // Reads the configuration file; unknown keys are warned about on `out`.
  // Returns 0 when the file cannot be opened, 1 otherwise.
  int readConfigFile(std::ostream& out);

  // Reads the configuration from `in`, the file openConfigFile() opened;
  // unknown keys are warned about on `out`. Returns 1. A line longer than
  // CONFIG_LINE_MAX ends the reading: see longLine().
  int readConfigFile(std::istream& in, std::ostream& out);

  // The number of the line longer than CONFIG_LINE_MAX that ended the
  // last reading, or 0 when the file was read whole. A configuration not
  // read whole is no configuration: the keys after it would silently keep
  // their defaults, so the programs stop as for a file they cannot open.
  std::int32_t longLine() const { return longLine_; }

  // Interprets one line. Returns 1 for an empty line, a comment or a known
  // key, 0 for an unknown key.
  // Numbers: the leading decimal part of the value counts; an integer beyond
  // the 32-bit range stops at the nearest 32-bit limit, then LOGLEVEL keeps
  // its low 16 bits and LASTCALL_AGE its magnitude, capped at 32767. A real
  // too large for a float becomes infinity, one too small becomes 0.
  int applyConfigLine(std::string_view line);

  // Where the values came from, for reports on the configuration.
  struct UnknownKey {
    std::string key;  // upper-cased, as the warning shows it
    std::int32_t line;
  };
  // Every key the configuration file accepts, in the order of the key table.
  static const std::array<std::string_view, CONFIG_KEY_COUNT>& configKeys();
  // The value of a key of the table, by its kind: the text of a FileName or
  // Text key, whether a Flag key is on, an Integer or Real key's number.
  // For a Flag key textValue() is the value written after it, which has no
  // effect.
  const std::string& textValue(ConfigKey key) const { return texts_[key]; }
  bool flagValue(ConfigKey key) const { return flags_[key]; }
  std::int32_t integerValue(ConfigKey key) const { return integers_[key]; }
  float realValue(ConfigKey key) const { return reals_[key]; }
  // The line of the configuration file that last set `key` (any case): 0
  // while it holds its default, -1 when `key` is no configuration key.
  std::int32_t keyLine(std::string_view key) const;
  // The lines whose key was unknown, in file order.
  const std::vector<UnknownKey>& unknownKeys() const { return unknownKeys_; }

  // The text written before every console alert: one BEL, or empty after
  // NOSOUND.
  const std::string& alertPrefix() const { return alertPrefix_; }

  bool debugMode() const { return debugMode_; }
  std::int16_t logLevel() const {
    return static_cast<std::int16_t>(integers_[LogLevel]);
  }
  const std::string& countryCode() const { return texts_[CountryCode]; }
  const std::string& areaCode() const { return texts_[AreaCode]; }
  const std::string& configFileName() const { return configFileName_; }
  const std::string& logFile() const { return texts_[VantryCidLog]; }  // VANTRYCIDLOG
  const std::string& phoneList() const { return texts_[PhoneList]; }  // PHONELIST
  const std::string& mailerLogFile() const { return texts_[MailerLogFile]; }  // MAILERLOGFILE
  const std::string& userBbs() const { return texts_[UserBbs]; }  // USER_BBS
  std::int32_t userBbsRecord() const { return integers_[UserBbsRecord]; }  // USER_BBS_RECORD
  const std::string& loadBbs() const { return texts_[LoadBbs]; }  // LOAD_BBS
  const std::string& batchFile() const { return texts_[Batch]; }  // BATCH
  BatchShell batchShell() const {  // BATCH_SHELL
    return texts_[BatchShellKey] == batchShellName(BatchShell::Sh) ? BatchShell::Sh
                                                                   : BatchShell::Cmd;
  }
  const std::string& outputFile() const { return texts_[Output]; }  // OUTPUT
  const std::string& bbsNumberFile() const { return texts_[BbsNumber]; }  // BBSNUMBER
  const std::string& okValidation() const { return texts_[OkValidation]; }  // OK_VALIDATION
  std::int32_t readFrom() const { return integers_[ReadFrom]; }
  std::int32_t maxBack() const { return integers_[MaxBack]; }
  float mailerDif() const { return reals_[MailerDif]; }
  float cidDifLow() const { return reals_[CidDifLow]; }
  float cidDifHigh() const { return reals_[CidDifHigh]; }
  bool ignoreRestrictions() const { return flags_[IgnoreRestrictions]; }
  bool noSysopLogin() const { return flags_[NoSysopLogin]; }
  bool allowPrivate() const { return flags_[AllowPrivate]; }
  bool forceList() const { return flags_[ForceList]; }
  bool forceUserBbs() const { return flags_[ForceUserBbs]; }
  bool autoLogin() const { return flags_[AutoLogin]; }
  bool autoPassword() const { return flags_[AutoPassword]; }
  bool autoSetTime() const { return flags_[AutoSetTime]; }
  const std::string& apwKeyToggle() const { return texts_[ApwKeyToggle]; }
  std::int16_t lastCallAge() const {
    return static_cast<std::int16_t>(integers_[LastCallAge]);
  }
  bool verifyMode() const { return verifyMode_; }

  void setAutoLogin(bool on) { flags_[AutoLogin] = on; }
  void setAutoPassword(bool on) { flags_[AutoPassword] = on; }
  void setAutoSetTime(bool on) { flags_[AutoSetTime] = on; }

 private:
  // Sets `key` from the value of its configuration line.
  void applyValue(ConfigKey key, std::string_view value);

  std::int32_t scanCounter_ = 0;
  std::int32_t longLine_ = 0;
  bool debugMode_ = false;
  std::string configFileName_ = DEFAULT_CONFIG_FILE;
  bool verifyMode_ = false;
  std::string alertPrefix_ = "\a";
  std::array<std::string, CONFIG_KEY_COUNT> texts_{};
  std::array<bool, CONFIG_KEY_COUNT> flags_{};
  std::array<std::int32_t, CONFIG_KEY_COUNT> integers_{};
  std::array<float, CONFIG_KEY_COUNT> reals_{};
  std::array<std::int32_t, CONFIG_KEY_COUNT> keyLines_{};
  std::vector<UnknownKey> unknownKeys_;
};

}  // namespace vantry

#endif  // VANTRY_CONFIG_SETTINGS_H_
