// CallerId: scans the tail of the mailer log for the last Caller ID block,
// reads and classifies its fields, checks its timestamps against the clock,
// and carries the caller record (numbers, name, kind, phone list match)
// through the run. The Platform given to the constructor
// (clock and clock setting) must outlive the object; the mailer log stays
// open until the object is destroyed.
#ifndef VANTRY_CAPTURE_CALLER_ID_H_
#define VANTRY_CAPTURE_CALLER_ID_H_

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <ostream>
#include <string>
#include <string_view>

#include "core/list_status.h"
#include "core/phone_number.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace vantry {

inline constexpr std::size_t MAILER_LINE_MAX = 510;  // a longer line stops the reading
inline constexpr std::size_t CALLER_TEXT_MAX = 30;   // name, qualifier, connect text
inline constexpr float SECONDS_PER_MINUTE = 60.0f;   // applied to the minute windows
inline constexpr int CLOCK_SET_SECOND = 30;          // seconds given to the clock

// Where a number value comes from. A "MESG = " line declares its value a
// hex-coded parameter; a "NMBR = " line holds the number as the modem
// wrote it, so there only a well-formed parameter is decoded.
enum class NumberSource { Parameter, NumberLine };

// Caller summary line columns.
inline constexpr int SUMMARY_RECORD_WIDTH = 4;
inline constexpr std::size_t SUMMARY_NAME_WIDTH = 33;

class CallerId {
 public:
  // Opens the mailer log; never fails (a failed open shows in isOpen()).
  // Both timestamps start at midnight, 1 January of the current year.
  CallerId(const std::string& mailerLogFile, Platform& platform);

  CallerId(const CallerId&) = delete;
  CallerId& operator=(const CallerId&) = delete;

  [[nodiscard]] bool isOpen() const;

  // Scans the last `readFrom` bytes (low 16 bits, signed, widened to an
  // unsigned count; a count not below the size means the whole log) for the
  // last "DATE = " line. False when the tail holds none or cannot be read.
  [[nodiscard]] bool findBlock(std::int32_t readFrom);

  // True when the block starts no more than `maxBack` lines from the end.
  [[nodiscard]] bool withinLines(std::int32_t maxBack) const;

  // Re-reads the block from its remembered position and fills the record;
  // in debug mode writes the fields it takes to `out`. Handles `maxLines`
  // lines (low 16 bits, signed) from the end of the line before the block;
  // a block at the log's first byte counts that empty remainder all the
  // same. At the end each stamp gets the year that puts it nearest: the
  // mailer's stamp to now (this year or last), the Caller ID's to the
  // mailer's stamp.
  void parseBlock(bool debug, std::int32_t maxLines, std::string_view countryCode,
                  std::string_view areaCode, std::ostream& out);

  // Takes the value of a "NMBR = " line as the caller's number, as the block
  // reader does. False, leaving the record alone, for a value that is no
  // number report (one beginning with "L").
  bool takeNumberLine(std::string_view value, std::string_view countryCode,
                      std::string_view areaCode);

  // Classifies a number field; may set `kind`. From a NumberLine, a value
  // beginning with 03 or 06 is decoded only when it is a well-formed
  // parameter (see isWellFormedParameter); otherwise it is a literal number.
  // A number whose digits are all zeros is "Out-Of-Area", not a number.
  //   classify("0398765432", NumberSource::NumberLine) -> "0398765432"
  //   classify("0302", NumberSource::Parameter) -> "" (declares 2, holds none)
  std::string classify(std::string_view value,
                       NumberSource source = NumberSource::Parameter);

  // 1 to 12 for the first month name that contains `text`, else 0.
  int monthNumber(std::string_view text);

  // The mailer stamp lies within `minutes` of now; sets lastDifference.
  [[nodiscard]] bool mailerTimeWithin(float minutes);
  // The distance between the two stamps lies within low..high minutes.
  [[nodiscard]] bool cidTimeWithin(float low, float high);
  // Sets the system clock to cidTime's date, hour and minute with the seconds
  // at 30; false with the system's reason when the clock refuses.
  [[nodiscard]] bool setSystemClock(std::string* error);

  // The caller record, as the phases fill it.
  NumberKind kind = KindNoNumber;
  ListStatus listStatus = NotListed;
  std::int32_t listLine = 0;  // the phone list line that matched; 0 for none
  std::string listLineText;   // its text
  bool listAlias = false;     // the match was one of the entry's aliases
  std::tm mailerTime{};
  std::tm cidTime{};
  double lastDifference = 0;
  PhoneNumber callerNumber{"Error"};
  std::string name;
  std::string qualifier;
  std::string connect;
  PhoneNumber matchedNumber{"Error"};

  // What the last findBlock() counted: the lines from the block's first
  // line to the end, the lines read, and the block's byte offset.
  [[nodiscard]] std::uint32_t linesFromEnd() const { return linesFromEnd_; }
  [[nodiscard]] std::uint32_t linesRead() const { return linesRead_; }
  [[nodiscard]] std::uint64_t blockPosition() const { return blockPos_; }
  // The last line read from the log, as the reader kept it.
  [[nodiscard]] const std::string& lastLineRead() const { return line_; }

 private:
  // Fills the record from one upper-cased block line (the first key found
  // decides).
  void handleLine(bool debug, std::string_view countryCode,
                  std::string_view areaCode, std::ostream& out);
  // Assigns a classified number to callerNumber and its raw form to
  // matchedNumber. A result that is no literal number leaves no literal
  // kind behind: kind 0 becomes 1 (a private caller stays 2).
  void takeNumber(std::string_view value, NumberSource source,
                  std::string_view countryCode, std::string_view areaCode);
  // classify, telling in `literal` whether the result is a literal number.
  std::string classifyValue(std::string_view value, NumberSource source,
                            bool& literal);
  // Picks the years of mailerTime and cidTime (see parseBlock).
  void settleYears();
  // The byte offset the next read starts at, whatever the stream state.
  std::uint64_t streamPosition();

  Platform& platform_;
  int currentYear_ = 0;  // years since 1900, at construction
  InputFile log_;  // ends where the log ended when it was opened
  std::string line_;  // the block line being read
  // Byte offsets in the log: 64 bits wide, so a log past 4 GiB still leads
  // back to the block.
  std::uint64_t linePos_ = 0;
  std::uint64_t blockPos_ = 0;
  std::uint32_t linesFromEnd_ = 0;
  std::uint32_t linesRead_ = 0;
  // A NMBR line of this block gave a literal number or the private mark:
  // a "MESG = 03" line no longer replaces it.
  bool numberSettled_ = false;
};

// The caller summary line: ":(", the record number in 4 columns, ") ", the
// name left-aligned in 33 columns and the caller's display number.
std::string callerSummaryLine(std::int32_t record, std::string_view userName,
                              const CallerId& callerId);

}  // namespace vantry

#endif  // VANTRY_CAPTURE_CALLER_ID_H_
