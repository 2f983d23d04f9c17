#include "users/login_policy.h"

#include <string>

#include "platform/platform.h"
#include "text/caret_text.h"

namespace vantry {
namespace {

// Reverses AUTOPASSWORD for a user who holds every toggle key, and says
// which keys were compared.
void applyKeyToggle(Settings& settings, ActivityLog& log,
                    EchoMode debugEcho, UserFile& userFile) {
  const std::string& toggle = settings.apwKeyToggle();
  const bool held = userFile.holdsKeys(toggle);
  const std::string& letters = userFile.keyLetters();
  log.write(std::string(" User's key") + (letters.size() == 1 ? "" : "s") +
                " \"" + letters + "\"" + (held ? "" : " do not") +
                " match toggle key" + (toggle.size() == 1 ? "" : "s") + " \"" +
                toggle + "\"",
            debugEcho);
  if (held) {
    settings.setAutoPassword(!settings.autoPassword());
    log.write(settings.autoPassword() ? ":  (Auto-password toggled ON)"
                                      : ":  (Auto-password toggled OFF)",
              debugEcho);
  } else {
    log.write("   (Default auto-password action NOT toggled)", debugEcho);
  }
}

// SysOp and AsstSysOp accounts get no password typed for them.
void checkSecurityLevel(ActivityLog& log, EchoMode debugEcho,
                        const UserFile& userFile, Verdict& verdict) {
  if (userFile.userPrivilege() >= SYSOP_LEVEL) {
    raiseTo(verdict, AutoLoginNoPassword);
    log.write("*SysOp or AsstSysOp security level", EchoAlert);
  } else {
    log.write(" Normal security level", debugEcho);
  }
}

// An account that has not called for longer than the limit gets no
// password typed for it.
void checkLastCallAge(std::int16_t limit, ActivityLog& log,
                      EchoMode debugEcho, UserFile& userFile,
                      Verdict& verdict) {
  const std::int32_t age =
      userFile.lastCallAge(localTime(log.platform().now()));
  if (age > limit) {
    raiseTo(verdict, AutoLoginNoPassword);
    log.write("*Lastcall " + std::to_string(age) + " days ago > " +
                  std::to_string(limit) + " days limit",
              EchoAlert);
  } else {
    log.write(" Lastcall " + std::to_string(age) + " days ago < " +
                  std::to_string(limit) + " days limit",
              debugEcho);
  }
}

}  // namespace

void userFilePhase(Settings& settings, ActivityLog& log, EchoMode debugEcho,
                   UserFile& userFile, const CallerId& callerId,
                   Verdict& verdict) {
  const std::string& fileName = settings.userBbs();
  if (fileName.empty()) {
    raiseTo(verdict, UnknownCaller);
    log.write("#No MAXIMUS user bbsfile to read", debugEcho);
    return;
  }
  // A caller about to be hung up on is not looked up at all.
  if (verdict >= HangUp) return;
  if (!userFile.isOpen()) {
    raiseTo(verdict, UnknownCaller);
    log.write("!ERROR: Could not access BBS userfile \"" + fileName + "\"",
              EchoAlert);
    return;
  }

  log.write("#Reading BBS userfile \"" + fileName + "\"", debugEcho);
  const std::string& key = callerId.callerNumber.local;
  while (userFile.readNextRecord(key)) {
    if (!userFile.recordMatched()) continue;
    const std::string name = userFile.currentName();
    log.write(callerSummaryLine(userFile.recordCounter(), name, callerId),
              debugEcho);
    if (debugEcho == EchoNone) {
      log.console().out << caretControls(
                               " :Match with " + name + " #" +
                               std::to_string(userFile.recordCounter()) +
                               " (" + userFile.currentCity() + ")") +
                               "\n";
    }
  }

  if (userFile.matchCount() == 0) {
    raiseTo(verdict, UnknownCaller);
    return;
  }
  if (userFile.matchCount() >= 2) {
    raiseTo(verdict, AutoLoginNoPassword);
    log.write(" Duplicate accounts found for this phone number", debugEcho);
    return;
  }

  applyKeyToggle(settings, log, debugEcho, userFile);
  if (settings.noSysopLogin()) {
    checkSecurityLevel(log, debugEcho, userFile, verdict);
  }
  if (settings.lastCallAge() != 0) {
    checkLastCallAge(settings.lastCallAge(), log, debugEcho, userFile, verdict);
  }
}

}  // namespace vantry
