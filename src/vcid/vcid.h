// vcid, the sysop's companion to vantryp: rings test calls into the mailer
// log, explains what a call from a number would get, lists the user file,
// reports the configuration and builds user files. Every answer comes from
// the program's own library code.
#ifndef VANTRY_VCID_VCID_H_
#define VANTRY_VCID_VCID_H_

#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/process.h"

namespace vantry {

// Runs `vcid` with `args` (the words after the program name). Returns the
// exit code: 0 done, 1 a file or its data was wrong, 2 a usage error.
int runVcid(const std::vector<std::string>& args, std::ostream& out,
            std::ostream& err, Platform& platform);
// The same with the process's services given (the system's in the one above).
int runVcid(const std::vector<std::string>& args, std::ostream& out,
            std::ostream& err, Platform& platform, ProcessServices& process);

}  // namespace vantry

#endif  // VANTRY_VCID_VCID_H_
