// vcid report: who called the board and what happened to them, read from
// the program's own activity log: a text summary, one CSV row per run, or
// an HTML page with a chart of calls per day.
#ifndef VANTRY_VCID_REPORT_COMMAND_H_
#define VANTRY_VCID_REPORT_COMMAND_H_

#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vantry {

// The subcommand; `args` are the words after "report".
int reportCommand(const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err, Platform& platform);

}  // namespace vantry

#endif  // VANTRY_VCID_REPORT_COMMAND_H_
