#include "report/report_text.h"

#include <algorithm>
#include <vector>

#include "text/caret_text.h"

namespace vantry {
namespace {

using Row = std::vector<std::string>;

constexpr char INDENT[] = "  ";
constexpr char COLUMN_GAP[] = "  ";

// Rows as columns padded to their widest cell; `right` marks the columns
// that stand right-aligned. The first row is the heading.
std::string alignedTable(const std::vector<Row>& rows,
                         const std::vector<bool>& right) {
  std::vector<std::size_t> widths;
  for (const Row& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t i = 0; i < row.size(); ++i) {
      widths[i] = std::max(widths[i], row[i].size());
    }
  }
  std::string text;
  for (const Row& row : rows) {
    std::string line = INDENT;
    for (std::size_t i = 0; i < row.size(); ++i) {
      const std::string pad(widths[i] - row[i].size(), ' ');
      const bool alignRight = i < right.size() && right[i];
      if (i > 0) line += COLUMN_GAP;
      line += alignRight ? pad + row[i] : row[i] + pad;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + '\n';
  }
  return text;
}

// "26.7%" of `part` in `whole`, rounded to a tenth.
std::string share(std::uint64_t part, std::uint64_t whole) {
  if (whole == 0) return "-";
  const std::uint64_t tenths = (part * 1000 + whole / 2) / whole;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

std::string plural(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string hourText(std::size_t hour) {
  return (hour < 10 ? "0" : "") + std::to_string(hour) + ":00";
}

std::string lastCallText(const NumberStats& stats) {
  return stats.last.year == 0 ? "-" : dateText(stats.last);
}

std::string listText(const NumberStats& stats) {
  if (stats.twit) return "twit";
  if (stats.listed) return "listed";
  if (stats.notListed) return "not listed";
  return "-";
}

std::string callsText(const NumberStats& stats) {
  std::string text = std::to_string(stats.calls);
  if (stats.overcount > 0) text += " (<=" + std::to_string(stats.overcount) + " more)";
  return text;
}

std::string verdictHeading(int verdict) {
  return verdict == 0 ? "?" : std::to_string(verdict);
}

// The Verdict a reason belongs to.
int verdictOfReason(Reason reason) {
  switch (reason) {
    case Reason::NoOutcome: return 0;
    case Reason::Identified: return 1;
    case Reason::NameWithheld:
    case Reason::AutoLoginOff: return 3;
    case Reason::MailerLog:
    case Reason::NoCid:
    case Reason::NoLiteralNumber:
    case Reason::NoUserFile:
    case Reason::UserFileUnreadable:
    case Reason::NoMatchingAccount:
    case Reason::Unidentified: return 4;
    case Reason::Twit:
    case Reason::NotInPhoneList:
    case Reason::PrivateCaller:
    case Reason::NotInUserFile:
    case Reason::HangUpOther: return 5;
    default: return 2;
  }
}

void summary(std::string& text, const LogReport& report) {
  text += "Summary\n";
  std::vector<Row> rows = {{"Runs", std::to_string(report.runs)},
                           {"Calls", std::to_string(report.calls)}};
  std::string verifications = std::to_string(report.verifications);
  if (report.verifications > 0) {
    const auto& v = report.byVerifyOutcome;
    verifications +=
        " (" + std::to_string(v[static_cast<std::size_t>(VerifyOutcome::Validated)]) +
        " validated, " +
        std::to_string(v[static_cast<std::size_t>(VerifyOutcome::NotValidated)]) +
        " not validated, " +
        std::to_string(v[static_cast<std::size_t>(VerifyOutcome::InputMissing)]) +
        " without their files, " +
        std::to_string(v[static_cast<std::size_t>(VerifyOutcome::NotLogged)]) +
        " result not logged)";
  }
  rows.push_back({"Verifications", verifications});
  rows.push_back({"Runs with nothing logged", std::to_string(report.blankRuns)});
  if (report.unfinishedRuns > 0) {
    rows.push_back({"Runs without their end line",
                    std::to_string(report.unfinishedRuns) + " (" +
                        std::to_string(report.cutRuns) +
                        " of them cut off by the next run)"});
  }
  for (Row& row : rows) row[0] += ":";
  text += alignedTable(rows, {false, false});
}

void byVerdict(std::string& text, const LogReport& report) {
  text += "\nCalls by Verdict\n";
  std::vector<Row> rows = {{"Verdict", "", "Calls", "Share"}};
  for (int v = 1; v <= VERDICT_MAX + 1; ++v) {
    const int verdict = v % (VERDICT_MAX + 1);  // "not logged" last
    const std::uint64_t n = report.byVerdict[static_cast<std::size_t>(verdict)];
    if (verdict == 0 && n == 0) continue;
    rows.push_back({verdictHeading(verdict), std::string(verdictName(verdict)),
                    std::to_string(n), share(n, report.calls)});
  }
  text += alignedTable(rows, {true, false, true, true});

  text += "\nCalls by reason\n";
  rows = {{"Verdict", "Reason", "Calls"}};
  std::vector<Reason> reasons;
  for (std::size_t r = 0; r < report.byReason.size(); ++r) {
    if (report.byReason[r] > 0) reasons.push_back(static_cast<Reason>(r));
  }
  std::stable_sort(reasons.begin(), reasons.end(), [&](Reason a, Reason b) {
    const int va = verdictOfReason(a) == 0 ? VERDICT_MAX + 1 : verdictOfReason(a);
    const int vb = verdictOfReason(b) == 0 ? VERDICT_MAX + 1 : verdictOfReason(b);
    if (va != vb) return va < vb;
    return report.byReason[static_cast<std::size_t>(a)] >
           report.byReason[static_cast<std::size_t>(b)];
  });
  for (Reason reason : reasons) {
    rows.push_back({verdictHeading(verdictOfReason(reason)),
                    std::string(reasonLabel(reason)),
                    std::to_string(report.byReason[static_cast<std::size_t>(reason)])});
  }
  if (reasons.empty()) rows.push_back({"-", "no calls", "0"});
  text += alignedTable(rows, {true, false, true});
}

Row dayRow(const std::string& day, const DayCounts& counts) {
  Row row = {day, std::to_string(counts.totalCalls())};
  for (int v = 1; v <= VERDICT_MAX + 1; ++v) {
    row.push_back(std::to_string(counts.calls[static_cast<std::size_t>(v % (VERDICT_MAX + 1))]));
  }
  row.push_back(std::to_string(counts.verifications));
  return row;
}

void perDay(std::string& text, const LogReport& report) {
  text += "\nCalls per day (by Verdict; ? = no outcome line)\n";
  std::vector<Row> rows = {{"Day", "Calls", "1", "2", "3", "4", "5", "?",
                            "Verifications"}};
  if (report.daysFolded) rows.push_back(dayRow("earlier", report.earlierDays));
  for (const auto& [day, counts] : report.days) {
    rows.push_back(dayRow(dateText(day), counts));
  }
  if (rows.size() == 1) {
    text += "  none with a time in the log\n";
    return;
  }
  std::vector<bool> right(9, true);
  right[0] = false;
  text += alignedTable(rows, right);
}

void busiestHours(std::string& text, const LogReport& report) {
  text += "\nBusiest hours\n";
  std::vector<std::size_t> hours;
  for (std::size_t h = 0; h < HOURS; ++h) {
    if (report.callsByHour[h] > 0) hours.push_back(h);
  }
  std::stable_sort(hours.begin(), hours.end(), [&](std::size_t a, std::size_t b) {
    return report.callsByHour[a] > report.callsByHour[b];
  });
  if (hours.size() > BUSY_HOURS_SHOWN) hours.resize(BUSY_HOURS_SHOWN);
  if (hours.empty()) {
    text += "  none with a time in the log\n";
    return;
  }
  std::vector<Row> rows = {{"Hour", "Calls"}};
  for (std::size_t h : hours) {
    rows.push_back({hourText(h), std::to_string(report.callsByHour[h])});
  }
  text += alignedTable(rows, {false, true});
}

void callers(std::string& text, const LogReport& report) {
  text += "\nMost frequent callers\n";
  if (report.callsWithNumber == 0) {
    text += "  no caller's number is in the log: numbers are logged from "
            "LOGLEVEL 3,\n  a caller not in the phone list only at LOGLEVEL 5\n";
  } else {
    std::vector<Row> rows = {{"Number", "Calls", "Account", "Phone list", "Last call"}};
    const auto ranked = report.numbers.ranked();
    for (std::size_t i = 0; i < ranked.size() && i < TOP_CALLERS_SHOWN; ++i) {
      const NumberStats& stats = *ranked[i].second;
      rows.push_back({caretText(ranked[i].first), callsText(stats),
                      stats.account.empty() ? "-" : caretText(stats.account),
                      listText(stats), lastCallText(stats)});
    }
    text += alignedTable(rows, {false, true, false, false, false});
    if (report.numbers.folded()) {
      text += "  more than " + std::to_string(NUMBER_TABLE_MAX) +
              " numbers called: a count may be high by the figure after it\n";
    }
  }

  text += "\nCandidates for the phone list (" +
          std::to_string(CANDIDATE_CALLS_MIN) +
          " calls or more, not listed, no account)\n";
  const auto candidates = phoneListCandidates(report);
  if (candidates.empty()) {
    text += "  none\n";
  } else {
    std::vector<Row> rows = {{"Number", "Calls", "Last call"}};
    for (std::size_t i = 0; i < candidates.size() && i < CANDIDATES_SHOWN; ++i) {
      rows.push_back({caretText(candidates[i].first),
                      callsText(*candidates[i].second),
                      lastCallText(*candidates[i].second)});
    }
    text += alignedTable(rows, {false, true, false});
    if (candidates.size() > CANDIDATES_SHOWN) {
      text += "  and " + std::to_string(candidates.size() - CANDIDATES_SHOWN) +
              " more\n";
    }
  }

  text += "\nBarred and private callers\n";
  text += "  Calls from twits: " + std::to_string(report.twitCalls) +
          "; private calls: " + std::to_string(report.privateCalls) + " (" +
          std::to_string(report.privateHungUp) + " hung up)\n";
  const auto barred = barredCallers(report);
  if (!barred.empty()) {
    std::vector<Row> rows = {{"Twit", "Calls", "Last call"}};
    for (std::size_t i = 0; i < barred.size() && i < BARRED_SHOWN; ++i) {
      rows.push_back({caretText(barred[i].first), callsText(*barred[i].second),
                      lastCallText(*barred[i].second)});
    }
    text += alignedTable(rows, {false, true, false});
  }
}

void recurringWarnings(std::string& text, const LogReport& report) {
  text += "\nWarnings (runs that raised each)\n";
  std::vector<std::size_t> order;
  for (std::size_t w = 0; w < WARNING_COUNT; ++w) {
    if (report.warnings[w] > 0) order.push_back(w);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return report.warnings[a] > report.warnings[b];
  });
  if (order.empty()) {
    text += "  none\n";
    return;
  }
  const std::uint64_t runs = report.calls + report.verifications;
  std::vector<Row> rows = {{"Runs", "Share", "Warning", "When it recurs, check"}};
  for (std::size_t w : order) {
    const WarningInfo& info = warningInfo(static_cast<RunWarning>(w));
    std::string label(info.label);
    if (report.warnings[w] == runs && runs > 1) label += " [every run]";
    rows.push_back({std::to_string(report.warnings[w]),
                    share(report.warnings[w], runs), label, std::string(info.hint)});
  }
  text += alignedTable(rows, {true, true, false, false});
}

void unreadable(std::string& text, const LogReport& report) {
  text += "\nUnreadable lines: " + std::to_string(report.unreadableLines);
  if (!report.unreadableShown.empty()) {
    text += " (line";
    text += report.unreadableShown.size() == 1 ? " " : "s ";
    for (std::size_t i = 0; i < report.unreadableShown.size(); ++i) {
      text += (i ? ", " : "") + std::to_string(report.unreadableShown[i]);
    }
    if (report.unreadableLines > report.unreadableShown.size()) text += ", ...";
    text += ")";
  }
  text += '\n';
}

}  // namespace

std::vector<std::pair<std::string, const NumberStats*>> phoneListCandidates(
    const LogReport& report) {
  auto rows = report.numbers.ranked();
  std::erase_if(rows, [](const auto& row) {
    const NumberStats& s = *row.second;
    return s.calls < CANDIDATE_CALLS_MIN || s.listed || s.twit || !s.notListed ||
           !s.account.empty();
  });
  return rows;
}

std::vector<std::pair<std::string, const NumberStats*>> barredCallers(
    const LogReport& report) {
  auto rows = report.numbers.ranked();
  std::erase_if(rows, [](const auto& row) { return !row.second->twit; });
  return rows;
}

std::string textReport(const LogReport& report, const ReportHeading& heading) {
  std::string text = "Activity log \"" + caretText(heading.logName) + "\": " +
                     plural(report.lines, "line", "lines") + "\n";
  if (report.first && report.last) {
    text += "Days " + dateText(*report.first) + " to " + dateText(*report.last) +
            " (the log holds no years: they are reckoned back from " +
            dateText(heading.today) + ")\n";
  }
  if (heading.filter.active()) {
    text += "Runs taken from " +
            (heading.filter.since ? dateText(*heading.filter.since)
                                  : std::string("the start")) +
            " to " +
            (heading.filter.until ? dateText(*heading.filter.until)
                                  : std::string("the end")) +
            "; " + plural(report.skippedRuns, "run", "runs") +
            " outside those days or without a time left out\n";
  }
  text += '\n';
  summary(text, report);
  byVerdict(text, report);
  perDay(text, report);
  busiestHours(text, report);
  callers(text, report);
  recurringWarnings(text, report);
  unreadable(text, report);
  return text;
}

}  // namespace vantry
