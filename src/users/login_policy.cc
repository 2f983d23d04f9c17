/*
 * Scans the user file for accounts with the caller's number and settles how far the automatic
 * login may go. The number of matches picks the path: none raises UnknownCaller, several raise
 * AutoLoginNoPassword, and exactly one goes through the key toggle and then the configured level
 * and age checks. The scan has to finish first, because those checks read the account the user
 * file selected during it. Results leave through the shared call: its verdict, notes, log and the
 * AUTOPASSWORD setting.
 */
#include "users/login_policy.h"

#include <string>

#include "platform/platform.h"
#include "capture/caller_id.h"
#include "users/user_file.h"
#include "text/caret_text.h"

namespace vantry {
namespace {

// Reverses AUTOPASSWORD for a user who holds every toggle key, and says
// which keys were compared.
void applyKeyToggle(Call& call) {
  Settings& settings = call.settings;
  ActivityLog& log = call.log;
  const EchoMode debugEcho = call.debugEcho;
  UserFile& userFile = call.userFile;
  const std::string& toggle = settings.apwKeyToggle();
  // holdsKeys rebuilds the key letters from the selected account, so it has to run before
  // keyLetters is read. An empty toggle counts as held: with no toggle keys set, a single match
  // still reverses AUTOPASSWORD.
  const bool held = userFile.holdsKeys(toggle);
  const std::string& letters = userFile.keyLetters();
  log.write(std::string(" User's key") + (letters.size() == 1 ? "" : "s") +
                " \"" + letters + "\"" + (held ? "" : " do not") +
                " match toggle key" + (toggle.size() == 1 ? "" : "s") + " \"" +
                toggle + "\"",
            debugEcho);
  if (held) {
    settings.setAutoPassword(!settings.autoPassword());
    call.note("key toggle", "keys \"" + letters + "\" hold \"" + toggle +
                                "\": AUTOPASSWORD turned " +
                                (settings.autoPassword() ? "on" : "off"));
    log.write(settings.autoPassword() ? ":  (Auto-password toggled ON)"
                                      : ":  (Auto-password toggled OFF)",
              debugEcho);
  } else {
    call.note("key toggle", "keys \"" + letters + "\" do not hold \"" + toggle +
                                "\": AUTOPASSWORD stays " +
                                (settings.autoPassword() ? "on" : "off"));
    log.write("   (Default auto-password action NOT toggled)", debugEcho);
  }
}

// SysOp and AsstSysOp accounts get no password typed for them.
void checkSecurityLevel(Call& call) {
  const std::uint16_t privilege = call.userFile.userPrivilege();
  const std::string found = "privilege " + std::to_string(privilege) + ", SysOp level from " +
                            std::to_string(SYSOP_LEVEL);
  // The level is unsigned and the bound inclusive: 90 and 65535 both count, 89 does not.
  if (privilege >= SYSOP_LEVEL) {
    call.raise(AutoLoginNoPassword, "SysOp level", found);
    call.log.write("*SysOp or AsstSysOp security level", EchoAlert);
  } else {
    call.note("SysOp level", found);
    call.log.write(" Normal security level", call.debugEcho);
  }
}

// An account that has not called for longer than the limit gets no
// password typed for it.
void checkLastCallAge(std::int16_t limit, Call& call) {
  ActivityLog& log = call.log;
  const EchoMode debugEcho = call.debugEcho;
  // Calendar days in local time. A stored date that is not valid, such as the zero of an account
  // never stamped, gives 65535, which is more than a 16-bit limit can reach.
  const std::int32_t age =
      call.userFile.lastCallAge(localTime(call.platform.now()));
  const std::string found = std::to_string(age) + " days ago, limit " +
                            std::to_string(limit) + " days";
  // An age equal to the limit passes, for instance 30 days against a limit of 30.
  if (age > limit) {
    call.raise(AutoLoginNoPassword, "last call", found);
    log.write("*Lastcall " + std::to_string(age) + " days ago > " +
                  std::to_string(limit) + " days limit",
              EchoAlert);
  } else {
    call.note("last call", found);
    log.write(" Lastcall " + std::to_string(age) + " days ago < " +
                  std::to_string(limit) + " days limit",
              debugEcho);
  }
}

}  // namespace

void userFilePhase(Call& call) {
  Settings& settings = call.settings;
  ActivityLog& log = call.log;
  const EchoMode debugEcho = call.debugEcho;
  UserFile& userFile = call.userFile;
  const CallerId& callerId = call.callerId;
  const std::string& fileName = settings.userBbs();
  // Tested before the hang-up, so the line is logged even for a caller being dropped; raise leaves
  // the higher HangUp verdict in place.
  if (fileName.empty()) {
    call.raise(UnknownCaller, "user file", "none configured");
    log.write("#No MAXIMUS user bbsfile to read", debugEcho);
    return;
  }
  // A caller about to be hung up on is not looked up at all.
  if (call.verdict >= HangUp) return;
  if (!userFile.isOpen()) {
    call.raise(UnknownCaller, "user file", "cannot be opened");
    log.write("!ERROR: Could not access BBS userfile \"" + fileName + "\"",
              EchoAlert);
    return;
  }

  log.write("#Reading BBS userfile \"" + fileName + "\"", debugEcho);
  // An empty number matches no record, so such a caller ends as unknown after the scan.
  const std::string& key = callerId.callerNumber.local;
  std::int32_t matchedRecord = 0;
  // The records that cannot match are passed over in blocks; each one that
  // matches is logged as it is found.
  while (userFile.readNextMatch(key)) {
    // Saved here because the scan runs on to the end of the file and takes the counter with it: a
    // match at record 2 of 9 leaves the counter at 9.
    matchedRecord = userFile.recordCounter();
    const std::string name = userFile.currentName();
    log.write(callerSummaryLine(userFile.recordCounter(), name, callerId),
              debugEcho);
    if (debugEcho == EchoNone) {
      call.console.out << caretControls(
                               " :Match with " + name + " #" +
                               std::to_string(userFile.recordCounter()) +
                               " (" + userFile.currentCity() + ")") +
                               "\n";
    }
  }

  if (userFile.matchCount() == 0) {
    call.raise(UnknownCaller, "user file", "no account has the number");
    return;
  }
  // The user file has selected just one of the duplicates, so the checks below would judge that
  // account alone; they are skipped.
  if (userFile.matchCount() >= 2) {
    call.raise(AutoLoginNoPassword, "user file",
               std::to_string(userFile.matchCount()) +
                   " accounts have the number");
    log.write(" Duplicate accounts found for this phone number", debugEcho);
    return;
  }

  call.note("user file", "one account has the number: record " +
                            std::to_string(matchedRecord));
  applyKeyToggle(call);
  if (settings.noSysopLogin()) checkSecurityLevel(call);
  // A limit of zero turns the age check off.
  if (settings.lastCallAge() != 0) checkLastCallAge(settings.lastCallAge(), call);
}

}  // namespace vantry
