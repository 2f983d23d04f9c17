// The lines of the BBS batch file in either form (BATCH_SHELL): a command
// file for the command processor (CR LF line ends, keystrokes in double
// quotes) or a POSIX shell script (LF line ends, keystrokes in single
// quotes). The stamp line, the mode text of each Verdict, the keystroke
// argument that logs a caller in, and the test that keeps a name or password
// the command processor would misread out of that argument. Text only; the
// output phase writes the file, and vcid explain shows it.
#ifndef VANTRY_OUTPUT_BATCH_FILE_H_
#define VANTRY_OUTPUT_BATCH_FILE_H_

#include <ctime>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "core/verdict.h"

namespace vantry {

inline constexpr char BATCH_FIRST_LINE[] = "@ECHO off";
inline constexpr char BATCH_STAMP_PREFIX[] = " ECHO --- Vantry-CID/2 Ver 1.01, ";
inline constexpr char BATCH_STAMP_FORMAT[] = "%d %b %y at %H:%M:%S";
inline constexpr char BATCH_COMMAND_INDENT[] = "      ";  // six blanks before LOAD_BBS
inline constexpr char BATCH_HANGUP_LINE_1[] = " ECHO.";
inline constexpr char BATCH_HANGUP_LINE_2[] =
    " ECHO Hanging-up on private/rejected caller!";

inline constexpr char SHELL_FIRST_LINE[] = "#!/bin/sh";
// A single quote inside the shell form's single-quoted argument.
inline constexpr char SHELL_QUOTED_QUOTE[] = "'\\''";
inline constexpr char SHELL_STAMP_PREFIX[] = "# --- Vantry-CID/2 Ver 1.01, ";
inline constexpr char SHELL_HANGUP_LINE_1[] = "echo";
inline constexpr char SHELL_HANGUP_LINE_2[] =
    "echo 'Hanging-up on private/rejected caller!'";

// The line end of the form: CR LF for the command processor, LF for the
// shell, which would take a CR as part of the last argument.
std::string_view batchLineEnd(BatchShell shell);

// Line 2 without its line end, for `local`: in the command form
// " ECHO --- Vantry-CID/2 Ver 1.01, 02 Apr 96 at 12:31:31", in the shell
// form the same stamp behind "# ".
std::string batchStampLine(const std::tm& local,
                           BatchShell shell = BatchShell::Cmd);

// Lines 1 and 2 with their line ends: "@ECHO off" and the stamp line, or
// "#!/bin/sh" and the stamp line as a comment.
std::string batchHead(BatchShell shell, const std::tm& local);

// The two lines of a hang-up (level 5) with their line ends; no BBS
// command follows them.
std::string batchHangUp(BatchShell shell);

// The mode text of the outcome line, e.g. " - AUTO-LOGIN/AUTO-PASSWORD".
// A level outside 1 to 5 reads as a caller started without keystrokes.
std::string_view modeText(Verdict verdict);

// The quoted "-j" argument: "-jNAME;Y;PASSWORD;" for level 1, "-jNAME;" for
// level 2, empty for every other level (no keystrokes). Double quotes in the
// command form, single quotes in the shell form ('-jNAME;'), where a single
// quote in the name or password is written '\'' ('-jPat O'\''Brien;').
std::string keystrokeArgument(Verdict verdict, std::string_view name,
                              std::string_view password,
                              BatchShell shell = BatchShell::Cmd);

// The text that follows LOAD_BBS on the command line for a level below 5:
// one blank and the keystroke argument at level 1 or 2, then the line end.
std::string batchCommandEnd(BatchShell shell, Verdict verdict,
                            std::string_view name, std::string_view password);

// The whole batch file for a final Verdict, as the output phase writes it:
// the head, then either the hang-up lines or six blanks, `loadBbs` and the
// command's end.
std::string batchFileText(BatchShell shell, Verdict verdict,
                          std::string_view loadBbs, std::string_view name,
                          std::string_view password, const std::tm& local);

// True when `text` can stand inside the double-quoted keystroke argument:
// no double quote (it would end the argument), no percent sign (expanded
// even inside quotes) and no control character (below 32, or 127).
bool typableInBatch(std::string_view text);

}  // namespace vantry

#endif  // VANTRY_OUTPUT_BATCH_FILE_H_
