#include "config/settings.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>

#include "platform/files.h"
#include "platform/text_file.h"
#include "text/caret_text.h"
#include "text/text.h"

namespace vantry {
namespace {

std::string cut(std::string_view text, std::size_t limit) {
  return std::string(text.substr(0, limit));
}

// Decimal conversion of the leading part of `text`: white space, an optional
// sign, digits; no digits give 0. A number beyond the 32-bit range stops at
// the nearest limit, as the 32-bit run-time's conversion does.
std::int32_t leadingInteger(std::string_view text) {
  constexpr std::int64_t CEILING = std::int64_t{1} << 31;
  std::size_t pos = 0;
  while (pos < text.size() && isWhite(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  std::int64_t magnitude = 0;
  for (; pos < text.size() && isDigit(text[pos]); ++pos) {
    magnitude = magnitude * 10 + (text[pos] - '0');
    if (magnitude > CEILING) magnitude = CEILING;
  }
  std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max()) {
    value = std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(value);
}

// The low 16 bits of `value`, read as a signed number.
std::int16_t low16(std::int64_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

// Magnitude of the decimal real number that leads `text` (white space, sign,
// digits with an optional point and exponent); no number gives 0. Only
// decimal notation counts: "inf", "nan" and hexadecimal forms give 0.
float leadingRealMagnitude(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && isWhite(text[pos])) ++pos;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  const std::size_t start = pos;

  // The decimal order of the leading digit, kept to tell an overflow from
  // an underflow when the number lies outside a double's range.
  std::int64_t order = 0;
  bool seenNonZero = false;
  std::size_t digits = 0;
  for (; pos < text.size() && isDigit(text[pos]); ++pos, ++digits) {
    if (text[pos] != '0') seenNonZero = true;
    if (seenNonZero) ++order;
  }
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    for (; pos < text.size() && isDigit(text[pos]); ++pos, ++digits) {
      if (text[pos] != '0') seenNonZero = true;
      if (!seenNonZero) --order;
    }
  }
  if (digits == 0) return 0.0f;
  std::size_t end = pos;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    std::size_t exp = pos + 1;
    bool negativeExponent = false;
    if (exp < text.size() && (text[exp] == '+' || text[exp] == '-')) {
      negativeExponent = text[exp] == '-';
      ++exp;
    }
    std::int64_t exponent = 0;
    std::size_t expDigits = 0;
    for (; exp < text.size() && isDigit(text[exp]); ++exp, ++expDigits) {
      exponent = exponent * 10 + (text[exp] - '0');
      if (exponent > 100000) exponent = 100000;
    }
    if (expDigits > 0) {
      end = exp;
      order += negativeExponent ? -exponent : exponent;
    }
  }

  double value = 0.0;
  auto [ptr, error] = std::from_chars(text.data() + start, text.data() + end,
                                      value, std::chars_format::general);
  (void)ptr;
  if (error == std::errc::result_out_of_range) {
    value = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (error != std::errc()) {
    value = 0.0;
  }
  // Values from FLT_MAX plus half a unit on round to infinity.
  if (value >= 0x1.ffffffp+127) return std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

}  // namespace

std::string_view batchShellName(BatchShell shell) {
  return shell == BatchShell::Sh ? "SH" : "CMD";
}

Settings::Settings() {
  for (const ConfigKeyInfo& row : CONFIG_KEY_TABLE) {
    if (!row.defaultValue.empty()) applyValue(row.key, row.defaultValue);
  }
}

const std::array<std::string_view, CONFIG_KEY_COUNT>& Settings::configKeys() {
  static const std::array<std::string_view, CONFIG_KEY_COUNT> names = [] {
    std::array<std::string_view, CONFIG_KEY_COUNT> list{};
    for (std::size_t i = 0; i < list.size(); ++i) list[i] = CONFIG_KEY_TABLE[i].name;
    return list;
  }();
  return names;
}

std::int32_t Settings::keyLine(std::string_view key) const {
  const std::optional<ConfigKey> found = findConfigKey(upperCopy(key));
  return found ? keyLines_[*found] : -1;
}

void Settings::setConfigFileName(std::string_view name) {
  configFileName_ = cut(name, FILE_NAME_MAX);
}

int Settings::parseCommandLine(int argc, const char* const* argv,
                               std::ostream& out) {
  if (argv == nullptr) return 1;
  for (scanCounter_ = 1; scanCounter_ < argc; ++scanCounter_) {
    const char* raw = argv[scanCounter_];
    if (raw == nullptr) continue;
    std::string_view argument(raw);
    argument = argument.substr(0, ARGUMENT_MAX);
    if (argument.size() < 2 || (argument[0] != '-' && argument[0] != '/')) {
      continue;
    }
    // Only the switch letter is case-insensitive; a file name after "-C"
    // keeps its case, as the file systems we run on tell cases apart.
    switch (upperCopy(argument.substr(1, 1))[0]) {
      case '?':
      case 'H':
        return 0;
      case 'C':
        // "-C FILE", the way other programs take a file, as well as
        // "-CFILE": "-C" alone takes the next argument whole.
        if (argument.size() == 2 && scanCounter_ + 1 < argc &&
            argv[scanCounter_ + 1] != nullptr) {
          ++scanCounter_;
          setConfigFileName(argv[scanCounter_]);
        } else {
          setConfigFileName(argument.substr(2));
        }
        break;
      case 'V':
        verifyMode_ = true;
        break;
      case 'D':
        debugMode_ = true;
        break;
      default:
        out << "What?!?\n\n";
        return 0;
    }
  }
  return 1;
}

bool Settings::configFileReadable() const {
  InputFile file;
  return openConfigFile(file);
}

bool Settings::openConfigFile(InputFile& file) const {
  // A directory, a FIFO or a socket counts as a file that cannot be opened.
  return file.open(configFileName_);
}

int Settings::readConfigFile(std::ostream& out) {
  InputFile file;
  if (!openConfigFile(file)) return 0;
  return readConfigFile(file, out);
}

int Settings::readConfigFile(std::istream& in, std::ostream& out) {
  scanCounter_ = 0;
  longLine_ = 0;
  std::string line;
  // A line over the limit ends the reading; the caller learns its number
  // from longLine().
  for (LineRead read; (read = readLine(in, line, CONFIG_LINE_MAX)) != LineRead::End;) {
    ++scanCounter_;
    if (read == LineRead::TooLong) {
      longLine_ = scanCounter_;
      break;
    }
    if (applyConfigLine(line) == 0) {
      out << alertPrefix_ + "  *WARNING: Unknown token in config file (line " +
                 std::to_string(scanCounter_) + "): \"" +
                 caretControls(unknownKeys_.back().key) + "\"\n";
    }
  }
  return 1;
}

int Settings::applyConfigLine(std::string_view line) {
  std::string key;
  std::string value;
  splitWord(stripComment(line), key, value, CONFIG_KEY_LIMIT,
            CONFIG_VALUE_LIMIT);
  upperInPlace(key);
  if (key.empty()) return 1;

  const std::optional<ConfigKey> found = findConfigKey(key);
  if (!found) {
    unknownKeys_.push_back(UnknownKey{key, scanCounter_});
    return 0;
  }
  applyValue(*found, value);
  keyLines_[*found] = scanCounter_;
  return 1;
}

void Settings::applyValue(ConfigKey key, std::string_view value) {
  switch (CONFIG_KEY_TABLE[key].kind) {
    case KeyKind::FileName:
      texts_[key] = cut(value, FILE_NAME_MAX);
      break;
    case KeyKind::Text:
      if (key == BatchShellKey) {
        // Only "SH" (in any case, as keys are matched) selects the shell
        // script; any other value, or none, keeps the command processor's.
        texts_[key] = batchShellName(upperCopy(value) == "SH" ? BatchShell::Sh
                                                              : BatchShell::Cmd);
        break;
      }
      // Dial codes keep DIAL_CODE_MAX characters; the toggle keys are
      // compared with upper-case key letters.
      texts_[key] = key == ApwKeyToggle ? upperCopy(cut(value, KEY_TOGGLE_MAX))
                                        : cut(value, DIAL_CODE_MAX);
      break;
    case KeyKind::Flag:
      flags_[key] = true;
      // Kept only to tell the sysop it is ignored ("AUTOLOGIN OFF").
      texts_[key] = cut(value, FILE_NAME_MAX);
      if (key == NoSound) alertPrefix_.clear();
      break;
    case KeyKind::Integer: {
      const std::int32_t number = leadingInteger(value);
      if (key == LastCallAge) {
        // The magnitude, capped at the largest 16-bit limit: a limit written
        // beyond it must not wrap round to a negative one, which every
        // caller's age would exceed.
        std::int64_t age = number;
        if (age < 0) age = -age;
        integers_[key] = static_cast<std::int32_t>(age > INT16_MAX ? INT16_MAX : age);
      } else if (key == LogLevel) {
        integers_[key] = low16(number);
      } else {
        integers_[key] = number;
      }
      break;
    }
    case KeyKind::Real:
      reals_[key] = leadingRealMagnitude(value);
      break;
  }
}

}  // namespace vantry
