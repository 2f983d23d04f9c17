// The rules the output phase applies to the Verdict before it writes the
// batch file, kept apart from the writing so a dry run can apply them too:
// keystrokes that Maximus or the command processor would misread are
// withheld, and with FORCEUSERBBS an unidentified caller is hung up on.
#ifndef VANTRY_OUTPUT_OUTPUT_RULES_H_
#define VANTRY_OUTPUT_OUTPUT_RULES_H_

#include <string_view>

#include "config/settings.h"
#include "core/verdict.h"
#include "log/activity_log.h"
#include "users/user_file.h"

namespace vantry {

// The two answers the keystroke argument can type.
enum class KeystrokeField { Name, Password };

// True when `text` can be typed as that answer. Both must stand inside the
// double-quoted argument (see typableInBatch) and expand in no shell that
// may run the batch file: no "$", backquote or backslash. Maximus reads a
// name word by word up to ";", parting the words at blanks and commas and
// dropping the commas, so a name holds no ";" and no ","; it reads a
// password as one word, ended by a blank, "," or ";", so a password holds
// none of those. A single quote is typed in both forms (the shell form
// writes it '\'').
//   canBeTyped(KeystrokeField::Name, "Pat Smith")       -> true
//   canBeTyped(KeystrokeField::Password, "open sesame") -> false
//   canBeTyped(KeystrokeField::Name, "Pat O'Brien")     -> true
//   canBeTyped(KeystrokeField::Name, "Smith, Jane")     -> false
[[nodiscard]] bool canBeTyped(KeystrokeField field, std::string_view text);

// At level 1 or 2, a name that cannot be typed (canBeTyped) raises the
// Verdict to 3; at level 1, a password stored as a digest or one that cannot
// be typed raises it to 2. Each logs its warning with EchoAlert.
void withholdUntypableKeystrokes(ActivityLog& log, const UserFile& userFile,
                                 Verdict& verdict);

// The last rule before the batch file: a Verdict of exactly 4 becomes 5
// when FORCEUSERBBS is set and USER_BBS names a file, with its alert.
void applyForceUserBbs(const Settings& settings, ActivityLog& log,
                       Verdict& verdict);

}  // namespace vantry

#endif  // VANTRY_OUTPUT_OUTPUT_RULES_H_
