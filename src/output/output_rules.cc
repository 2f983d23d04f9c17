#include "output/output_rules.h"

#include "output/batch_file.h"

namespace vantry {

// The batch file is run by the command processor: a name or password that
// would end the quoted keystroke argument, be expanded, or break the line
// is never written. Only the keystrokes that would be written are checked.
void withholdUntypableKeystrokes(ActivityLog& log, const UserFile& userFile,
                                 Verdict& verdict) {
  if (verdict != AutoLoginAutoPassword && verdict != AutoLoginNoPassword) {
    return;
  }
  if (!typableInBatch(userFile.userName())) {
    raiseTo(verdict, NoAutoLogin);
    log.write("*WARNING: User name cannot be typed safely; auto-login withheld",
              EchoAlert);
    return;
  }
  if (verdict != AutoLoginAutoPassword) return;
  if (userFile.passwordIsDigest()) {
    // Typing the digest could never log anyone in.
    raiseTo(verdict, AutoLoginNoPassword);
    log.write(
        "*WARNING: Password is stored as a digest; auto-password withheld",
        EchoAlert);
  } else if (!typableInBatch(userFile.userPassword())) {
    raiseTo(verdict, AutoLoginNoPassword);
    log.write("*WARNING: Password cannot be typed safely; auto-password withheld",
              EchoAlert);
  }
}

void applyForceUserBbs(const Settings& settings, ActivityLog& log,
                       Verdict& verdict) {
  if (verdict == UnknownCaller && settings.forceUserBbs() &&
      !settings.userBbs().empty()) {
    verdict = HangUp;
    log.write("*Dropping carrier on caller not in BBS userfile", EchoAlert);
  }
}

}  // namespace vantry
