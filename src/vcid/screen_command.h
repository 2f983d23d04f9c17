// vcid screen DIR: mgetty's cnd-program, run before the modem answers with
// the arguments mgetty appends (tty 'number' 'name' ring-type 'called'). It
// screens the number the way vcid explain does (phone list, user file, final
// rules) with DIR/<tty>.cfg, and exits 1, so that mgetty never answers, when
// the call would be hung up on; otherwise 0, also for no number and for any
// fault of its own, which goes to the system log. It creates no file: a
// refusal is appended to the activity log only when that log exists.
#ifndef VANTRY_VCID_SCREEN_COMMAND_H_
#define VANTRY_VCID_SCREEN_COMMAND_H_

#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/process.h"

namespace vantry {

// The exit codes mgetty reads.
inline constexpr int SCREEN_ANSWER = 0;
inline constexpr int SCREEN_REFUSE = 1;

// The subcommand; `args` are the words after "screen".
int screenCommand(const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err, Platform& platform, ProcessServices& process);

}  // namespace vantry

#endif  // VANTRY_VCID_SCREEN_COMMAND_H_
