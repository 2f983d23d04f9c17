#include "output/output_rules.h"

#include "output/batch_file.h"

namespace vantry {

namespace {

// Expanded by a POSIX shell even inside double quotes.
constexpr std::string_view SHELL_EXPANDED = "$`\\";
// Break a name in Maximus's type-ahead: ";" ends it, and a comma parts
// its words as a blank does and is dropped, so "Smith, Jane" would be
// looked up as "Smith Jane".
constexpr std::string_view NAME_ENDS = ";,";
// End a password, which Maximus reads as one word.
constexpr std::string_view PASSWORD_ENDS = " ,;";

bool holdsAnyOf(std::string_view text, std::string_view characters) {
  return text.find_first_of(characters) != std::string_view::npos;
}

}  // namespace

bool canBeTyped(KeystrokeField field, std::string_view text) {
  if (!typableInBatch(text) || holdsAnyOf(text, SHELL_EXPANDED)) return false;
  return !holdsAnyOf(text, field == KeystrokeField::Name ? NAME_ENDS : PASSWORD_ENDS);
}

// A name or password that Maximus would read as something else, or that
// would end the quoted keystroke argument, be expanded, or break the line,
// is never written. Only the keystrokes that would be written are checked.
void withholdUntypableKeystrokes(ActivityLog& log, const UserFile& userFile,
                                 Verdict& verdict) {
  if (verdict != AutoLoginAutoPassword && verdict != AutoLoginNoPassword) {
    return;
  }
  if (!canBeTyped(KeystrokeField::Name, userFile.userName())) {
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
  } else if (!canBeTyped(KeystrokeField::Password, userFile.userPassword())) {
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
