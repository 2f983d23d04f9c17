// The HTML page of vcid report in a real headless browser: Debian's
// chromium-headless-shell (or chromium) renders it to a screenshot that is
// not blank, and a copy of the page with a measuring script appended shows
// that the chart's bars, as laid out, add up to the calls of the log. Where
// no such browser is installed the test says so and skips; CI installs one.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/child_process.h"
#include "support/fake_platform.h"
#include "support/run_harness.h"
#include "support/temp_dir.h"
#include "support/test_board.h"
#include "vcid/vcid.h"

namespace vantry::testing {
namespace {

constexpr char kWindow[] = "--window-size=1000,1400";

struct Browser {
  std::string path;
  std::vector<std::string> flags;
};

// The first headless Chromium found, or an empty path.
Browser findBrowser() {
  const std::vector<std::string> common = {"--no-sandbox", "--disable-gpu",
                                           "--hide-scrollbars", kWindow};
  if (std::filesystem::exists("/usr/bin/chromium-headless-shell")) {
    return {"/usr/bin/chromium-headless-shell", common};
  }
  if (std::filesystem::exists("/usr/bin/chromium")) {
    std::vector<std::string> flags = common;
    flags.insert(flags.begin(), "--headless");
    return {"/usr/bin/chromium", flags};
  }
  return {};
}

ProcessResult browse(const Browser& browser, const std::vector<std::string>& extra,
                     const std::string& directory) {
  std::vector<std::string> args = browser.flags;
  args.insert(args.end(), extra.begin(), extra.end());
  return runProcess(browser.path, args, directory);
}

// Appended to a copy of the page: the rendered height of every bar,
// divided by the chart's pixels per call, summed, and written into the
// page for --dump-dom to show.
constexpr char kMeasure[] = R"(<script>
const svg = document.getElementById('calls-per-day');
const scale = parseFloat(svg.dataset.scale);
let measured = 0, declared = 0, bars = 0;
for (const bar of svg.querySelectorAll('rect.bar')) {
  const box = bar.getBoundingClientRect();
  measured += box.height / scale;
  declared += parseInt(bar.dataset.calls, 10);
  ++bars;
}
const out = document.createElement('pre');
out.id = 'measured';
out.textContent = Math.round(measured) + ' ' + declared + ' ' + bars + ' ' +
                  svg.getBoundingClientRect().width;
document.body.appendChild(out);
</script>)";

TEST(ReportPage, RendersInAHeadlessBrowser) {
  const Browser browser = findBrowser();
  if (browser.path.empty()) {
    GTEST_SKIP() << "no headless Chromium installed (Debian package "
                    "chromium-headless-shell): the page is not checked in a browser";
  }
  ScopedTimeZone tz("UTC0");
  TestBoard board;
  FakePlatform platform(localCalendarTime(2026, 6, 1, 9, 0, 0));
  board.dir().write("Vantry.CFG", board.configText());
  const std::string config = board.configPath();

  // Three days of calls from John Smith, a stranger, a twit and a private
  // caller, one every 37 minutes.
  const std::vector<std::vector<std::string>> rings = {
      {"4165551234"}, {"416-555-0001"}, {"555-6666"}, {"--private"}};
  int calls = 0;
  for (int i = 0; i < 120; ++i) {
    platform.advance(37 * 60);
    std::vector<std::string> ring = {"ring"};
    ring.insert(ring.end(), rings[static_cast<std::size_t>(i) % rings.size()].begin(),
                rings[static_cast<std::size_t>(i) % rings.size()].end());
    ring.insert(ring.end(), {"-C", config});
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(runVcid(ring, out, err, platform), 0) << err.str();
    const RunResult run = runProgram({"-C" + config}, platform);
    ASSERT_GE(run.code, 1);
    ++calls;
  }
  const std::string page = board.path("report.html");
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(runVcid({"report", "-C", config, "--html", page}, out, err, platform), 0)
      << err.str();

  // A screenshot of the page, and one of an empty page of the same size.
  board.dir().write("blank.html", "<!DOCTYPE html><html><body></body></html>\n");
  const ProcessResult shot = browse(
      browser, {"--screenshot=" + board.path("page.png"), "file://" + page},
      board.dir().path());
  const ProcessResult blankShot = browse(
      browser, {"--screenshot=" + board.path("blank.png"),
                "file://" + board.path("blank.html")},
      board.dir().path());
  ASSERT_EQ(shot.code, 0) << shot.err;
  ASSERT_EQ(blankShot.code, 0) << blankShot.err;
  const std::string png = board.dir().read("page.png");
  const std::string blank = board.dir().read("blank.png");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_NE(png, blank);
  // Text, tables and coloured bars compress far worse than white.
  EXPECT_GT(png.size(), 4 * blank.size())
      << png.size() << " bytes against a blank page's " << blank.size();

  // The bars as the browser laid them out.
  std::string copy = board.dir().read("report.html");
  const std::size_t end = copy.rfind("</body>");
  ASSERT_NE(end, std::string::npos);
  copy.insert(end, kMeasure);
  board.dir().write("measure.html", copy);
  const ProcessResult dom =
      browse(browser, {"--dump-dom", "file://" + board.path("measure.html")},
             board.dir().path());
  ASSERT_EQ(dom.code, 0) << dom.err;
  const std::string marker = "<pre id=\"measured\">";
  const std::size_t at = dom.out.find(marker);
  ASSERT_NE(at, std::string::npos) << dom.out.substr(0, 2000);
  std::istringstream measured(dom.out.substr(at + marker.size()));
  long long heightsInCalls = -1;
  long long declared = -1;
  long long bars = -1;
  double width = 0;
  measured >> heightsInCalls >> declared >> bars >> width;
  EXPECT_EQ(heightsInCalls, calls);
  EXPECT_EQ(declared, calls);
  EXPECT_GE(bars, 3 * 3);  // three days, at least three Verdicts each
  EXPECT_GT(width, 0);
}

}  // namespace
}  // namespace vantry::testing
