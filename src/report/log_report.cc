/*
 * Sums up an activity log in two readings of the same stream. The first counts the year ends the
 * stamps pass and keeps the last stamp, which together give the year the log starts in. The second
 * joins lines into runs, and each run the filter admits is folded into the report before the
 * caller's function sees it. The number and day tables give up an entry when they are full, so
 * what they keep depends on the runs read so far.
 */
#include "report/log_report.h"

#include <algorithm>

#include "core/verdict.h"

namespace vantry {

std::uint64_t DayCounts::totalCalls() const {
  std::uint64_t total = 0;
  for (std::uint64_t n : calls) total += n;
  return total;
}

// The two containers describe the same numbers and must change together: entries_ finds a number,
// byCalls_ orders the pairs of calls and number so that its first element is the one to give way.
// The reference returned stays good until a later count() evicts that number.
NumberStats& NumberTable::count(const std::string& number) {
  auto it = entries_.find(number);
  if (it == entries_.end()) {
    NumberStats fresh;
    // With a capacity of 0 the set is still empty at the first number, so nothing is evicted and
    // the table holds one entry.
    if (entries_.size() >= capacity_ && !byCalls_.empty()) {
      // The number with the fewest calls gives way; its count stays with
      // the newcomer as a possible overcount.
      const auto fewest = byCalls_.begin();
      // If the fewest is 3, the newcomer starts at 3 with an overcount of 3 and leaves with 4
      // calls, of which at least 1 is its own.
      fresh.calls = fewest->first;
      fresh.overcount = fewest->first;
      // Erased first because the key is read from the set element that the next line destroys.
      entries_.erase(fewest->second);
      byCalls_.erase(fewest);
      folded_ = true;
    }
    it = entries_.emplace(number, fresh).first;
  } else {
    // The pair is found by its old count, so it must go before the count is raised.
    byCalls_.erase({it->second.calls, number});
  }
  ++it->second.calls;
  byCalls_.emplace(it->second.calls, number);
  return it->second;
}

std::vector<std::pair<std::string, const NumberStats*>> NumberTable::ranked()
    const {
  std::vector<std::pair<std::string, const NumberStats*>> rows;
  rows.reserve(entries_.size());
  for (const auto& [number, stats] : entries_) rows.emplace_back(number, &stats);
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    if (a.second->calls != b.second->calls) return a.second->calls > b.second->calls;
    return a.first < b.first;
  });
  return rows;
}

bool ReportFilter::admits(const CallRun& run) const {
  if (!active()) return true;
  if (!run.hasTime) return false;
  if (since && run.date < *since) return false;
  if (until && *until < run.date) return false;
  return true;
}

void LogReport::add(const CallRun& run) {
  ++runs;
  if (run.cut) ++cutRuns;
  if (run.begun && !run.ended) ++unfinishedRuns;
  for (std::size_t w = 0; w < WARNING_COUNT; ++w) {
    if (run.has(static_cast<RunWarning>(w))) ++warnings[w];
  }
  if (run.hasTime) {
    if (!first || run.date < *first) first = run.date;
    if (!last || *last < run.date) last = run.date;
  }

  DayCounts* day = nullptr;
  if (run.hasTime && run.kind != RunKind::Blank) {
    auto it = days.find(run.date);
    if (it == days.end()) {
      // Inserting such a day would only push out a later one, so its counts go straight to the
      // sum.
      if (days.size() >= DAY_TABLE_MAX && run.date < days.begin()->first) {
        day = &earlierDays;  // older than every day kept
        daysFolded = true;
      } else {
        if (days.size() >= DAY_TABLE_MAX) {
          const DayCounts& oldest = days.begin()->second;
          for (std::size_t v = 0; v <= VERDICT_MAX; ++v) {
            earlierDays.calls[v] += oldest.calls[v];
          }
          earlierDays.verifications += oldest.verifications;
          days.erase(days.begin());
          daysFolded = true;
        }
        it = days.emplace(run.date, DayCounts()).first;
      }
    }
    // Still null here means `it` points at a row, found or just made; in the folded case it is the
    // end iterator.
    if (day == nullptr) day = &it->second;
  }

  switch (run.kind) {
    case RunKind::Blank:
      ++blankRuns;
      return;
    case RunKind::Verification:
      ++verifications;
      ++byVerifyOutcome[static_cast<std::size_t>(run.verify)];
      if (day) ++day->verifications;
      return;
    case RunKind::Call:
      break;
  }

  ++calls;
  const auto verdict = static_cast<std::size_t>(run.verdict);
  ++byVerdict[verdict];
  if (run.port.empty()) {
    ++callsWithoutPort[verdict];
  } else {
    auto port = ports.find(run.port);
    if (port == ports.end()) {
      // Once the shared row exists, emplace returns it unchanged, so the map stops growing at
      // PORT_TABLE_MAX + 1 rows.
      port = ports.size() < PORT_TABLE_MAX ? ports.emplace(run.port, VerdictCounts{}).first
                                           : ports.emplace(OTHER_PORTS, VerdictCounts{}).first;
    }
    ++port->second[verdict];
  }
  ++byReason[static_cast<std::size_t>(run.reason)];
  if (day) ++day->calls[verdict];
  if (run.hasTime) ++callsByHour[static_cast<std::size_t>(run.stamp.hour)];
  if (run.form == NumberForm::Private) {
    ++privateCalls;
    if (run.verdict == HangUp) ++privateHungUp;
  }
  if (run.list == ListOutcome::Twit) ++twitCalls;
  if (run.list == ListOutcome::NotListed) ++unlistedCalls;
  if (run.list == ListOutcome::Listed) ++listedCalls;

  if (run.form != NumberForm::Literal || run.number.empty()) return;
  ++callsWithNumber;
  // The flags are only ever set, so a number whose listing changed during the log carries both
  // marks.
  NumberStats& stats = numbers.count(run.number);
  if (!run.account.empty()) stats.account = run.account;
  if (run.list == ListOutcome::Listed) stats.listed = true;
  if (run.list == ListOutcome::Twit) stats.twit = true;
  if (run.list == ListOutcome::NotListed) stats.notListed = true;
  if (run.hasTime && stats.last < run.date) stats.last = run.date;
}

void LogReport::addUnreadable(std::uint64_t lineNumber) {
  ++unreadableLines;
  if (unreadableShown.size() < UNREADABLE_SHOWN_MAX) {
    unreadableShown.push_back(lineNumber);
  }
}

bool readActivityLog(std::istream& in, const std::tm& today,
                     const ReportFilter& filter, LogReport& report,
                     const std::function<void(const CallRun&)>& each) {
  // First reading: the year ends the log passes, and its last stamp.
  LogLineReader firstReader(in);
  YearTracker years;
  std::optional<LogStamp> lastStamp;
  std::string text;
  bool tooLong = false;
  while (firstReader.next(text, tooLong)) {
    if (tooLong) continue;
    const LogLine line = parseLogLine(text);
    if (line.kind != LogLineKind::Message) continue;
    years.observe(line.stamp);
    lastStamp = line.stamp;
  }
  const std::uint64_t lineCount = firstReader.lineNumber();
  // Stamps of 30 Dec and 2 Jan read on 5 January 2027 put the last one in 2027; one year end
  // before it makes 2026 the first year.
  const int lastYear = lastStamp ? yearOfLastStamp(*lastStamp, today)
                                 : today.tm_year + 1900;
  const int firstYear = lastYear - years.yearEnds();

  // Reading to the end leaves the stream in a failed state, in which seekg would do nothing.
  in.clear();
  in.seekg(0);
  if (!in) return false;

  // Second reading: the runs.
  LogLineReader reader(in);
  YearTracker yearsSoFar;
  RunAssembler assembler;
  auto take = [&](const CallRun& run) {
    if (!filter.admits(run)) {
      ++report.skippedRuns;
      return;
    }
    report.add(run);
    if (each) each(run);
  };
  while (reader.lineNumber() < lineCount && reader.next(text, tooLong)) {
    const std::uint64_t number = reader.lineNumber();
    // A line that is too long is not parsed and keeps the default kind, which counts as
    // unreadable.
    LogLine line;
    if (!tooLong) line = parseLogLine(text);
    if (line.kind == LogLineKind::Unreadable) {
      report.addUnreadable(number);
      continue;
    }
    int year = firstYear;
    if (line.kind == LogLineKind::Message) {
      year = yearHoldingStamp(firstYear + yearsSoFar.observe(line.stamp),
                              line.stamp);
    }
    if (assembler.take(line, year, number)) take(assembler.done());
  }
  // The log may stop without the line that closes a run, so the assembler is asked for the one
  // still open.
  if (assembler.finish()) take(assembler.done());
  report.lines = reader.lineNumber();
  return true;
}

}  // namespace vantry
