// The lines of the BBS batch file: the stamp line, the mode text of each
// Verdict and the keystroke argument that logs a caller in, and the test
// that keeps a name or password the command processor would misread out of
// that argument. Text only; the output phase writes the file.
#ifndef VANTRY_OUTPUT_BATCH_FILE_H_
#define VANTRY_OUTPUT_BATCH_FILE_H_

#include <ctime>
#include <string>
#include <string_view>

#include "core/verdict.h"

namespace vantry {

inline constexpr char BATCH_FIRST_LINE[] = "@ECHO off";
inline constexpr char BATCH_STAMP_PREFIX[] = " ECHO --- Vantry-CID/2 Ver 1.01, ";
inline constexpr char BATCH_STAMP_FORMAT[] = "%d %b %y at %H:%M:%S";
inline constexpr char BATCH_COMMAND_INDENT[] = "      ";  // six blanks before LOAD_BBS
inline constexpr char BATCH_HANGUP_LINE_1[] = " ECHO.";
inline constexpr char BATCH_HANGUP_LINE_2[] =
    " ECHO Hanging-up on private/rejected caller!";

// " ECHO --- Vantry-CID/2 Ver 1.01, 02 Apr 96 at 12:31:31" for `local`.
std::string batchStampLine(const std::tm& local);

// The mode text of the outcome line, e.g. " - AUTO-LOGIN/AUTO-PASSWORD".
// A level outside 1 to 5 reads as a caller started without keystrokes.
std::string_view modeText(Verdict verdict);

// The quoted "-j" argument: "-jNAME;Y;PASSWORD;" for level 1, "-jNAME;" for
// level 2, empty for every other level (no keystrokes).
std::string keystrokeArgument(Verdict verdict, std::string_view name,
                              std::string_view password);

// True when `text` can stand inside the double-quoted keystroke argument:
// no double quote (it would end the argument), no percent sign (expanded
// even inside quotes) and no control character (below 32, or 127).
bool typableInBatch(std::string_view text);

}  // namespace vantry

#endif  // VANTRY_OUTPUT_BATCH_FILE_H_
