/*
 * Takes the words of a vcid command line and hands them to the command named by the first one.
 * Commands sit in two tables, one for those that need only the platform and one for those that
 * also need the process services; the second kind is looked up first. The chosen function gets the
 * remaining words and its return value becomes the exit code. Version and help are answered here,
 * with help for a single command passed on to that command.
 */
#include "vcid/vcid.h"

#include <string_view>

#include "vcid/answer_command.h"
#include "vcid/command_line.h"
#include "vcid/config_command.h"
#include "vcid/explain_command.h"
#include "vcid/mkusers_command.h"
#include "vcid/report_command.h"
#include "vcid/ring_command.h"
#include "vcid/screen_command.h"
#include "vcid/users_command.h"

namespace vantry {
namespace {

constexpr char VCID_VERSION[] = "vcid (Vantry-CID/2) 1.01\n";

// Written by hand and not built from the tables below, so a command added there needs its line
// here too.
constexpr char VCID_HELP[] =
    "Usage: vcid COMMAND [ARGUMENTS] [-C FILE]\n"
    "\n"
    "The sysop's companion to vantryp (Vantry-CID/2 Ver. 1.01).\n"
    "\n"
    "Commands:\n"
    "  ring NUMBER      append a fresh Caller ID block to the mailer log\n"
    "  explain NUMBER   what vantryp would do with a fresh call, and why\n"
    "  users [FILE]     list the user file (never a password)\n"
    "  config           show the settings, where they came from, and the files\n"
    "  mkusers CSV OUT  write a new user file from a users CSV\n"
    "  report [LOG]     who called, and what happened to them, from the log\n"
    "  answer DIR       mgetty's login program: a call from ring to BBS\n"
    "  screen DIR ...   mgetty's cnd-program: refuse a call before answering\n"
    "  help [COMMAND]   show this text, or a command's own\n"
    "  --version        show the version\n"
    "\n"
    "Every command takes -C FILE, the configuration file (default\n"
    "Vantry.CFG), and --help. Exit codes: 0 done, 1 a file or its data was\n"
    "wrong, 2 the command line was wrong.\n";

using CommandFunction = int (*)(const std::vector<std::string>&, std::ostream&,
                                std::ostream&, Platform&);

// mkusersCommand takes no Platform. This wrapper drops it, which gives the function the signature
// that COMMANDS requires.
int mkusers(const std::vector<std::string>& args, std::ostream& out,
            std::ostream& err, Platform&) {
  return mkusersCommand(args, out, err);
}

// Drops the unused Platform for configCommand in the same way.
int config(const std::vector<std::string>& args, std::ostream& out,
           std::ostream& err, Platform&) {
  return configCommand(args, out, err);
}

struct Command {
  std::string_view name;
  CommandFunction run;
};

constexpr Command COMMANDS[] = {
    {"ring", ringCommand},
    {"explain", explainCommand},
    {"users", usersCommand},
    {"config", config},
    {"mkusers", mkusers},
    {"report", reportCommand},
};

// The commands mgetty runs: they also need the process's own services.
using ProcessCommandFunction = int (*)(const std::vector<std::string>&, std::ostream&,
                                       std::ostream&, Platform&, ProcessServices&);

// A type of its own, because `run` takes a fifth argument and so does not fit in a Command.
struct ProcessCommand {
  std::string_view name;
  ProcessCommandFunction run;
};

// A name must not stand in both tables: this one is searched first and would hide the entry in
// COMMANDS.
constexpr ProcessCommand PROCESS_COMMANDS[] = {
    {"answer", answerCommand},
    {"screen", screenCommand},
};

// Names must match in full and in case. The pointer leads into the constant table, so the caller
// owns nothing; null means the name is not a process command, and findCommand is tried next.
const ProcessCommand* findProcessCommand(std::string_view name) {
  for (const ProcessCommand& command : PROCESS_COMMANDS) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

const Command* findCommand(std::string_view name) {
  for (const Command& command : COMMANDS) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace

int runVcid(const std::vector<std::string>& args, std::ostream& out,
            std::ostream& err, Platform& platform) {
  return runVcid(args, out, err, platform, systemProcessServices());
}

int runVcid(const std::vector<std::string>& args, std::ostream& out,
            std::ostream& err, Platform& platform, ProcessServices& process) {
  // With no words at all the help goes to `err` with the usage code, unlike a request for help,
  // which prints to `out` and succeeds. Returning here also guards the args[0] below.
  if (args.empty()) {
    err << VCID_HELP;
    return VCID_USAGE;
  }
  const std::string& name = args[0];
  if (name == "--version" || name == "-V") {
    out << VCID_VERSION;
    return VCID_OK;
  }
  if (name == "--help" || name == "-h" || name == "-?" || name == "help") {
    // Only the word "help" looks at a second word; "--help ring" prints the general text.
    if (name == "help" && args.size() > 1) {
      if (const ProcessCommand* command = findProcessCommand(args[1])) {
        // "vcid help answer" runs the same code as "vcid answer --help", so each command keeps its
        // help text in one place.
        return command->run({"--help"}, out, err, platform, process);
      }
      const Command* command = findCommand(args[1]);
      if (command == nullptr) {
        err << "vcid: unknown command \"" << args[1] << "\"\n";
        return VCID_USAGE;
      }
      return command->run({"--help"}, out, err, platform);
    }
    out << VCID_HELP;
    return VCID_OK;
  }
  if (const ProcessCommand* command = findProcessCommand(name)) {
    // The command's own name is cut off: "ring 555" passes on just "555". The name has to be the
    // first word, so with "-C FILE" in front "-C" itself is looked up and refused as unknown.
    return command->run(std::vector<std::string>(args.begin() + 1, args.end()),
                        out, err, platform, process);
  }
  const Command* command = findCommand(name);
  if (command == nullptr) {
    err << "vcid: unknown command \"" << name << "\" (try vcid --help)\n";
    return VCID_USAGE;
  }
  return command->run(std::vector<std::string>(args.begin() + 1, args.end()),
                      out, err, platform);
}

}  // namespace vantry
