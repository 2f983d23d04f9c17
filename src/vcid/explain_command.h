// vcid explain: a dry run of a fresh call from one number, through the
// program's own phases (phone list, user file and login policy, final rules,
// the output rules), with every file only read: no batch file, no data
// file, no log line. Shows the number's forms, the phone-list entry it hits,
// the matching user records, the messages each check logs, and the Verdict
// with its mode text. Never a password.
#ifndef VANTRY_VCID_EXPLAIN_COMMAND_H_
#define VANTRY_VCID_EXPLAIN_COMMAND_H_

#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vantry {

// The subcommand; `args` are the words after "explain".
int explainCommand(const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err, Platform& platform);

}  // namespace vantry

#endif  // VANTRY_VCID_EXPLAIN_COMMAND_H_
