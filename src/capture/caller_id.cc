#include "capture/caller_id.h"

#include <cmath>
#include <initializer_list>
#include <iomanip>
#include <sstream>

#include "platform/text_file.h"
#include "text/caret_text.h"
#include "text/text.h"

namespace vantry {

namespace {

// The modem's keys, in the order they are looked for in a line.
constexpr std::string_view DATE_KEY = "DATE = ";
constexpr std::string_view TIME_KEY = "TIME = ";
constexpr std::string_view NMBR_KEY = "NMBR = ";
constexpr std::string_view NAME_KEY = "NAME = ";
constexpr std::string_view MESG_NUMBER_KEY = "MESG = 03";
constexpr std::string_view MESG_QUALIFIER_KEY = "MESG = 06";
constexpr std::string_view CONNECT_KEY = "CONNECT";

// Value columns start this far behind a key's first column. A "MESG = "
// value starts at its parameter type, so its key is 7 wide here as well;
// the connect text starts after one separating character.
constexpr int KEY_WIDTH = 7;
constexpr int CONNECT_WIDTH = 8;

// Columns of the mailer's stamp in every log line.
constexpr int DAY_FROM = 3, DAY_TO = 4;
constexpr int MONTH_FROM = 6, MONTH_TO = 8;
constexpr int HOUR_FROM = 10, HOUR_TO = 11;
constexpr int MINUTE_FROM = 13, MINUTE_TO = 14;
constexpr int SECOND_FROM = 16, SECOND_TO = 17;

// Parameter types of the multiple-data-message format.
constexpr std::string_view NUMBER_PARAMETER = "03";
constexpr std::string_view QUALIFIER_PARAMETER = "06";
// The type pair and the count pair before a parameter's data pairs.
constexpr std::size_t PARAMETER_HEAD = 4;

// The stamp's words from column 3 on (day, month, time, with or without
// hundredths) and the mailer's tag: the modem's own text follows them.
constexpr int STAMP_WORDS_FROM = 3;
constexpr int WORDS_BEFORE_MODEM_TEXT = 4;
// Glued before "NMBR = " by modems that report the caller's directory
// number under that name.
constexpr std::string_view DIRECTORY_NUMBER_PREFIX = "DDN_";

constexpr const char* MONTH_NAMES[] = {
    "JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
    "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

// Characters at columns from..to of `text`, cut at its end.
std::string columns(std::string_view text, int from, int to) {
  return copyRange(text, from, to);
}

// The value of a decimal text as the C library reads one: leading white
// space skipped, an optional sign, then digits up to the first other
// character; 0 when there are none. Clamped far beyond any stamp field.
int decimalValue(std::string_view text) {
  constexpr long CLAMP = 1000000;
  std::size_t i = 0;
  while (i < text.size() && isWhite(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long value = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    if (value < CLAMP) value = value * 10 + (text[i] - '0');
  }
  return static_cast<int>(negative ? -value : value);
}

bool beginsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool isHexDigit(char c) {
  return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The index in `line` where the modem's own text begins: past the stamp's
// day, month and time and the mailer's tag, one word each, and the blanks
// after them. The line's size when it ends first.
std::size_t modemTextStart(std::string_view line) {
  std::size_t i = STAMP_WORDS_FROM - 1;
  if (i > line.size()) return line.size();
  for (int word = 0; word < WORDS_BEFORE_MODEM_TEXT; ++word) {
    while (i < line.size() && isWhite(line[i])) ++i;
    while (i < line.size() && !isWhite(line[i])) ++i;
  }
  while (i < line.size() && isWhite(line[i])) ++i;
  return i;
}

// The column (from 1) of `key` when it begins the modem's text: at its
// start, after one word that ends in a colon ("MDM: "), after an opening
// quote, or glued behind "DDN_", in that order. 0 anywhere else, so a
// report of some other number or name ("CALLBACK NMBR = ", "LOOKUP NAME =
// ") never stands for the caller's. `quote` gets the opening quote, or 0.
int modemKeyColumn(std::string_view line, std::string_view key, char& quote) {
  quote = '\0';
  std::size_t i = modemTextStart(line);
  std::size_t wordEnd = i;
  while (wordEnd < line.size() && !isWhite(line[wordEnd])) ++wordEnd;
  if (wordEnd > i && line[wordEnd - 1] == ':') {
    i = wordEnd;
    while (i < line.size() && isWhite(line[i])) ++i;
  }
  if (i < line.size() && (line[i] == '\'' || line[i] == '"')) quote = line[i++];
  if (beginsWith(line.substr(i), DIRECTORY_NUMBER_PREFIX)) {
    i += DIRECTORY_NUMBER_PREFIX.size();
  }
  if (!beginsWith(line.substr(i), key)) return 0;
  return static_cast<int>(i) + 1;
}

// `text` without the quote that closes a quoted modem text at its end
// (trailing blanks aside); unchanged when `quote` is 0 or does not close it.
std::string withoutClosingQuote(std::string text, char quote) {
  std::size_t end = text.size();
  while (end > 0 && isWhite(text[end - 1])) --end;
  if (quote != '\0' && end > 0 && text[end - 1] == quote) text.resize(end - 1);
  return text;
}

// A hex-coded parameter as a modem writes one: hex digits only (trailing
// white space aside), an even count, a declared count n of at least 1
// equal to the data pairs that follow, and for the number type every data
// character a decimal digit. A national number such as 0398765432 is none.
bool isWellFormedParameter(std::string_view value) {
  std::size_t end = value.size();
  while (end > 0 && isWhite(value[end - 1])) --end;
  const std::string_view text = value.substr(0, end);
  if (text.size() <= PARAMETER_HEAD || text.size() % 2 != 0) return false;
  for (char c : text) {
    if (!isHexDigit(c)) return false;
  }
  const std::size_t pairs = (text.size() - PARAMETER_HEAD) / 2;
  if (static_cast<std::size_t>(hexValue(text.substr(2, 2))) != pairs) return false;
  if (beginsWith(text, NUMBER_PARAMETER)) {
    for (std::size_t i = PARAMETER_HEAD; i < text.size(); i += 2) {
      if (!isDigit(static_cast<char>(hexValue(text.substr(i, 2))))) return false;
    }
  }
  return true;
}

// True when `text` holds digits and every one is a zero: what carriers and
// servers send when they have no number.
bool onlyZeros(std::string_view text) {
  const std::string digits = digitsOnly(text);
  return !digits.empty() && digits.find_first_not_of('0') == std::string::npos;
}

// Seconds between the local time `tm` (taken in `year`) and `to`.
double distanceInYear(std::tm tm, int year, std::time_t to) {
  tm.tm_year = year;
  std::time_t t = makeLocalTime(tm);
  return std::fabs(std::difftime(to, t));
}

// Of `years`, the first one that puts `tm` nearest to `to`.
int nearestYear(const std::tm& tm, std::initializer_list<int> years,
                std::time_t to) {
  int best = *years.begin();
  double bestDistance = distanceInYear(tm, best, to);
  for (int year : years) {
    double distance = distanceInYear(tm, year, to);
    if (distance < bestDistance) {
      best = year;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

CallerId::CallerId(const std::string& mailerLogFile, Platform& platform)
    : platform_(platform),
      log_(mailerLogFile) {
  const std::tm current = localTime(platform_.now());
  currentYear_ = current.tm_year;
  std::tm start{};
  start.tm_mday = 1;
  start.tm_year = current.tm_year;
  start.tm_wday = current.tm_wday;
  start.tm_yday = current.tm_yday;
  start.tm_isdst = current.tm_isdst;
  mailerTime = start;
  cidTime = start;
}

bool CallerId::isOpen() const { return !log_.fail(); }

std::uint64_t CallerId::streamPosition() {
  // Asked of the buffer, so a stream that has hit the end still answers.
  std::streampos pos = log_.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
  if (pos == std::streampos(-1)) return 0;
  return static_cast<std::uint64_t>(static_cast<std::streamoff>(pos));
}

bool CallerId::findBlock(std::int32_t readFrom) {
  bool found = false;
  linesFromEnd_ = 0;
  linesRead_ = 0;
  if (log_.fail()) return false;

  log_.seekg(0, std::ios::end);
  std::streampos end = log_.tellg();
  if (log_.fail() || end == std::streampos(-1)) {
    log_.setstate(std::ios::failbit);
    return false;
  }
  const std::uint64_t size =
      static_cast<std::uint64_t>(static_cast<std::streamoff>(end));
  linePos_ = size;

  // Only the low 16 bits count, taken as signed: a negative count widens to
  // a very large one and so means the whole log.
  const std::uint32_t tail =
      static_cast<std::uint32_t>(static_cast<std::int16_t>(readFrom));
  const std::uint64_t start = tail < size ? size - tail : 0;
  log_.seekg(static_cast<std::streamoff>(start), std::ios::beg);

  while (!log_.fail()) {
    linePos_ = streamPosition();
    readLine(log_, line_, MAILER_LINE_MAX);
    ++linesFromEnd_;
    ++linesRead_;
    if (findText(upperCopy(line_), DATE_KEY) > 0) {
      found = true;
      linesFromEnd_ = 1;
      blockPos_ = linePos_;
    }
  }
  // The last read, the one that failed, was no line (or a line too long to
  // count: the scan stops there).
  if (linesFromEnd_ > 0) --linesFromEnd_;
  if (linesRead_ > 0) --linesRead_;
  return found;
}

bool CallerId::withinLines(std::int32_t maxBack) const {
  const std::uint32_t limit =
      static_cast<std::uint32_t>(static_cast<std::int16_t>(maxBack));
  return linesFromEnd_ <= limit;
}

void CallerId::parseBlock(bool debug, std::int32_t maxLines,
                          std::string_view countryCode,
                          std::string_view areaCode, std::ostream& out) {
  log_.clear();
  numberSettled_ = false;
  // Start on the line end just before the block, so the first line read is
  // that line's empty remainder. A block at the first byte has no line
  // before it: reading starts at the block and the remainder is taken as
  // read, so the block reaches as far as anywhere else in the log.
  bool remainderPending = blockPos_ == 0;
  log_.seekg(static_cast<std::streamoff>(remainderPending ? 0 : blockPos_ - 1),
            std::ios::beg);

  const std::int16_t limit = static_cast<std::int16_t>(maxLines);
  std::int16_t count = 0;
  while (count < limit) {
    ++count;
    if (remainderPending) {
      line_.clear();
      remainderPending = false;
    } else {
      // Past the end, or after a line too long, every read is empty.
      readLine(log_, line_, MAILER_LINE_MAX);
    }
    upperInPlace(line_);
    handleLine(debug, countryCode, areaCode, out);
  }
  settleYears();
}

void CallerId::handleLine(bool debug, std::string_view countryCode,
                          std::string_view areaCode, std::ostream& out) {
  if (line_.empty()) return;  // past the end of the log: nothing to take
  std::ostringstream print;
  int at = 0;
  int keyEnd = 0;  // the column after the key found
  char quote = '\0';
  if ((at = findText(line_, DATE_KEY)) > 0) {
    keyEnd = at + KEY_WIDTH;
    mailerTime.tm_mday = decimalValue(columns(line_, DAY_FROM, DAY_TO));
    mailerTime.tm_mon = monthNumber(columns(line_, MONTH_FROM, MONTH_TO)) - 1;
    cidTime.tm_mon = decimalValue(columns(line_, keyEnd, keyEnd + 1)) - 1;
    cidTime.tm_mday = decimalValue(columns(line_, keyEnd + 2, keyEnd + 3));
    if (debug) {
      print << "        Date: " << columns(line_, keyEnd, keyEnd + 3) << " ("
            << columns(line_, DAY_FROM, MONTH_TO) << ")"
            << " LOG=" << mailerTime.tm_mon << "-" << mailerTime.tm_mday
            << " CID=" << cidTime.tm_mon << "-" << cidTime.tm_mday;
    }
  } else if ((at = findText(line_, TIME_KEY)) > 0) {
    keyEnd = at + KEY_WIDTH;
    mailerTime.tm_hour = decimalValue(columns(line_, HOUR_FROM, HOUR_TO));
    mailerTime.tm_min = decimalValue(columns(line_, MINUTE_FROM, MINUTE_TO));
    mailerTime.tm_sec = decimalValue(columns(line_, SECOND_FROM, SECOND_TO));
    cidTime.tm_hour = decimalValue(columns(line_, keyEnd, keyEnd + 1));
    cidTime.tm_min = decimalValue(columns(line_, keyEnd + 2, keyEnd + 3));
    if (debug) {
      print << "        Time: " << columns(line_, keyEnd, keyEnd + 3) << " ("
            << columns(line_, HOUR_FROM, SECOND_TO) << ")"
            << " LOG=" << mailerTime.tm_hour << "-" << mailerTime.tm_min
            << "-" << mailerTime.tm_sec << " CID=" << cidTime.tm_hour << "-"
            << cidTime.tm_min;
    }
  } else if ((at = modemKeyColumn(line_, NMBR_KEY, quote)) > 0) {
    keyEnd = at + KEY_WIDTH;
    std::string value = withoutClosingQuote(columns(line_, keyEnd, -1), quote);
    if (!takeNumberLine(value, countryCode, areaCode)) return;
    if (kind == KindLiteral || kind == KindPrivate) numberSettled_ = true;
    if (debug) {
      print << "        Nmbr: " << value << " [" << callerNumber.raw << "]";
    }
  } else if ((at = modemKeyColumn(line_, NAME_KEY, quote)) > 0) {
    keyEnd = at + KEY_WIDTH;
    name = columns(withoutClosingQuote(columns(line_, keyEnd, -1), quote), 1,
                   static_cast<int>(CALLER_TEXT_MAX));
    if (debug) print << "        Name: " << name;
  } else if ((at = findText(line_, MESG_NUMBER_KEY)) > 0) {
    keyEnd = at + KEY_WIDTH;
    std::string value = columns(line_, keyEnd, -1);
    // Under ETSI parameter 03 is the called line, the board's own number;
    // only where no NMBR line gave a number or the private mark is it the
    // caller's (Bell Canada's modems report the number only this way).
    if (!numberSettled_) {
      takeNumber(value, NumberSource::Parameter, countryCode, areaCode);
    }
    if (debug) {
      print << "        Mesg: " << value << " [" << callerNumber.raw << "]";
    }
  } else if ((at = findText(line_, MESG_QUALIFIER_KEY)) > 0) {
    keyEnd = at + KEY_WIDTH;
    std::string value = columns(line_, keyEnd, -1);
    qualifier = columns(classify(value), 1, static_cast<int>(CALLER_TEXT_MAX));
    if (debug) print << "      MesgLD: " << value << " [" << qualifier << "]";
  } else if ((at = findText(line_, CONNECT_KEY)) > 0) {
    keyEnd = at + CONNECT_WIDTH;
    connect = columns(line_, keyEnd,
                      keyEnd + static_cast<int>(CALLER_TEXT_MAX) - 1);
    if (debug) print << "     Connect: " << connect;
  } else {
    return;
  }
  // The fields come from the phone line: control characters are spelt out.
  if (debug) out << caretControls(print.str()) << '\n' << std::flush;
}

void CallerId::takeNumber(std::string_view value, NumberSource source,
                          std::string_view countryCode,
                          std::string_view areaCode) {
  bool literal = false;
  callerNumber.assign(classifyValue(value, source, literal), countryCode, areaCode);
  if (!literal && kind == KindLiteral) kind = KindNoNumber;
  matchedNumber.assign(callerNumber.raw, countryCode, areaCode);
}

bool CallerId::takeNumberLine(std::string_view value, std::string_view countryCode,
                              std::string_view areaCode) {
  if (beginsWith(value, "L")) return false;  // not a number report: passed over
  takeNumber(value, NumberSource::NumberLine, countryCode, areaCode);
  return true;
}

std::string CallerId::classify(std::string_view value, NumberSource source) {
  bool literal = false;
  return classifyValue(value, source, literal);
}

std::string CallerId::classifyValue(std::string_view value, NumberSource source,
                                    bool& literal) {
  literal = false;
  if (value.empty()) return "Error";
  if (beginsWith(value, "P")) {
    kind = KindPrivate;
    return "Private";
  }
  if (beginsWith(value, "O")) return "Out-Of-Area";
  if (digitsOnly(value).empty()) return "Error";
  std::string number;
  const bool numberParameter = beginsWith(value, NUMBER_PARAMETER);
  if ((numberParameter || beginsWith(value, QUALIFIER_PARAMETER)) &&
      (source == NumberSource::Parameter || isWellFormedParameter(value))) {
    // Type pair, length pair, then one pair per character. A pair past the
    // end decodes as 0, which ends the text, so a value shorter than it
    // declares gives only what it holds.
    const int decodeLength = hexValue(columns(value, 3, 4));
    for (int index = 0; index < decodeLength; ++index) {
      const int from = 2 * index + 5;
      const char c =
          static_cast<char>(static_cast<unsigned char>(
              hexValue(columns(value, from, from + 1)) & 0xFF));
      if (c == '\0') break;
      number.push_back(c);
    }
    if (!numberParameter) return number;  // a qualifier: the kind stays
  } else {
    number = std::string(value);  // given back whole, not reduced to digits
  }
  if (onlyZeros(number)) {
    if (kind != KindPrivate) kind = KindNoNumber;
    return "Out-Of-Area";
  }
  kind = KindLiteral;
  literal = true;
  return number;
}

int CallerId::monthNumber(std::string_view text) {
  for (int month = 1; month <= 12; ++month) {
    if (findText(MONTH_NAMES[month - 1], text) > 0) return month;
  }
  return 0;
}

void CallerId::settleYears() {
  // The block carries no year. The mailer logged it a moment ago, so its
  // stamp belongs to this year or, just after New Year, to the last one;
  // the Caller ID's date lies next to the mailer's stamp.
  const std::time_t now = platform_.now();
  mailerTime.tm_year = nearestYear(mailerTime, {currentYear_, currentYear_ - 1}, now);

  std::tm mailer = mailerTime;
  const std::time_t mailerAt = makeLocalTime(mailer);
  const int year = mailer.tm_year;  // after normalising a month of -1 or 12
  cidTime.tm_year = nearestYear(cidTime, {year, year - 1, year + 1}, mailerAt);
}

bool CallerId::mailerTimeWithin(float minutes) {
  const std::time_t mailerAt = makeLocalTime(mailerTime);
  lastDifference = std::fabs(std::difftime(platform_.now(), mailerAt));
  return static_cast<double>(minutes * SECONDS_PER_MINUTE) >= lastDifference;
}

bool CallerId::cidTimeWithin(float low, float high) {
  const std::time_t mailerAt = makeLocalTime(mailerTime);
  const std::time_t cidAt = makeLocalTime(cidTime);
  lastDifference = std::fabs(std::difftime(mailerAt, cidAt));
  return static_cast<double>(low * SECONDS_PER_MINUTE) <= lastDifference &&
         static_cast<double>(high * SECONDS_PER_MINUTE) >= lastDifference;
}

bool CallerId::setSystemClock(std::string* error) {
  // Normalise a copy first: a month of 12 or a day of 0 is a real date too.
  // The daylight-saving state is the date's own, so the hour stays as sent.
  std::tm cid = cidTime;
  cid.tm_isdst = -1;
  makeLocalTime(cid);
  std::tm wanted{};
  wanted.tm_year = cid.tm_year;
  wanted.tm_mon = cid.tm_mon;
  wanted.tm_mday = cid.tm_mday;
  wanted.tm_hour = cid.tm_hour;
  wanted.tm_min = cid.tm_min;
  wanted.tm_sec = CLOCK_SET_SECOND;
  wanted.tm_isdst = -1;
  return platform_.setSystemTime(wanted, error);
}

std::string callerSummaryLine(std::int32_t record, std::string_view userName,
                              const CallerId& callerId) {
  std::ostringstream text;
  text << ":(" << std::setw(SUMMARY_RECORD_WIDTH) << record << ") " << userName;
  if (userName.size() < SUMMARY_NAME_WIDTH) {
    text << std::string(SUMMARY_NAME_WIDTH - userName.size(), ' ');
  }
  text << displayNumber(callerId.callerNumber, callerId.kind);
  return text.str();
}

}  // namespace vantry
