#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "report/report_text.h"
#include "text/caret_text.h"

namespace vantry {
namespace {

// The chart's geometry, in pixels.
constexpr int CHART_LEFT = 56;    // room for the axis labels
constexpr int CHART_TOP = 16;
constexpr int PLOT_HEIGHT = 240;
constexpr int CHART_BOTTOM = 64;  // day labels and the legend
constexpr int CHART_RIGHT = 16;
constexpr int CHART_WIDTH_MIN = 820;  // the legend's width
constexpr int PLOT_WIDTH_TARGET = 960;
constexpr int SLOT_MIN = 2;
constexpr int SLOT_MAX = 40;
constexpr int LABEL_SPACING = 48;  // at least this far between day labels

constexpr std::size_t PAGE_RESERVE = 16384;  // bytes

// Segment colours by Verdict; [0] the calls without an outcome line.
constexpr std::array<std::string_view, VERDICT_MAX + 1> VERDICT_COLOURS = {
    "#9e9e9e", "#2e7d32", "#9ccc65", "#42a5f5", "#ffb300", "#c62828"};

constexpr char STYLE[] =
    "body{font-family:sans-serif;margin:2em;color:#222;background:#fff}"
    "h1{font-size:1.5em}h2{font-size:1.15em;margin-top:1.6em}"
    "table{border-collapse:collapse;margin:.4em 0}"
    "th,td{border:1px solid #ccc;padding:.2em .6em;text-align:left}"
    "th{background:#f0f0f0}td.n,th.n{text-align:right}"
    "p.note{color:#555;margin:.3em 0}svg text{font-size:11px;fill:#333}";

// Appends `text` with its controls in caret notation and HTML's special
// characters as entities.
void appendEscaped(std::string& out, std::string_view text) {
  for (char c : caretText(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
}

std::string escaped(std::string_view text) {
  std::string out;
  appendEscaped(out, text);
  return out;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

std::string shortDay(const LogDate& day) {
  return dateText(day).substr(5);  // "12-29"
}

std::string chart(const LogReport& report) {
  const std::size_t days = report.days.size();
  std::uint64_t most = 0;
  std::uint64_t total = 0;
  for (const auto& [day, counts] : report.days) {
    most = std::max(most, counts.totalCalls());
    total += counts.totalCalls();
  }
  if (days == 0 || most == 0) {
    return "<p class=\"note\">No call with a time in the log: no chart.</p>\n";
  }
  const int slot = std::clamp(PLOT_WIDTH_TARGET / static_cast<int>(std::min<std::size_t>(days, PLOT_WIDTH_TARGET)),
                              SLOT_MIN, SLOT_MAX);
  const int barWidth = std::max(1, slot * 3 / 4);
  const int plotWidth = slot * static_cast<int>(days);
  const int width = std::max(CHART_LEFT + plotWidth + CHART_RIGHT, CHART_WIDTH_MIN);
  const int height = CHART_TOP + PLOT_HEIGHT + CHART_BOTTOM;
  const double scale = static_cast<double>(PLOT_HEIGHT) / static_cast<double>(most);
  const int baseline = CHART_TOP + PLOT_HEIGHT;

  std::string svg = "<svg id=\"calls-per-day\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(width) + "\" height=\"" + std::to_string(height) +
                    "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                    std::to_string(height) + "\" role=\"img\" data-calls=\"" +
                    std::to_string(total) + "\" data-scale=\"" + number(scale) +
                    "\">\n<title>Calls per day, stacked by Verdict</title>\n";
  // Axis with the largest day's count and half of it.
  for (std::uint64_t mark : {std::uint64_t{0}, most / 2, most}) {
    const std::string y = number(baseline - static_cast<double>(mark) * scale);
    svg += "<line x1=\"" + std::to_string(CHART_LEFT - 4) + "\" x2=\"" +
           std::to_string(CHART_LEFT + plotWidth) + "\" y1=\"" + y + "\" y2=\"" + y +
           "\" stroke=\"#ddd\"/><text x=\"" + std::to_string(CHART_LEFT - 8) +
           "\" y=\"" + y + "\" text-anchor=\"end\" dominant-baseline=\"middle\">" +
           std::to_string(mark) + "</text>\n";
  }
  const int labelEvery = std::max(1, (LABEL_SPACING + slot - 1) / slot);
  int index = 0;
  for (const auto& [day, counts] : report.days) {
    const int x = CHART_LEFT + index * slot + (slot - barWidth) / 2;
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
  // The legend.
  int x = CHART_LEFT;
  const int legendY = baseline + 32;
  for (int v = 1; v <= VERDICT_MAX + 1; ++v) {
    const int verdict = v % (VERDICT_MAX + 1);
    const std::string name(verdict == 0 ? "no outcome line" : verdictName(verdict));
    svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(legendY) +
           "\" width=\"10\" height=\"10\" fill=\"" +
           std::string(VERDICT_COLOURS[static_cast<std::size_t>(verdict)]) +
           "\"/><text x=\"" + std::to_string(x + 14) + "\" y=\"" +
           std::to_string(legendY + 9) + "\">" + verdictHeading(verdict) + " " +
           name + "</text>\n";
    x += 30 + static_cast<int>(name.size()) * 7;
  }
  svg += "</svg>\n";
  if (report.daysFolded) {
    svg += "<p class=\"note\">Earlier days are left out of the chart; the table "
           "sums them.</p>\n";
  }
  return svg;
}

void appendTable(std::string& html, const ReportSection& section) {
  html += "<table>\n";
  for (std::size_t r = 0; r < section.rows.size(); ++r) {
    const bool heading = section.headed && r == 0;
    const char* cell = heading ? "th" : "td";
    html += "<tr>";
    for (std::size_t c = 0; c < section.rows[r].size(); ++c) {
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
      "<title>Vantry-CID/2: who called the board</title>\n<style>" +
      std::string(STYLE) + "</style>\n</head>\n<body>\n"
      "<h1>Vantry-CID/2: who called the board</h1>\n";
  html.reserve(PAGE_RESERVE);  // most pages fit without growing
  for (const std::string& line : reportHeadingLines(report, heading)) {
    html += "<p>" + escaped(line) + "</p>\n";
  }
  html += "<h2>Calls per day, by Verdict</h2>\n" + chart(report);
  for (const ReportSection& section : reportSections(report)) {
    html += "<h2>" + escaped(section.title) + "</h2>\n";
    for (const std::string& line : section.lead) html += "<p>" + escaped(line) + "</p>\n";
    if (!section.rows.empty()) appendTable(html, section);
    for (const std::string& line : section.notes) {
      html += "<p class=\"note\">" + escaped(line) + "</p>\n";
    }
  }
  return html + "</body>\n</html>\n";
}

}  // namespace vantry
