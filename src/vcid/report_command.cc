/*
 * Turns an activity log into a report of its calls, as a text summary or CSV rows, with an HTML
 * page on request. reportCommand checks the options and dates first, then settles which log to
 * read, and only then opens it. One pass of readActivityLog applies the date filter and fills the
 * LogReport that the summary and the page are made from, while CSV rows are printed as the runs
 * are read. A failure ends the command at once with a line on the error stream, so later outputs
 * are not produced.
 */
#include "vcid/report_command.h"

#include <filesystem>
#include <sstream>

#include "platform/files.h"
#include "report/log_report.h"
#include "report/report_text.h"
#include "text/caret_text.h"
#include "vcid/command_line.h"

namespace vantry {
namespace {

constexpr char REPORT_HELP[] =
    "Usage: vcid report [LOG] [--since DATE] [--until DATE] [--csv]\n"
    "                   [--html FILE] [-C FILE]\n"
    "\n"
    "Reads the activity log (by default the configured VANTRYCIDLOG) and\n"
    "reports who called and what happened to them: calls by Verdict and by\n"
    "reason, calls per day, the busiest hours, the most frequent callers\n"
    "with their account, numbers that called several times and are neither\n"
    "in the phone list nor in the user file, barred and private callers,\n"
    "the warnings that recur, and the lines that could not be read.\n"
    "Verification runs are counted apart. The log holds no years: they are\n"
    "reckoned back from today, the last line taken to be from within the\n"
    "past year. What a run logged depends on its LOGLEVEL: numbers need 3,\n"
    "callers not in the phone list 5. Passwords are never shown.\n"
    "\n"
    "  --since DATE  only runs on or after DATE (YYYY-MM-DD)\n"
    "  --until DATE  only runs on or before DATE (YYYY-MM-DD)\n"
    "  --csv         one comma-separated row per run instead of the summary\n"
    "  --html FILE   also write the report as one self-contained HTML page\n"
    "                with a chart of calls per day stacked by Verdict\n"
    "  -C FILE       configuration file (default Vantry.CFG); with LOG given\n"
    "                and no -C, a missing Vantry.CFG is no error\n";

// The flag says whether the option takes a value; --csv stands alone.
constexpr OptionSpec REPORT_OPTIONS[] = {
    {"--since", true},
    {"--until", true},
    {"--csv", false},
    {"--html", true},
};

// Reads a date option into `filter`; "" or a reason.
std::string dateOption(const CommandLine& line, const char* name,
                       std::optional<LogDate>& date) {
  // An option that was not given leaves `date` without a value, which is how the filter knows
  // there is no bound on that side.
  if (!line.has(name)) return {};
  LogDate parsed;
  if (!parseDate(line.value(name), parsed)) {
    return std::string(name) + " needs a date as YYYY-MM-DD, not \"" +
           caretText(line.value(name)) + "\"";
  }
  // Set only once the text has parsed, so a bad date never leaves a half-filled bound in the
  // filter.
  date = parsed;
  return {};
}

}  // namespace

// Returns VCID_USAGE for bad options or dates and VCID_FAILED for a configuration, log or page
// that cannot be used.
int reportCommand(const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err, Platform& platform) {
  CommandLine line;
  std::string error;
  if (!parseCommandLine(args, REPORT_OPTIONS, line, error)) {
    err << "vcid report: " << caretText(error) << '\n';
    return VCID_USAGE;
  }
  if (line.help) {
    out << REPORT_HELP;
    return VCID_OK;
  }
  if (line.positional.size() > 1) {
    err << "vcid report: expects at most one LOG (see vcid report --help)\n";
    return VCID_USAGE;
  }
  ReportHeading heading;
  error = dateOption(line, "--since", heading.filter.since);
  // Runs only when --since was fine, so the first fault is the one reported. The order check after
  // it needs both dates; the same day for both is allowed and selects that single day.
  if (error.empty()) error = dateOption(line, "--until", heading.filter.until);
  if (error.empty() && heading.filter.since && heading.filter.until &&
      *heading.filter.until < *heading.filter.since) {
    error = "--until lies before --since";
  }
  if (!error.empty()) {
    err << "vcid report: " << error << '\n';
    return VCID_USAGE;
  }

  Settings settings;
  std::ostringstream warnings;
  const bool logGiven = !line.positional.empty();
  // The configuration is always tried, but its failure counts only when the user named the file
  // with -C or when it is needed to find the log. `vcid report my.log` without a configuration
  // file goes on with the settings as they stand.
  if (!loadConfiguration(line.configFile, settings, warnings, error) &&
      (line.configGiven || !logGiven)) {
    err << "vcid report: " << caretText(error) << '\n';
    return VCID_FAILED;
  }
  heading.logName = logGiven ? line.positional[0] : settings.logFile();
  if (heading.logName.empty()) {
    err << "vcid report: \"" << caretText(line.configFile)
        << "\" names no VANTRYCIDLOG\n";
    return VCID_FAILED;
  }
  // Only a regular file is opened: a pipe or device would block the
  // report, and the log is read twice.
  std::error_code ignored;
  // The overload with an error code does not throw: a path that cannot be examined gives false and
  // ends in the same message as a missing file.
  if (!std::filesystem::exists(heading.logName, ignored)) {
    err << "vcid report: cannot read activity log \""
        << caretText(heading.logName) << "\"\n";
    return VCID_FAILED;
  }
  if (!platform.isRegularFile(heading.logName)) {
    err << "vcid report: activity log \"" << caretText(heading.logName)
        << "\" is not a regular file\n";
    return VCID_FAILED;
  }
  InputFile in(heading.logName);
  if (!in.isOpen()) {
    err << "vcid report: cannot read activity log \""
        << caretText(heading.logName) << "\"\n";
    return VCID_FAILED;
  }

  const std::tm today = localTime(platform.now());
  // std::tm counts years from 1900 and months from 0, so 126, 6, 1 becomes 2026-07-01.
  heading.today = LogDate{today.tm_year + 1900, today.tm_mon + 1, today.tm_mday};
  const bool csv = line.has("--csv");
  // A console that shows UTF-8 gets the names' letters (the console
  // converts them); one that takes bytes as they are gets caret notation.
  const HighBytes high = platform.consoleTakesUtf8() ? HighBytes::Letters : HighBytes::Caret;
  // Printed before the log is read, so a log with no matching runs still gives a CSV with its
  // heading.
  if (csv) out << csvHeading();
  LogReport report;
  std::function<void(const CallRun&)> each;
  // Left empty for the summary. For CSV each run is printed as it is read, so rows may already be
  // out when a read error is found below; the exit code then tells that the list is incomplete.
  if (csv) each = [&out, high](const CallRun& run) { out << csvRow(run, high); };
  if (!readActivityLog(in, today, heading.filter, report, each) || in.bad()) {
    err << "vcid report: cannot read activity log \""
        << caretText(heading.logName) << "\"\n";
    return VCID_FAILED;
  }
  // Works with the summary and with --csv alike. It comes before the summary, so a page that
  // cannot be written means no summary is printed, whereas CSV rows are out by now.
  if (line.has("--html")) {
    // Written whole beside its name and renamed over it: a link there is
    // replaced, never written through, and a FIFO is refused at once.
    const std::string page = line.value("--html");
    ReplacementFile html;
    // A failed open only skips the writing; commit() is asked in either case, so one branch
    // reports the reason for both steps.
    if (html.open(page, SHARED_FILE_MODE)) html.write(htmlReport(report, heading));
    if (!html.commit()) {
      err << "vcid report: cannot write HTML page \"" << caretText(page)
          << "\": " << html.reason() << "\n";
      return VCID_FAILED;
    }
  }
  if (!csv) out << textReport(report, heading, high);
  return VCID_OK;
}

}  // namespace vantry
