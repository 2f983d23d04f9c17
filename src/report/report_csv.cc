/*
 * Writes a run as one CSV line. A cell with nothing to say is left empty but keeps its comma, so
 * the columns stay in line with the heading. Numbers, accounts and labels pass through one
 * function that escapes and quotes them; the fixed words and the warning keys are appended as they
 * are and must not contain commas or quotes.
 */
#include <string>
#include <string_view>

#include "report/report_text.h"
#include "text/caret_text.h"

namespace vantry {
namespace {

// The names stand in the order in which csvRow() appends its cells; a new column has to go into
// both at the same place.
constexpr char CSV_HEADING[] =
    "line,date,time,run,verdict,verdict_name,reason,number,number_form,"
    "phone_list,account,warnings,verification,end_line\n";

std::string field(std::string_view text, HighBytes high) {
  std::string cell = high == HighBytes::Letters ? caretControls(text) : caretText(text);
  // Spreadsheets take a cell that starts with one of these for a formula; the apostrophe makes it
  // text, so +1416 is written as '+1416.
  if (!cell.empty() && (cell[0] == '=' || cell[0] == '+' || cell[0] == '-' ||
                        cell[0] == '@')) {
    cell.insert(0, 1, '\'');
  }
  if (cell.find_first_of(",\"") == std::string::npos) return cell;
  // Quotes inside the cell are doubled: Ann "X" Lee becomes "Ann ""X"" Lee".
  std::string quoted = "\"";
  for (char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string_view runText(RunKind kind) {
  switch (kind) {
    case RunKind::Call: return "call";
    case RunKind::Verification: return "verification";
    default: return "blank";
  }
}

std::string_view formText(NumberForm form) {
  switch (form) {
    case NumberForm::Literal: return "literal";
    case NumberForm::Private: return "private";
    case NumberForm::NoLiteral: return "no literal number";
    default: return "";
  }
}

std::string_view listText(ListOutcome list) {
  switch (list) {
    case ListOutcome::NotListed: return "not listed";
    case ListOutcome::Listed: return "listed";
    case ListOutcome::Twit: return "twit";
    case ListOutcome::Unreadable: return "unreadable";
    default: return "";
  }
}

std::string_view verifyText(const CallRun& run) {
  if (run.kind != RunKind::Verification) return "";
  switch (run.verify) {
    case VerifyOutcome::Validated: return "validated";
    case VerifyOutcome::NotValidated: return "not validated";
    case VerifyOutcome::InputMissing: return "input missing";
    default: return "not logged";
  }
}

std::string_view endText(const CallRun& run) {
  // Tested first, because a cut run that began without an end would otherwise read "no". The cell
  // is empty when neither framing line was logged.
  if (run.cut) return "cut off";
  if (run.ended) return "yes";
  return run.begun ? "no" : "";
}

}  // namespace

std::string csvHeading() { return CSV_HEADING; }

std::string csvRow(const CallRun& run, HighBytes high) {
  std::string warnings;
  for (std::size_t w = 0; w < WARNING_COUNT; ++w) {
    if (!run.has(static_cast<RunWarning>(w))) continue;
    // Keys are joined by spaces so that several warnings share one cell without quoting.
    if (!warnings.empty()) warnings += ' ';
    warnings += warningInfo(static_cast<RunWarning>(w)).key;
  }
  const bool call = run.kind == RunKind::Call;
  // Appended cell by cell: a row is built for every run of the log.
  std::string row = std::to_string(run.firstLine);
  row += ',';
  if (run.hasTime) row += dateText(run.date);
  row += ',';
  if (run.hasTime) {
    row += twoDigits(run.stamp.hour);
    row += ':';
    row += twoDigits(run.stamp.minute);
    row += ':';
    row += twoDigits(run.stamp.second);
  }
  row += ',';
  row += runText(run.kind);
  row += ',';
  // Verdict 0 means no outcome was logged: the number stays empty while the name column is still
  // filled.
  if (call && run.verdict > 0) row += std::to_string(run.verdict);
  row += ',';
  if (call) row += field(verdictName(run.verdict), high);
  row += ',';
  if (call) row += field(reasonLabel(run.reason), high);
  row += ',';
  row += field(run.number, high);
  row += ',';
  row += formText(run.form);
  row += ',';
  row += listText(run.list);
  row += ',';
  row += field(run.account, high);
  row += ',';
  row += warnings;
  row += ',';
  row += verifyText(run);
  row += ',';
  row += endText(run);
  row += '\n';
  return row;
}

}  // namespace vantry
