// The report as a sysop reads it: aligned text for the terminal, one row
// per run as comma-separated values, and one self-contained HTML page with
// a chart of calls per day. Every text taken from the log is made harmless
// for where it goes: caret notation on the terminal, quoting in CSV, HTML
// escapes in the page.
#ifndef VANTRY_REPORT_REPORT_TEXT_H_
#define VANTRY_REPORT_REPORT_TEXT_H_

#include <cstddef>
#include <string>

#include "report/log_report.h"

namespace vantry {

// How many rows the longer tables show.
inline constexpr std::size_t TOP_CALLERS_SHOWN = 10;
inline constexpr std::size_t CANDIDATES_SHOWN = 20;
inline constexpr std::size_t BARRED_SHOWN = 20;
inline constexpr std::size_t BUSY_HOURS_SHOWN = 5;
// The title of the section the page draws the 24 hours beside.
inline constexpr char BUSIEST_HOURS_TITLE[] = "Busiest hours";
// A number that called this often is a candidate for the phone list.
inline constexpr std::uint64_t CANDIDATE_CALLS_MIN = 2;

// How the terminal text and the CSV show the log's bytes from 128 up: in
// caret notation, since 128 to 159 could work as control codes on a
// console that takes bytes as they are; or as the code page 437 letters
// they are, for a console that converts them to UTF-8 (René, not RenM-^B).
enum class HighBytes { Caret, Letters };

struct ReportHeading {
  std::string logName;  // as given or configured
  LogDate today;        // the day the years are reckoned from
  ReportFilter filter;
};

using ReportRow = std::vector<std::string>;

// One part of the report, as both the text and the page show it. Cells
// hold the log's text as it is; each renderer makes it safe.
struct ReportSection {
  std::string title;
  std::vector<std::string> lead;  // lines before the table
  bool headed = true;             // rows[0] holds the column headings
  std::vector<ReportRow> rows;
  std::vector<bool> right;        // columns that stand right-aligned
  std::vector<std::string> notes;  // lines after the table
};

// The lines above the sections: the log, its days, the dates taken.
std::vector<std::string> reportHeadingLines(const LogReport& report,
                                            const ReportHeading& heading);
// The sections, in order: summary, Verdicts, reasons, days, hours,
// callers, candidates, barred and private callers, warnings, unreadable
// lines.
std::vector<ReportSection> reportSections(const LogReport& report);

// "1" to "5" for a Verdict; "?" for a call without an outcome line.
std::string verdictHeading(int verdict);

// The text report.
std::string textReport(const LogReport& report, const ReportHeading& heading,
                       HighBytes high = HighBytes::Caret);

// The HTML page in UTF-8, the log's code page 437 letters converted: the
// heading lines, a chart of calls per day stacked by Verdict (inline SVG),
// then the sections as tables, the busiest hours beside a chart of all 24.
// It loads nothing from anywhere and runs no script.
std::string htmlReport(const LogReport& report, const ReportHeading& heading);

// The numbers that called at least CANDIDATE_CALLS_MIN times and were seen
// only as not in the phone list and without an account, most calls first.
std::vector<std::pair<std::string, const NumberStats*>> phoneListCandidates(
    const LogReport& report);

// The twits that called, most calls first.
std::vector<std::pair<std::string, const NumberStats*>> barredCallers(
    const LogReport& report);

// The heading line of the CSV, and the row of one run. Cells that begin
// with "=", "+", "-" or "@" get a leading "'" so that no spreadsheet takes
// them for a formula; control characters are in caret notation, and the
// bytes from 128 up as `high` says.
std::string csvHeading();
std::string csvRow(const CallRun& run, HighBytes high = HighBytes::Caret);

}  // namespace vantry

#endif  // VANTRY_REPORT_REPORT_TEXT_H_
