// The keys of the configuration file, in one table: each key's name, the
// kind of value it takes, its default, and for a key that names a file how
// the program uses that file. Settings reads a file by this table and
// vcid config walks it; a new key is one new row (and its place in
// ConfigKey) plus its Settings member.
#ifndef VANTRY_CONFIG_CONFIG_KEYS_H_
#define VANTRY_CONFIG_CONFIG_KEYS_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vantry {

// The keys, in the order of CONFIG_KEY_TABLE.
enum ConfigKey : std::size_t {
  VantryCidLog,
  PhoneList,
  MailerLogFile,
  UserBbs,
  UserBbsRecord,
  LoadBbs,
  Batch,
  Output,
  BbsNumber,
  OkValidation,
  ReadFrom,
  MaxBack,
  CountryCode,
  AreaCode,
  AllowPrivate,
  AutoLogin,
  AutoPassword,
  AutoSetTime,
  ApwKeyToggle,
  ForceList,
  ForceUserBbs,
  NoSysopLogin,
  NoSound,
  LastCallAge,
  LogLevel,
  MailerDif,
  CidDifLow,
  CidDifHigh,
  IgnoreRestrictions,
  BatchShellKey,
  KeyCount
};
inline constexpr std::size_t CONFIG_KEY_COUNT = KeyCount;

// The kind of value a key takes.
enum class KeyKind {
  FileName,  // a file name, up to FILE_NAME_MAX characters
  Text,      // a text with a limit of its own
  Integer,   // the leading decimal integer of the value
  Real,      // the magnitude of the leading decimal real number
  Flag,      // the key alone switches the setting on; the value is ignored
};

// What the program does with a file a key names.
enum class FileUse {
  None,         // the key names no file
  Read,         // must exist and be readable
  ReadLater,    // read, but written by someone else in its time
  Write,        // truncated and rewritten (or appended to), created when missing
  CreateRemove  // created and removed as a flag
};

struct ConfigKeyInfo {
  ConfigKey key;
  std::string_view name;
  KeyKind kind;
  std::string_view defaultValue;  // as a configuration line would give it
  FileUse fileUse = FileUse::None;
  std::string_view use{};      // for a file: how a run uses it
  std::string_view unnamed{};  // for a file: what an empty name means
  bool unnamedIsProblem = false;  // the program cannot do without the file
};

inline constexpr std::array<ConfigKeyInfo, CONFIG_KEY_COUNT> CONFIG_KEY_TABLE = {{
    {VantryCidLog, "VANTRYCIDLOG", KeyKind::FileName, "", FileUse::Write,
     "appended to by every run", "not named: no activity log", false},
    {PhoneList, "PHONELIST", KeyKind::FileName, "", FileUse::Read,
     "read by every call", "not named: no caller is listed", false},
    {MailerLogFile, "MAILERLOGFILE", KeyKind::FileName, "", FileUse::Read,
     "read by every call", "not named: every call is unknown", true},
    {UserBbs, "USER_BBS", KeyKind::FileName, "", FileUse::Read,
     "read by every call", "not named: no caller is identified", false},
    // The size of a user file record, which names its layout: 460 as Maximus
    // 3 writes it, 468 as Maximus built for 64-bit Linux does.
    {UserBbsRecord, "USER_BBS_RECORD", KeyKind::Integer, "460"},
    {LoadBbs, "LOAD_BBS", KeyKind::FileName, ""},
    {Batch, "BATCH", KeyKind::FileName, "LoadBBS.CMD", FileUse::Write,
     "written by every call", "not named: no batch file can be written", true},
    {Output, "OUTPUT", KeyKind::FileName, "CID.DAT", FileUse::Write,
     "written by every call, read by verification",
     "not named: no Caller ID data file can be written", true},
    {BbsNumber, "BBSNUMBER", KeyKind::FileName, "", FileUse::ReadLater,
     "read by verification", "not named: verification always ends with 0", false},
    {OkValidation, "OK_VALIDATION", KeyKind::FileName, "", FileUse::CreateRemove,
     "created or removed by verification", "not named: no flag file", false},
    {ReadFrom, "READFROM", KeyKind::Integer, "1500"},
    {MaxBack, "MAX_BACK", KeyKind::Integer, "12"},
    {CountryCode, "COUNTRY_CODE", KeyKind::Text, ""},
    {AreaCode, "AREA_CODE", KeyKind::Text, ""},
    {AllowPrivate, "ALLOW_PRIVATE", KeyKind::Flag, ""},
    {AutoLogin, "AUTOLOGIN", KeyKind::Flag, ""},
    {AutoPassword, "AUTOPASSWORD", KeyKind::Flag, ""},
    {AutoSetTime, "AUTOSETTIME", KeyKind::Flag, ""},
    {ApwKeyToggle, "APW_KEYTOGGLE", KeyKind::Text, ""},
    {ForceList, "FORCELIST", KeyKind::Flag, ""},
    {ForceUserBbs, "FORCEUSERBBS", KeyKind::Flag, ""},
    {NoSysopLogin, "NOSYSOPLOGIN", KeyKind::Flag, ""},
    {NoSound, "NOSOUND", KeyKind::Flag, ""},
    {LastCallAge, "LASTCALL_AGE", KeyKind::Integer, "0"},
    {LogLevel, "LOGLEVEL", KeyKind::Integer, "2"},
    {MailerDif, "MAILER_DIF", KeyKind::Real, "2"},
    {CidDifLow, "CID_DIF_LOW", KeyKind::Real, "0"},
    {CidDifHigh, "CID_DIF_HIGH", KeyKind::Real, "65"},
    {IgnoreRestrictions, "IGNORE_RESTRICTIONS", KeyKind::Flag, ""},
    // Held as the form's name: "SH" or "CMD".
    {BatchShellKey, "BATCH_SHELL", KeyKind::Text, "CMD"},
}};

// The row of an upper-case key name; nullopt for no key of the table.
std::optional<ConfigKey> findConfigKey(std::string_view upperName);

}  // namespace vantry

#endif  // VANTRY_CONFIG_CONFIG_KEYS_H_
