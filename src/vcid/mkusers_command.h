// vcid mkusers: writes a new Maximus user file from a users CSV, for test
// boards and the example board. It never overwrites an existing file.
#ifndef VANTRY_VCID_MKUSERS_COMMAND_H_
#define VANTRY_VCID_MKUSERS_COMMAND_H_

#include <ostream>
#include <string>
#include <vector>

namespace vantry {

// The subcommand; `args` are the words after "mkusers".
int mkusersCommand(const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err);

}  // namespace vantry

#endif  // VANTRY_VCID_MKUSERS_COMMAND_H_
