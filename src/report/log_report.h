// The activity log summed up: every run read in order and folded into
// counts whose size has a fixed bound, however long the log. Exact while
// the log stays within the bounds; past them the report says what was
// folded:
// - per-number counts keep at most NUMBER_TABLE_MAX numbers. A number seen
//   when the table is full takes the place of the number with the fewest
//   calls and inherits that count as a possible overcount (the space-saving
//   count of frequent items): every number with more than calls /
//   NUMBER_TABLE_MAX calls is still in the table, and no count is ever too
//   low by anything or too high by more than its overcount;
// - calls per day keep the latest DAY_TABLE_MAX days; earlier days are
//   summed in one row;
// - of the lines that cannot be read, the first UNREADABLE_SHOWN_MAX line
//   numbers are kept, the rest only counted.
#ifndef VANTRY_REPORT_LOG_REPORT_H_
#define VANTRY_REPORT_LOG_REPORT_H_

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "report/call_run.h"
#include "report/log_lines.h"

namespace vantry {

inline constexpr std::size_t NUMBER_TABLE_MAX = 10000;
inline constexpr std::size_t DAY_TABLE_MAX = 3660;  // ten years
// Ports counted one by one; the calls of any further port count as one.
inline constexpr std::size_t PORT_TABLE_MAX = 64;
inline constexpr char OTHER_PORTS[] = "(other ports)";
inline constexpr char NO_PORT[] = "(no port)";
inline constexpr std::size_t UNREADABLE_SHOWN_MAX = 10;
inline constexpr int HOURS = 24;

using VerdictCounts = std::array<std::uint64_t, VERDICT_MAX + 1>;

struct DayCounts {
  VerdictCounts calls{};  // by Verdict; [0] calls without an outcome line
  std::uint64_t verifications = 0;
  std::uint64_t totalCalls() const;
};

struct NumberStats {
  std::uint64_t calls = 0;
  std::uint64_t overcount = 0;  // calls that may belong to numbers folded in
  std::string account;          // the account last identified
  bool listed = false;          // seen as in the phone list
  bool twit = false;            // seen as a twit
  bool notListed = false;       // seen as not in the phone list
  LogDate last;                 // the day of its last call
};

// Per-number counts in bounded memory (see the file comment).
class NumberTable {
 public:
  explicit NumberTable(std::size_t capacity = NUMBER_TABLE_MAX)
      : capacity_(capacity) {}

  // Counts one call from `number`; returns its entry.
  NumberStats& count(const std::string& number);

  std::size_t size() const { return entries_.size(); }
  // True once a number had to take another's place.
  bool folded() const { return folded_; }
  // Every entry, most calls first (then by number).
  std::vector<std::pair<std::string, const NumberStats*>> ranked() const;

 private:
  std::size_t capacity_;
  bool folded_ = false;
  std::unordered_map<std::string, NumberStats> entries_;
  std::set<std::pair<std::uint64_t, std::string>> byCalls_;
};

// Which runs the report takes: those whose day lies within the dates.
struct ReportFilter {
  std::optional<LogDate> since;
  std::optional<LogDate> until;
  bool active() const { return since || until; }
  // A run without a time passes only when no date is given.
  bool admits(const CallRun& run) const;
};

struct LogReport {
  std::uint64_t lines = 0;
  std::uint64_t runs = 0;  // runs taken, of every kind
  std::uint64_t calls = 0;
  std::uint64_t verifications = 0;
  std::uint64_t blankRuns = 0;   // only framing lines reached the log
  std::uint64_t cutRuns = 0;     // the next run began before their end
  std::uint64_t unfinishedRuns = 0;  // "#Begin" logged, no "#End"
  std::uint64_t skippedRuns = 0;     // outside the dates, or without a time
  VerdictCounts byVerdict{};
  std::array<std::uint64_t, static_cast<std::size_t>(Reason::REASON_COUNT)>
      byReason{};
  std::array<std::uint64_t, WARNING_COUNT> warnings{};  // runs raising each
  std::array<std::uint64_t, HOURS> callsByHour{};
  std::array<std::uint64_t, VERIFY_OUTCOME_COUNT> byVerifyOutcome{};
  std::uint64_t callsWithNumber = 0;
  std::uint64_t privateCalls = 0;
  std::uint64_t privateHungUp = 0;
  std::uint64_t twitCalls = 0;
  std::uint64_t unlistedCalls = 0;
  std::uint64_t listedCalls = 0;

  // Calls by the port named in their run, by Verdict; only once some run
  // names a port, calls without one count under NO_PORT.
  std::map<std::string, VerdictCounts> ports;
  VerdictCounts callsWithoutPort{};

  std::map<LogDate, DayCounts> days;
  DayCounts earlierDays;  // days folded out of `days`
  bool daysFolded = false;
  NumberTable numbers;

  std::uint64_t unreadableLines = 0;
  std::vector<std::uint64_t> unreadableShown;  // their line numbers

  std::optional<LogDate> first;  // the first and last day of a run taken
  std::optional<LogDate> last;

  // Folds in one run.
  void add(const CallRun& run);
  void addUnreadable(std::uint64_t lineNumber);
};

// Reads the log in `in` twice, first for the years its stamps leave out
// (see YearTracker; `today` is the reference for the last line), then for
// the runs, each folded into `report` when `filter` admits it and also
// handed to `each` when that is set. Lines added to the log between the two
// readings are left for the next report. Returns false when the input
// cannot be read from its start a second time.
[[nodiscard]] bool readActivityLog(std::istream& in, const std::tm& today,
                                   const ReportFilter& filter, LogReport& report,
                                   const std::function<void(const CallRun&)>& each);

}  // namespace vantry

#endif  // VANTRY_REPORT_LOG_REPORT_H_
