/*
 * Turns a LogReport into one HTML page: the heading lines, a stacked chart of the calls per day,
 * then the sections from reportSections(). Control starts in htmlReport, which appends to one
 * string in page order and puts the hours chart inside the section titled BUSIEST_HOURS_TITLE.
 * Both charts are SVG written as text; they share axisStep for a round scale and number() for
 * fractional coordinates. Log text enters the page through appendEscaped, which expects the log's
 * own bytes, so a string has to pass through it once and not twice.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "report/report_text.h"
#include "text/caret_text.h"
#include "text/cp437.h"

namespace vantry {
namespace {

// The chart's geometry, in pixels.
constexpr int CHART_LEFT = 56;    // room for the axis labels
constexpr int CHART_TOP = 16;
constexpr int PLOT_HEIGHT = 240;
constexpr int CHART_BOTTOM = 32;  // the day labels; the legend rows below
constexpr int CHART_RIGHT = 16;
constexpr int PLOT_WIDTH_MIN = 360;   // a day or two still make a chart
constexpr int PLOT_WIDTH_TARGET = 960;
// A slot is one day's bar with its gap. 30 days get 960 / 30 = 32 pixels each; a single day would
// get 960 and is held to 40; from 481 days on, the floor of 2 makes the plot wider than the
// target.
constexpr int SLOT_MIN = 2;
constexpr int SLOT_MAX = 40;
constexpr int LABEL_SPACING = 48;  // at least this far between day labels
constexpr int LEGEND_ROW = 18;
constexpr int LEGEND_CHAR = 7;      // the width of a legend letter, about
constexpr int AXIS_TICKS_MAX = 6;   // at most this many steps up the axis

// The chart of the 24 hours.
constexpr int HOUR_SLOT = 16;
constexpr int HOUR_PLOT_HEIGHT = 80;
constexpr int HOUR_LABEL_EVERY = 3;

constexpr std::size_t PAGE_RESERVE = 16384;  // bytes

// Segment colours by Verdict; [0] the calls without an outcome line.
constexpr std::array<std::string_view, VERDICT_MAX + 1> VERDICT_COLOURS = {
    "#9e9e9e", "#2e7d32", "#9ccc65", "#42a5f5", "#ffb300", "#c62828"};

// The class names tie to the markup below: n marks the right-aligned cells of appendTable, note
// the remarks. The max-width on svg shrinks a wide chart to the window, which keeps its
// proportions because both charts carry a viewBox.
constexpr char STYLE[] =
    "body{font-family:sans-serif;margin:2em;color:#222;background:#fff}"
    "h1{font-size:1.5em}h2{font-size:1.15em;margin-top:1.6em}"
    "table{border-collapse:collapse;margin:.4em 0}"
    "th,td{border:1px solid #ccc;padding:.2em .6em;text-align:left}"
    "th{background:#f0f0f0}td.n,th.n{text-align:right}"
    "p.note{color:#555;margin:.3em 0}svg text{font-size:11px;fill:#333}"
    "svg{max-width:100%;height:auto}"
    "@media (max-width:600px){body{margin:.6em}}";

// Appends `text` (the log's code page 437) in UTF-8, with its controls in
// caret notation and HTML's special characters as entities.
void appendEscaped(std::string& out, std::string_view text) {
  // The caret conversion runs first and the switch then takes its result one character at a time,
  // so the & of an entity written here is not escaped again.
  for (char c : caretControls(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // char may be signed: without the cast a byte such as 0x84 would count as negative, pass
        // for ASCII and leave broken UTF-8 in the page.
        if (static_cast<unsigned char>(c) < 0x80) {
          out += c;
        } else {
          out += cp437ToUtf8(std::string_view(&c, 1));
        }
    }
  }
}

// For use inside a concatenation. appendTable calls appendEscaped directly and so spares a
// temporary string per cell.
std::string escaped(std::string_view text) {
  std::string out;
  appendEscaped(out, text);
  return out;
}

// Four decimals keep thin segments visible to the arithmetic: with 10000 calls on the axis one
// call is 0.0240 pixels high, which whole pixels would turn into 0.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

std::string shortDay(const LogDate& day) {
  // Drops five characters, the year and its dash, so it relies on dateText putting a four-digit
  // year first.
  return dateText(day).substr(5);  // "12-29"
}

// A round step for an axis up to `most`: 1, 2 or 5 times a power of ten,
// the smallest that needs at most AXIS_TICKS_MAX steps.
std::uint64_t axisStep(std::uint64_t most) {
  // Tries 1, 2, 5, 10, 20, 50 and so on. For 137 calls a step of 20 needs 7 steps and is passed
  // over; 50 needs 3 and is taken. For 0 the result is 1, but the callers' rounded top would then
  // be 0 and their scale a division by zero, so both return before they get here.
  std::uint64_t power = 1;
  while (true) {
    for (std::uint64_t factor : {1, 2, 5}) {
      const std::uint64_t step = factor * power;
      // The division rounds up: 12 calls at a step of 5 need 3 steps, not 2.
      if ((most + step - 1) / step <= AXIS_TICKS_MAX) return step;
    }
    power *= 10;
  }
}

// Puts `anchor` and `text` in as given, so a text from the log would have to go through escaped()
// first. The charts pass hour digits and legend labels.
std::string svgText(int x, int y, std::string_view anchor, std::string_view text) {
  return "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
         "\" text-anchor=\"" + std::string(anchor) + "\">" + std::string(text) +
         "</text>\n";
}

std::string chart(const LogReport& report) {
  const std::size_t days = report.days.size();
  std::uint64_t most = 0;
  std::uint64_t total = 0;
  for (const auto& [day, counts] : report.days) {
    most = std::max(most, counts.totalCalls());
    total += counts.totalCalls();
  }
  // `days` divides the plot width below and `most` sets the scale, so neither may be 0 from here
  // on.
  if (days == 0 || most == 0) {
    return "<p class=\"note\">No call with a time in the log: no chart.</p>\n";
  }
  // `days` is capped before the cast, so it fits an int and the quotient is at least 1.
  const int slot = std::clamp(PLOT_WIDTH_TARGET / static_cast<int>(std::min<std::size_t>(days, PLOT_WIDTH_TARGET)),
                              SLOT_MIN, SLOT_MAX);
  // Three quarters of the slot are bar and the rest is gap: 24 of 32 pixels. A slot of 2 gives a
  // bar of 1.
  const int barWidth = std::max(1, slot * 3 / 4);
  // A few days stand in the middle of a plot of a sensible width.
  const int plotWidth = std::max(slot * static_cast<int>(days), PLOT_WIDTH_MIN);
  // For one day the slot is 40 in a plot of 360, so it starts at 56 + 320 / 2 = 216. When the
  // slots fill the plot, nothing is added.
  const int barsLeft = CHART_LEFT + (plotWidth - slot * static_cast<int>(days)) / 2;
  const int width = CHART_LEFT + plotWidth + CHART_RIGHT;
  const int baseline = CHART_TOP + PLOT_HEIGHT;

  // The legend in rows that fit the width.
  struct Key {
    int verdict;
    std::string label;
    int x;
    int row;
  };
  std::vector<Key> keys;
  int keyX = CHART_LEFT;
  int keyRow = 0;
  // The remainder turns the last value of v into 0, so the calls without an outcome line come
  // after the numbered Verdicts. The bars below use the same order.
  for (int v = 1; v <= VERDICT_MAX + 1; ++v) {
    const int verdict = v % (VERDICT_MAX + 1);
    std::string label = verdictHeading(verdict) + " " +
                        std::string(verdict == 0 ? "no outcome line" : verdictName(verdict));
    // 14 pixels hold the swatch and its gap, 16 part the key from the next one: "? no outcome
    // line" has 17 letters and takes 14 + 119 + 16 = 149.
    const int keyWidth = 14 + static_cast<int>(label.size()) * LEGEND_CHAR + 16;
    // The first test lets a key that is too wide stay at the start of its row; without it such a
    // key would leave an empty row above.
    if (keyX > CHART_LEFT && keyX + keyWidth > width) {
      keyX = CHART_LEFT;
      ++keyRow;
    }
    keys.push_back({verdict, std::move(label), keyX, keyRow});
    keyX += keyWidth;
  }
  const int height = baseline + CHART_BOTTOM + (keyRow + 1) * LEGEND_ROW;

  const std::uint64_t step = axisStep(most);
  // The busiest day rounded up to a whole step: 137 calls at a step of 50 give a top of 150 and a
  // scale of 240 / 150 = 1.6 pixels per call. As a multiple of the step, `top` is also the last
  // mark drawn.
  const std::uint64_t top = (most + step - 1) / step * step;
  const double scale = static_cast<double>(PLOT_HEIGHT) / static_cast<double>(top);

  std::string svg = "<svg id=\"calls-per-day\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(width) + "\" height=\"" + std::to_string(height) +
                    "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                    std::to_string(height) + "\" role=\"img\" data-calls=\"" +
                    std::to_string(total) + "\" data-scale=\"" + number(scale) +
                    "\">\n<title>Calls per day, stacked by Verdict</title>\n";
  // The axis in round steps up to the first above the busiest day.
  for (std::uint64_t mark = 0; mark <= top; mark += step) {
    // SVG's y grows downwards, so heights are subtracted from the baseline: mark 50 at 1.6 pixels
    // per call stands at 256 - 80 = 176.
    const std::string y = number(baseline - static_cast<double>(mark) * scale);
    svg += "<line x1=\"" + std::to_string(CHART_LEFT - 4) + "\" x2=\"" +
           std::to_string(CHART_LEFT + plotWidth) + "\" y1=\"" + y + "\" y2=\"" + y +
           "\" stroke=\"#ddd\"/><text x=\"" + std::to_string(CHART_LEFT - 8) +
           "\" y=\"" + y + "\" text-anchor=\"end\" dominant-baseline=\"middle\">" +
           std::to_string(mark) + "</text>\n";
  }
  // Rounded up to keep the spacing: with slots of 32 every second day has a label, 64 pixels
  // apart, starting with the first day.
  const int labelEvery = std::max(1, (LABEL_SPACING + slot - 1) / slot);
  int index = 0;
  for (const auto& [day, counts] : report.days) {
    const int x = barsLeft + index * slot + (slot - barWidth) / 2;
    // The top edge of the stack so far. A segment first moves it up by its own height and is then
    // drawn down from there, so the loop builds the bar from the bottom.
    double y = baseline;
    svg += "<g data-day=\"" + dateText(day) + "\">";
    for (int v = 1; v <= VERDICT_MAX + 1; ++v) {
      const int verdict = v % (VERDICT_MAX + 1);
      const std::uint64_t n = counts.calls[static_cast<std::size_t>(verdict)];
      if (n == 0) continue;
      const double h = static_cast<double>(n) * scale;
      y -= h;
      svg += "<rect class=\"bar\" data-verdict=\"" + std::to_string(verdict) +
             "\" data-calls=\"" + std::to_string(n) + "\" x=\"" + std::to_string(x) +
             "\" y=\"" + number(y) + "\" width=\"" + std::to_string(barWidth) +
             "\" height=\"" + number(h) + "\" fill=\"" +
             std::string(VERDICT_COLOURS[static_cast<std::size_t>(verdict)]) +
             "\"><title>" + dateText(day) + ": " + std::to_string(n) + " " +
             std::string(verdictName(verdict)) + "</title></rect>";
    }
    svg += "</g>\n";
    if (index % labelEvery == 0) {
      svg += "<text x=\"" + std::to_string(x + barWidth / 2) + "\" y=\"" +
             std::to_string(baseline + 14) + "\" text-anchor=\"middle\">" +
             shortDay(day) + "</text>\n";
    }
    ++index;
  }
  // Drawn last but laid out before the svg tag, since the picture's height depends on the number
  // of legend rows.
  for (const Key& key : keys) {
    const int y = baseline + CHART_BOTTOM + key.row * LEGEND_ROW;
    svg += "<rect class=\"key\" x=\"" + std::to_string(key.x) + "\" y=\"" +
           std::to_string(y) + "\" width=\"10\" height=\"10\" fill=\"" +
           std::string(VERDICT_COLOURS[static_cast<std::size_t>(key.verdict)]) + "\"/>" +
           svgText(key.x + 14, y + 9, "start", key.label);
  }
  svg += "</svg>\n";
  if (report.daysFolded) {
    svg += "<p class=\"note\">Earlier days are left out of the chart; the table "
           "sums them.</p>\n";
  }
  return svg;
}

// The calls of each of the 24 hours as a small bar chart.
std::string hoursChart(const LogReport& report) {
  std::uint64_t most = 0;
  for (std::uint64_t n : report.callsByHour) most = std::max(most, n);
  // No note here: busiestHours() already puts one in the section when no hour has calls.
  if (most == 0) return "";
  const int width = CHART_LEFT + HOURS * HOUR_SLOT + CHART_RIGHT;
  const int baseline = CHART_TOP + HOUR_PLOT_HEIGHT;
  const int height = baseline + 24;
  const std::uint64_t step = axisStep(most);
  const std::uint64_t top = (most + step - 1) / step * step;
  const double scale = static_cast<double>(HOUR_PLOT_HEIGHT) / static_cast<double>(top);
  std::string svg = "<svg id=\"calls-by-hour\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(width) + "\" height=\"" + std::to_string(height) +
                    "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                    std::to_string(height) + "\" role=\"img\">\n<title>Calls by hour of "
                    "the day</title>\n";
  // Just the floor and the top are marked; axisStep serves to make the top round. 17 calls give a
  // step of 5, a top of 20 and 4 pixels per call.
  for (std::uint64_t mark : {std::uint64_t{0}, top}) {
    const std::string y = number(baseline - static_cast<double>(mark) * scale);
    svg += "<line x1=\"" + std::to_string(CHART_LEFT - 4) + "\" x2=\"" +
           std::to_string(CHART_LEFT + HOURS * HOUR_SLOT) + "\" y1=\"" + y + "\" y2=\"" + y +
           "\" stroke=\"#ddd\"/><text x=\"" + std::to_string(CHART_LEFT - 8) + "\" y=\"" + y +
           "\" text-anchor=\"end\" dominant-baseline=\"middle\">" + std::to_string(mark) +
           "</text>\n";
  }
  for (std::size_t h = 0; h < HOURS; ++h) {
    const int x = CHART_LEFT + static_cast<int>(h) * HOUR_SLOT;
    const std::uint64_t n = report.callsByHour[h];
    const std::string hour = (h < 10 ? "0" : "") + std::to_string(h);
    if (n > 0) {
      const double barHeight = static_cast<double>(n) * scale;
      svg += "<rect class=\"hour\" data-hour=\"" + hour + "\" data-calls=\"" +
             std::to_string(n) + "\" x=\"" + std::to_string(x + 2) + "\" y=\"" +
             number(baseline - barHeight) + "\" width=\"" + std::to_string(HOUR_SLOT - 4) +
             "\" height=\"" + number(barHeight) + "\" fill=\"#42a5f5\"><title>" + hour +
             ":00: " + std::to_string(n) + (n == 1 ? " call" : " calls") + "</title></rect>";
    }
    // Outside the test of n, so an hour without calls keeps its label.
    if (h % HOUR_LABEL_EVERY == 0) {
      svg += svgText(x + HOUR_SLOT / 2, baseline + 14, "middle", hour);
    }
  }
  return svg + "</svg>\n";
}

// Escapes the cells itself, so the sections must hold plain text and no markup.
void appendTable(std::string& html, const ReportSection& section) {
  html += "<table>\n";
  for (std::size_t r = 0; r < section.rows.size(); ++r) {
    const bool heading = section.headed && r == 0;
    const char* cell = heading ? "th" : "td";
    html += "<tr>";
    for (std::size_t c = 0; c < section.rows[r].size(); ++c) {
      // `right` may be shorter than a row; columns past its end stand left.
      const bool right = c < section.right.size() && section.right[c];
      html += '<';
      html += cell;
      if (right) html += " class=\"n\"";
      html += '>';
      appendEscaped(html, section.rows[r][c]);
      html += "</";
      html += cell;
      html += '>';
    }
    html += "</tr>\n";
  }
  html += "</table>\n";
}

}  // namespace

std::string htmlReport(const LogReport& report, const ReportHeading& heading) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Vantry-CID/2: who called the board</title>\n<style>" +
      std::string(STYLE) + "</style>\n</head>\n<body>\n"
      "<h1>Vantry-CID/2: who called the board</h1>\n";
  html.reserve(PAGE_RESERVE);  // most pages fit without growing
  for (const std::string& line : reportHeadingLines(report, heading)) {
    html += "<p>" + escaped(line) + "</p>\n";
  }
  // chart() returns finished markup; escaping it would show its tags as text.
  html += "<h2>Calls per day, by Verdict</h2>\n" + chart(report);
  for (const ReportSection& section : reportSections(report)) {
    html += "<h2>" + escaped(section.title) + "</h2>\n";
    for (const std::string& line : section.lead) html += "<p>" + escaped(line) + "</p>\n";
    if (!section.rows.empty()) appendTable(html, section);
    // The chart finds its place by the title, so busiestHours() has to use the same constant. It
    // goes between the table and the notes.
    if (section.title == BUSIEST_HOURS_TITLE) html += hoursChart(report);
    for (const std::string& line : section.notes) {
      html += "<p class=\"note\">" + escaped(line) + "</p>\n";
    }
  }
  return html + "</body>\n</html>\n";
}

}  // namespace vantry
