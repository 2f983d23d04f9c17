/*
 * Turns the counts of a LogReport into titled sections of text cells and prints them as plain
 * text. reportSections runs the builders in a fixed order and drops a section without a title; the
 * builders pick, rank and format the counts but leave the log's bytes as they are. Making those
 * bytes printable is left to whoever prints the sections: textReport does it before alignedTable
 * measures the columns. Calls without an outcome line are Verdict 0, shown as "?" and placed after
 * the numbered Verdicts.
 */
#include "report/report_text.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "text/caret_text.h"

namespace vantry {
namespace {

using Row = ReportRow;

// Shared by the tables, leads and notes, so that they line up under their title.
constexpr char INDENT[] = "  ";
constexpr char COLUMN_GAP[] = "  ";

// Rows as columns padded to their widest cell; `right` marks the columns
// that stand right-aligned. The first row is the heading.
std::string alignedTable(const std::vector<Row>& rows,
                         const std::vector<bool>& right) {
  // The first pass finds the widths, the second pads to them. Rows may differ in length; `widths`
  // grows to the longest. Widths count bytes, so cells must already be in their printed form, with
  // one byte per column on the screen.
  std::vector<std::size_t> widths;
  for (const Row& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t i = 0; i < row.size(); ++i) {
      widths[i] = std::max(widths[i], row[i].size());
    }
  }
  std::string text;
  std::string line;
  for (const Row& row : rows) {
    line = INDENT;
    for (std::size_t i = 0; i < row.size(); ++i) {
      // In a column with "120", the cell "7" gets a pad of 2, placed before it when the column
      // stands right and after it otherwise.
      const std::size_t pad = widths[i] - row[i].size();
      const bool alignRight = i < right.size() && right[i];
      if (i > 0) line += COLUMN_GAP;
      if (alignRight) line.append(pad, ' ');
      line += row[i];
      if (!alignRight) line.append(pad, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // By now the spaces at the end are gone, so padding in a last left-aligned column does not
    // reach the output.
    text += line;
    text += '\n';
  }
  return text;
}

// "26.7%" of `part` in `whole`, rounded to a tenth.
std::string share(std::uint64_t part, std::uint64_t whole) {
  // Guards the division below; a share of nothing is shown as "-" rather than as 0.0%.
  if (whole == 0) return "-";
  // Works in tenths of a percent and adds half of `whole` to round: 4 of 15 is (4000 + 7) / 15 =
  // 267, so "26.7%". Shares are rounded one by one and need not add up to 100: three thirds show
  // as 33.3% each.
  const std::uint64_t tenths = (part * 1000 + whole / 2) / whole;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

// 1 takes the singular and any other count, 0 included, the plural.
std::string plural(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The zero in front keeps the hours two digits wide: 9 becomes "09:00".
std::string hourText(std::size_t hour) {
  return (hour < 10 ? "0" : "") + std::to_string(hour) + ":00";
}

std::string lastCallText(const NumberStats& stats) {
  // Year 0 stands for a number without a dated call.
  return stats.last.year == 0 ? "-" : dateText(stats.last);
}

std::string listText(const NumberStats& stats) {
  // The order decides when several flags are set: twit wins over listed, and listed over not
  // listed. "-" means that none of the three is set.
  if (stats.twit) return "twit";
  if (stats.listed) return "listed";
  if (stats.notListed) return "not listed";
  return "-";
}

std::string callsText(const NumberStats& stats) {
  std::string text = std::to_string(stats.calls);
  // With 40 calls and an overcount of 3 the cell reads "40 (<=3 more)"; the note in
  // frequentCallers() explains the figure.
  if (stats.overcount > 0) text += " (<=" + std::to_string(stats.overcount) + " more)";
  return text;
}


// The Verdict a reason belongs to.
int verdictOfReason(Reason reason) {
  // byReason() sorts and labels by this result. A Reason without a case of its own falls to
  // Verdict 2, so a new one that belongs elsewhere needs a case here, or it is listed under the
  // wrong Verdict without any error.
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

// `headed` says that the first row is column headings. The summary and the unreadable lines pass
// false, having none.
ReportSection titled(std::string title, bool headed = true) {
  ReportSection section;
  section.title = std::move(title);
  section.headed = headed;
  return section;
}

// A list of name and value pairs rather than a table with headings. The counts of runs, calls and
// verifications are shown even at 0; the row on missing end lines appears only when there are such
// runs.
ReportSection summary(const LogReport& report) {
  ReportSection section = titled("Summary", false);
  section.rows = {{"Runs:", std::to_string(report.runs)},
                  {"Calls:", std::to_string(report.calls)}};
  std::string verifications = std::to_string(report.verifications);
  // The breakdown follows only a count above 0, which spares the reader a bracket full of zeros.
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
  section.rows.push_back({"Verifications:", verifications});
  section.rows.push_back({"Runs with nothing logged:", std::to_string(report.blankRuns)});
  if (report.unfinishedRuns > 0) {
    section.rows.push_back({"Runs without their end line:",
                            std::to_string(report.unfinishedRuns) + " (" +
                                std::to_string(report.cutRuns) +
                                " of them cut off by the next run)"});
  }
  section.right = {false, false};
  return section;
}

ReportSection byVerdict(const LogReport& report) {
  ReportSection section = titled("Calls by Verdict");
  section.rows = {{"Verdict", "", "Calls", "Share"}};
  for (int v = 1; v <= VERDICT_MAX + 1; ++v) {
    const int verdict = v % (VERDICT_MAX + 1);  // "not logged" last
    const std::uint64_t n = report.byVerdict[static_cast<std::size_t>(verdict)];
    // The numbered Verdicts keep their row at 0 calls, so the table has the same shape from log to
    // log; the "?" row appears only when it has calls.
    if (verdict == 0 && n == 0) continue;
    section.rows.push_back({verdictHeading(verdict), std::string(verdictName(verdict)),
                            std::to_string(n), share(n, report.calls)});
  }
  section.right = {true, false, true, true};
  return section;
}

// Lists the reasons that occurred, grouped by Verdict and with the most frequent first inside a
// group.
ReportSection byReason(const LogReport& report) {
  ReportSection section = titled("Calls by reason");
  section.rows = {{"Verdict", "Reason", "Calls"}};
  std::vector<Reason> reasons;
  for (std::size_t r = 0; r < report.byReason.size(); ++r) {
    // The index into byReason is the numeric value of the Reason, hence the casts here and below.
    if (report.byReason[r] > 0) reasons.push_back(static_cast<Reason>(r));
  }
  // Moves Verdict 0 behind the highest one, to match the order in byVerdict().
  auto rank = [](Reason r) {
    const int v = verdictOfReason(r);
    return v == 0 ? VERDICT_MAX + 1 : v;
  };
  // The Verdict counts before the number of calls: a reason of Verdict 1 with 2 calls stands above
  // one of Verdict 4 with 9. Equal counts keep the order of the enum because the sort is stable.
  std::stable_sort(reasons.begin(), reasons.end(), [&](Reason a, Reason b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    return report.byReason[static_cast<std::size_t>(a)] >
           report.byReason[static_cast<std::size_t>(b)];
  });
  for (Reason reason : reasons) {
    section.rows.push_back(
        {verdictHeading(verdictOfReason(reason)), std::string(reasonLabel(reason)),
         std::to_string(report.byReason[static_cast<std::size_t>(reason)])});
  }
  if (reasons.empty()) section.rows.push_back({"-", "no calls", "0"});
  section.right = {true, false, true};
  return section;
}

// The cells must match the heading in perDay(): day, total, the numbered Verdicts, "?" and
// verifications. `day` is a plain string so that the summed row "earlier" can use the same code.
ReportRow dayRow(const std::string& day, const DayCounts& counts) {
  ReportRow row = {day, std::to_string(counts.totalCalls())};
  for (int v = 1; v <= VERDICT_MAX + 1; ++v) {
    row.push_back(std::to_string(counts.calls[static_cast<std::size_t>(v % (VERDICT_MAX + 1))]));
  }
  row.push_back(std::to_string(counts.verifications));
  return row;
}

ReportSection perDay(const LogReport& report) {
  ReportSection section = titled("Calls per day (by Verdict; ? = no outcome line)");
  section.rows = {{"Day", "Calls", "1", "2", "3", "4", "5", "?", "Verifications"}};
  // The folded days go first, so the sums of the older days stand above the days that follow them.
  if (report.daysFolded) section.rows.push_back(dayRow("earlier", report.earlierDays));
  for (const auto& [day, counts] : report.days) {
    section.rows.push_back(dayRow(dateText(day), counts));
  }
  // One row means the heading alone. It is cleared so that a note stands in place of an empty
  // table.
  if (section.rows.size() == 1) {
    section.rows.clear();
    section.notes.push_back("none with a time in the log");
  }
  // One flag for each of the nine columns; the day is the one that stands left. A column added to
  // the heading needs its flag here and its cell in dayRow().
  section.right = std::vector<bool>(9, true);
  section.right[0] = false;
  return section;
}

// Uses BUSIEST_HOURS_TITLE because htmlReport() looks for that title to place its hours chart.
ReportSection busiestHours(const LogReport& report) {
  ReportSection section = titled(BUSIEST_HOURS_TITLE);
  std::vector<std::size_t> hours;
  for (std::size_t h = 0; h < HOURS; ++h) {
    if (report.callsByHour[h] > 0) hours.push_back(h);
  }
  // Equal counts keep the earlier hour first: 7 calls at 10:00, 9 at 14:00 and 7 at 16:00 come out
  // as 14:00, 10:00, 16:00.
  std::stable_sort(hours.begin(), hours.end(), [&](std::size_t a, std::size_t b) {
    return report.callsByHour[a] > report.callsByHour[b];
  });
  // Cut after the sort, as cutting before it would keep the earliest hours instead of the busiest.
  if (hours.size() > BUSY_HOURS_SHOWN) hours.resize(BUSY_HOURS_SHOWN);
  if (hours.empty()) {
    section.notes.push_back("none with a time in the log");
    return section;
  }
  section.rows = {{"Hour", "Calls"}};
  for (std::size_t h : hours) {
    section.rows.push_back({hourText(h), std::to_string(report.callsByHour[h])});
  }
  section.right = {false, true};
  return section;
}

ReportSection frequentCallers(const LogReport& report) {
  ReportSection section = titled("Most frequent callers");
  if (report.callsWithNumber == 0) {
    // One sentence over two notes; the second line continues the first, so they have to stay
    // together and in this order.
    section.notes = {"no caller's number is in the log: numbers are logged from LOGLEVEL 3,",
                     "a caller not in the phone list only at LOGLEVEL 5"};
    return section;
  }
  section.rows = {{"Number", "Calls", "Account", "Phone list", "Last call"}};
  const auto ranked = report.numbers.ranked();
  // Takes the callers in the order ranked() gives and stops at TOP_CALLERS_SHOWN or at the end of
  // the list.
  for (std::size_t i = 0; i < ranked.size() && i < TOP_CALLERS_SHOWN; ++i) {
    const NumberStats& stats = *ranked[i].second;
    section.rows.push_back({ranked[i].first, callsText(stats),
                            stats.account.empty() ? "-" : stats.account,
                            listText(stats), lastCallText(stats)});
  }
  section.right = {false, true, false, false, false};
  // Shown once the table has folded numbers together, since the counts may then carry the extra
  // figure that callsText() adds.
  if (report.numbers.folded()) {
    section.notes.push_back("more than " + std::to_string(NUMBER_TABLE_MAX) +
                            " numbers called: a count may be high by the figure after it");
  }
  return section;
}

// Calls by the port they came in on, shown only when some run names one.
ReportSection perPort(const LogReport& report) {
  ReportSection section;
  // The section still has no title here, and reportSections() drops it for that reason.
  if (report.ports.empty()) return section;
  section = titled("Calls per port (by Verdict; ? = no outcome line)");
  section.rows = {{"Port", "Calls", "1", "2", "3", "4", "5", "?"}};
  // Adds one line for a port, or nothing if it has no calls. `counts` is indexed by Verdict, so
  // [0] is written after the others to fall under the "?" heading.
  auto row = [&section](const std::string& name, const VerdictCounts& counts) {
    std::uint64_t total = 0;
    for (std::uint64_t n : counts) total += n;
    if (total == 0) return;
    ReportRow cells = {name, std::to_string(total)};
    for (std::size_t v = 1; v <= VERDICT_MAX; ++v) cells.push_back(std::to_string(counts[v]));
    cells.push_back(std::to_string(counts[0]));
    section.rows.push_back(std::move(cells));
  };
  for (const auto& [name, counts] : report.ports) {
    // The entry for the other ports is held back here and added after the loop, so that it follows
    // the named ports wherever it stands in the map. Calls without a port come last.
    if (name != OTHER_PORTS) row(name, counts);
  }
  if (auto other = report.ports.find(OTHER_PORTS); other != report.ports.end()) {
    row(other->first, other->second);
  }
  row(NO_PORT, report.callsWithoutPort);
  section.right = {false, true, true, true, true, true, true, true};
  return section;
}

// The title states the rule that phoneListCandidates() applies; both use CANDIDATE_CALLS_MIN, so a
// change of the limit reaches the two together.
ReportSection candidates(const LogReport& report) {
  ReportSection section = titled("Candidates for the phone list (" +
                                 std::to_string(CANDIDATE_CALLS_MIN) +
                                 " calls or more, not listed, no account)");
  const auto rows = phoneListCandidates(report);
  if (rows.empty()) {
    section.notes.push_back("none");
    return section;
  }
  section.rows = {{"Number", "Calls", "Last call"}};
  for (std::size_t i = 0; i < rows.size() && i < CANDIDATES_SHOWN; ++i) {
    section.rows.push_back({rows[i].first, callsText(*rows[i].second),
                            lastCallText(*rows[i].second)});
  }
  section.right = {false, true, false};
  // The test also guards the subtraction, which is unsigned and would wrap to a huge number for a
  // shorter list.
  if (rows.size() > CANDIDATES_SHOWN) {
    section.notes.push_back("and " + std::to_string(rows.size() - CANDIDATES_SHOWN) +
                            " more");
  }
  return section;
}

ReportSection barred(const LogReport& report) {
  ReportSection section = titled("Barred and private callers");
  // A lead rather than a note, so the totals stand above the table. They are shown even when no
  // twit's number is known and the section ends without a table.
  section.lead.push_back("Calls from twits: " + std::to_string(report.twitCalls) +
                         "; private calls: " + std::to_string(report.privateCalls) +
                         " (" + std::to_string(report.privateHungUp) + " hung up)");
  const auto rows = barredCallers(report);
  if (rows.empty()) return section;
  section.rows = {{"Twit", "Calls", "Last call"}};
  for (std::size_t i = 0; i < rows.size() && i < BARRED_SHOWN; ++i) {
    section.rows.push_back({rows[i].first, callsText(*rows[i].second),
                            lastCallText(*rows[i].second)});
  }
  section.right = {false, true, false};
  return section;
}

// Ranks the warnings by the runs that raised them; equal counts keep the order of their index.
ReportSection recurringWarnings(const LogReport& report) {
  ReportSection section = titled("Warnings (runs that raised each)");
  std::vector<std::size_t> order;
  for (std::size_t w = 0; w < WARNING_COUNT; ++w) {
    if (report.warnings[w] > 0) order.push_back(w);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return report.warnings[a] > report.warnings[b];
  });
  if (order.empty()) {
    section.notes.push_back("none");
    return section;
  }
  // Shares are of calls plus verifications, not of report.runs: a warning in 5 runs, with 15 calls
  // and 5 verifications, shows 25.0%.
  const std::uint64_t runs = report.calls + report.verifications;
  section.rows = {{"Runs", "Share", "Warning", "When it recurs, check"}};
  for (std::size_t w : order) {
    const WarningInfo& info = warningInfo(static_cast<RunWarning>(w));
    std::string label(info.label);
    // A single run would earn the mark for each of its warnings and say nothing, hence the demand
    // for more than one.
    if (report.warnings[w] == runs && runs > 1) label += " [every run]";
    section.rows.push_back({std::to_string(report.warnings[w]),
                            share(report.warnings[w], runs), label,
                            std::string(info.hint)});
  }
  section.right = {true, true, false, false};
  return section;
}

ReportSection unreadable(const LogReport& report) {
  std::string title = "Unreadable lines: " + std::to_string(report.unreadableLines);
  if (!report.unreadableShown.empty()) {
    title += " (line";
    title += report.unreadableShown.size() == 1 ? " " : "s ";
    for (std::size_t i = 0; i < report.unreadableShown.size(); ++i) {
      title += (i ? ", " : "") + std::to_string(report.unreadableShown[i]);
    }
    if (report.unreadableLines > report.unreadableShown.size()) title += ", ...";
    title += ")";
  }
  return titled(title, false);
}

}  // namespace

std::vector<std::pair<std::string, const NumberStats*>> phoneListCandidates(
    const LogReport& report) {
  auto rows = report.numbers.ranked();
  // A number stays only if the log said that it is not in the phone list. One whose state is
  // unknown has neither `listed` nor `notListed` set and is dropped too. Erasing keeps the order
  // of ranked(), so candidates() can show the first rows as they come.
  std::erase_if(rows, [](const auto& row) {
    const NumberStats& s = *row.second;
    return s.calls < CANDIDATE_CALLS_MIN || s.listed || s.twit || !s.notListed ||
           !s.account.empty();
  });
  return rows;
}

// The twits among the callers, in the order of ranked(). The rows hold pointers to the stats, not
// copies.
std::vector<std::pair<std::string, const NumberStats*>> barredCallers(
    const LogReport& report) {
  auto rows = report.numbers.ranked();
  std::erase_if(rows, [](const auto& row) { return !row.second->twit; });
  return rows;
}

// The short form for tables and for the legend of the HTML chart, so both show the same sign for a
// missing outcome.
std::string verdictHeading(int verdict) {
  return verdict == 0 ? "?" : std::to_string(verdict);
}

// The opening lines of a report: the log's name and size, then the days and the filter if there
// are any. The name goes in as given, and the caller has to make it fit for the output.
std::vector<std::string> reportHeadingLines(const LogReport& report,
                                            const ReportHeading& heading) {
  std::vector<std::string> lines = {"Activity log \"" + heading.logName + "\": " +
                                    plural(report.lines, "line", "lines")};
  // Both days are optional and absent when no run had a date, so they are tested before they are
  // read.
  if (report.first && report.last) {
    lines.push_back("Days " + dateText(*report.first) + " to " +
                    dateText(*report.last) +
                    " (the log holds no years: they are reckoned back from " +
                    dateText(heading.today) + ")");
  }
  // One end of the filter may be open: with `since` unset the line reads "from the start", with
  // `until` unset "to the end".
  if (heading.filter.active()) {
    lines.push_back("Runs taken from " +
                    (heading.filter.since ? dateText(*heading.filter.since)
                                          : std::string("the start")) +
                    " to " +
                    (heading.filter.until ? dateText(*heading.filter.until)
                                          : std::string("the end")) +
                    "; " + plural(report.skippedRuns, "run", "runs") +
                    " outside those days or without a time left out");
  }
  return lines;
}

std::vector<ReportSection> reportSections(const LogReport& report) {
  // Moved in one by one: a braced list would copy every section.
  using Builder = ReportSection (*)(const LogReport&);
  // This order is the order of the sections in the output. A new section needs its builder here;
  // one that may have nothing to show returns its section without a title.
  constexpr Builder BUILDERS[] = {summary,          byVerdict,         byReason,
                                  perDay,           perPort,           busiestHours,
                                  frequentCallers,  candidates,        barred,
                                  recurringWarnings, unreadable};
  std::vector<ReportSection> sections;
  sections.reserve(std::size(BUILDERS));
  for (Builder build : BUILDERS) {
    ReportSection section = build(report);
    // A section with no title has nothing to show in this log.
    if (!section.title.empty()) sections.push_back(std::move(section));
  }
  return sections;
}

// Writes the heading lines, then the sections with a blank line before each: title, lead, table
// and notes.
std::string textReport(const LogReport& report, const ReportHeading& heading,
                       HighBytes high) {
  // This name hides the function it calls, so the call needs vantry:: in front. `high` picks how
  // bytes from 0x80 up are treated; caretControls changes the controls alone.
  const auto caretText = [high](std::string_view text) {
    return high == HighBytes::Letters ? caretControls(text) : vantry::caretText(text);
  };
  std::string text;
  for (const std::string& line : reportHeadingLines(report, heading)) {
    text += caretText(line) + '\n';
  }
  for (ReportSection& section : reportSections(report)) {
    text += '\n';
    text += caretText(section.title) + '\n';
    for (const std::string& line : section.lead) text += INDENT + caretText(line) + '\n';
    for (ReportRow& row : section.rows) {
      // The cells are converted before alignedTable() measures them: a control character becomes a
      // caret and a letter, two columns instead of one, and converting later would push the
      // columns out of line. The loop changes this function's own sections, not the report.
      for (std::string& cell : row) cell = caretText(cell);
    }
    if (!section.rows.empty()) text += alignedTable(section.rows, section.right);
    for (const std::string& line : section.notes) text += INDENT + caretText(line) + '\n';
  }
  return text;
}

}  // namespace vantry
