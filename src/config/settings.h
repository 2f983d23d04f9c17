// The Settings record: every value that steers a run, filled from the
// built-in defaults, then the command line, then the configuration file.
// After the file has been read only the login policy changes it (it may
// reverse AUTOPASSWORD for the caller at hand).
#ifndef VANTRY_CONFIG_SETTINGS_H_
#define VANTRY_CONFIG_SETTINGS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vantry {

inline constexpr std::size_t FILE_NAME_MAX = 259;
inline constexpr std::size_t DIAL_CODE_MAX = 4;
inline constexpr std::size_t KEY_TOGGLE_MAX = 32;
inline constexpr std::size_t CONFIG_LINE_MAX = 509;  // a longer line ends the file
inline constexpr std::int16_t CONFIG_KEY_LIMIT = 30;     // a key keeps 31 characters
inline constexpr std::int16_t CONFIG_VALUE_LIMIT = 512;  // a value keeps 513
inline constexpr std::size_t ARGUMENT_MAX = 512;  // characters of a switch examined
inline constexpr std::size_t CONFIG_KEY_COUNT = 28;
inline constexpr char DEFAULT_CONFIG_FILE[] = "Vantry.CFG";

class Settings {
 public:
  Settings();

  // Applies the switches. Returns 1 to go on, 0 when the usage text is to
  // be shown (a help switch, or an unknown one after writing "What?!?").
  int parseCommandLine(int argc, const char* const* argv, std::ostream& out);

  // True when the configuration file can be opened for reading.
  [[nodiscard]] bool configFileReadable() const;

  // Reads the configuration file; unknown keys are warned about on `out`.
  // Returns 0 when the file cannot be opened, 1 otherwise.
  int readConfigFile(std::ostream& out);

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
  // The line of the configuration file that last set `key` (any case): 0
  // while it holds its default, -1 when `key` is no configuration key.
  std::int32_t keyLine(std::string_view key) const;
  // The lines whose key was unknown, in file order.
  const std::vector<UnknownKey>& unknownKeys() const { return unknownKeys_; }

  // The text written before every console alert: one BEL, or empty after
  // NOSOUND.
  const std::string& alertPrefix() const { return alertPrefix_; }

  bool debugMode() const { return debugMode_; }
  std::int16_t logLevel() const { return logLevel_; }
  const std::string& countryCode() const { return countryCode_; }
  const std::string& areaCode() const { return areaCode_; }
  const std::string& configFileName() const { return configFileName_; }
  const std::string& logFile() const { return logFile_; }            // VANTRYCIDLOG
  const std::string& phoneList() const { return phoneList_; }        // PHONELIST
  const std::string& mailerLogFile() const { return mailerLogFile_; }  // MAILERLOGFILE
  const std::string& userBbs() const { return userBbs_; }            // USER_BBS
  const std::string& loadBbs() const { return loadBbs_; }            // LOAD_BBS
  const std::string& batchFile() const { return batchFile_; }        // BATCH
  const std::string& outputFile() const { return outputFile_; }      // OUTPUT
  const std::string& bbsNumberFile() const { return bbsNumberFile_; }  // BBSNUMBER
  const std::string& okValidation() const { return okValidation_; }  // OK_VALIDATION
  std::int32_t readFrom() const { return readFrom_; }
  std::int32_t maxBack() const { return maxBack_; }
  float mailerDif() const { return mailerDif_; }
  float cidDifLow() const { return cidDifLow_; }
  float cidDifHigh() const { return cidDifHigh_; }
  bool ignoreRestrictions() const { return ignoreRestrictions_; }
  bool noSysopLogin() const { return noSysopLogin_; }
  bool allowPrivate() const { return allowPrivate_; }
  bool forceList() const { return forceList_; }
  bool forceUserBbs() const { return forceUserBbs_; }
  bool autoLogin() const { return autoLogin_; }
  bool autoPassword() const { return autoPassword_; }
  bool autoSetTime() const { return autoSetTime_; }
  const std::string& apwKeyToggle() const { return apwKeyToggle_; }
  std::int16_t lastCallAge() const { return lastCallAge_; }
  bool verifyMode() const { return verifyMode_; }

  void setAutoLogin(bool on) { autoLogin_ = on; }
  void setAutoPassword(bool on) { autoPassword_ = on; }
  void setAutoSetTime(bool on) { autoSetTime_ = on; }

 private:
  std::int32_t scanCounter_ = 0;
  bool debugMode_ = false;
  std::int16_t logLevel_ = 2;
  std::string countryCode_;
  std::string areaCode_;
  std::string configFileName_ = DEFAULT_CONFIG_FILE;
  std::string logFile_;
  std::string phoneList_;
  std::string mailerLogFile_;
  std::string userBbs_;
  std::string loadBbs_;
  std::string batchFile_ = "LoadBBS.CMD";
  std::string outputFile_ = "CID.DAT";
  std::string bbsNumberFile_;
  std::string okValidation_;
  std::int32_t readFrom_ = 1500;
  std::int32_t maxBack_ = 12;
  float mailerDif_ = 2.0f;
  float cidDifLow_ = 0.0f;
  float cidDifHigh_ = 65.0f;
  bool ignoreRestrictions_ = false;
  bool noSysopLogin_ = false;
  bool allowPrivate_ = false;
  bool forceList_ = false;
  bool forceUserBbs_ = false;
  bool autoLogin_ = false;
  bool autoPassword_ = false;
  bool autoSetTime_ = false;
  std::string apwKeyToggle_;
  std::int16_t lastCallAge_ = 0;
  bool verifyMode_ = false;
  std::string alertPrefix_ = "\a";
  std::array<std::int32_t, CONFIG_KEY_COUNT> keyLines_{};
  std::vector<UnknownKey> unknownKeys_;
};

}  // namespace vantry

#endif  // VANTRY_CONFIG_SETTINGS_H_
