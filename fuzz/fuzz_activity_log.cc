// The activity log read back by vcid report: any bytes as the log, folded
// into the report and rendered as text, CSV rows and the HTML page. The
// counts must add up, and no control character of the input may reach the
// terminal text or the CSV.
//
// Input: the log's bytes.
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "platform/platform.h"
#include "report/log_report.h"
#include "report/report_text.h"
#include "text/caret_text.h"

namespace {

bool onlyPrintableLines(const std::string& text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 32 && c != '\n') || byte == 127 || (byte >= 128 && byte <= 159)) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace vantry;
  const std::string log(reinterpret_cast<const char*>(data), size);
  const std::tm today = localTime(fuzz::fixedNow());

  for (int filtered = 0; filtered < 2; ++filtered) {
    ReportFilter filter;
    if (filtered) {
      filter.since = LogDate{2026, 1, 1};
      filter.until = LogDate{2026, 4, 2};
    }
    std::istringstream in(log);
    LogReport report;
    std::uint64_t handed = 0;
    VANTRY_FUZZ_CHECK(readActivityLog(in, today, filter, report,
                                      [&](const CallRun& run) {
                                        ++handed;
                                        const std::string row = csvRow(run);
                                        VANTRY_FUZZ_CHECK(onlyPrintableLines(row));
                                        VANTRY_FUZZ_CHECK(row.find('\n') == row.size() - 1);
                                      }));
    VANTRY_FUZZ_CHECK(handed == report.runs);
    VANTRY_FUZZ_CHECK(report.calls + report.verifications + report.blankRuns ==
                      report.runs);
    const auto sum = [](const auto& counts) {
      return std::accumulate(counts.begin(), counts.end(), std::uint64_t{0});
    };
    VANTRY_FUZZ_CHECK(sum(report.byVerdict) == report.calls);
    VANTRY_FUZZ_CHECK(sum(report.byReason) == report.calls);
    VANTRY_FUZZ_CHECK(sum(report.byVerifyOutcome) == report.verifications);
    VANTRY_FUZZ_CHECK(report.numbers.size() <= NUMBER_TABLE_MAX);
    VANTRY_FUZZ_CHECK(report.days.size() <= DAY_TABLE_MAX);
    VANTRY_FUZZ_CHECK(report.unreadableShown.size() <= UNREADABLE_SHOWN_MAX);

    ReportHeading heading;
    heading.logName = "vantry.log";
    heading.today = LogDate{2026, 4, 2};
    heading.filter = filter;
    if (filtered) {
      // The pages are rendered from the whole log only: the days taken
      // change what the sections hold, not how they are drawn, and the
      // heading is the one part that shows the filter.
      for (const std::string& line : reportHeadingLines(report, heading)) {
        VANTRY_FUZZ_CHECK(onlyPrintableLines(caretText(line)));
      }
      continue;
    }
    VANTRY_FUZZ_CHECK(onlyPrintableLines(textReport(report, heading)));
    const std::string html = htmlReport(report, heading);
    VANTRY_FUZZ_CHECK(html.find("<script") == std::string::npos);
    VANTRY_FUZZ_CHECK(html.rfind("</html>\n") == html.size() - 8);
  }
  return 0;
}
