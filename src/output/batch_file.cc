/*
 * Builds the batch file as strings, from the single line end up to the whole text. `batchFileText`
 * joins the head with either the hang-up lines or the indented BBS command, whose tail comes from
 * `keystrokeArgument` by way of `batchCommandEnd`. Quoting differs by form: the shell form escapes
 * single quotes, while the command form copies text unchanged and relies on the caller to have
 * tested it with `typableInBatch`.
 */
#include "output/batch_file.h"

#include "platform/text_file.h"
#include "platform/time_format.h"

namespace vantry {

namespace {

constexpr unsigned char FIRST_PRINTABLE = 32;
constexpr unsigned char DELETE_CHAR = 127;

}  // namespace

std::string_view batchLineEnd(BatchShell shell) {
  return shell == BatchShell::Sh ? std::string_view("\n")
                                 : std::string_view(LINE_END);
}

std::string batchStampLine(const std::tm& local, BatchShell shell) {
  return (shell == BatchShell::Sh ? SHELL_STAMP_PREFIX : BATCH_STAMP_PREFIX) +
         formatTime(local, BATCH_STAMP_FORMAT);
}

std::string batchHead(BatchShell shell, const std::tm& local) {
  const std::string_view end = batchLineEnd(shell);
  // The "#!" has to be the first two bytes of a script for the system to find its interpreter, so
  // nothing may be put before this line.
  std::string text = shell == BatchShell::Sh ? SHELL_FIRST_LINE : BATCH_FIRST_LINE;
  text += end;
  text += batchStampLine(local, shell);
  text += end;
  return text;
}

std::string batchHangUp(BatchShell shell) {
  const std::string_view end = batchLineEnd(shell);
  const bool sh = shell == BatchShell::Sh;
  std::string text = sh ? SHELL_HANGUP_LINE_1 : BATCH_HANGUP_LINE_1;
  text += end;
  text += sh ? SHELL_HANGUP_LINE_2 : BATCH_HANGUP_LINE_2;
  text += end;
  return text;
}

std::string_view modeText(Verdict verdict) {
  switch (verdict) {
    case AutoLoginAutoPassword:
      return " - AUTO-LOGIN/AUTO-PASSWORD";
    case AutoLoginNoPassword:
      return " - AUTO-LOGIN/NO AUTO-PASSWORD";
    case HangUp:
      return " - HANGING-UP ON CALLER";
    default:
      return " - NO AUTO-LOGIN/NO AUTO-PASSWORD";
  }
}

namespace {

// Appends `text` as it stands inside the quotes of the form. Inside single
// quotes the shell takes every character literally but the single quote,
// which ends them: it is written '\'' (end the quotes, one escaped quote,
// open them again), which every POSIX shell reads as one literal quote.
void appendQuoted(std::string& argument, std::string_view text, BatchShell shell) {
  if (shell != BatchShell::Sh) {
    argument += text;
    return;
  }
  // For example, "it's" grows from 4 to 7 characters: it'\''s.
  for (char c : text) {
    if (c == '\'') {
      argument += SHELL_QUOTED_QUOTE;
    } else {
      argument += c;
    }
  }
}

}  // namespace

std::string keystrokeArgument(Verdict verdict, std::string_view name,
                              std::string_view password, BatchShell shell) {
  // The other verdicts return no quotes at all, because `batchCommandEnd` takes an empty string to
  // mean that there is no argument.
  if (verdict != AutoLoginAutoPassword && verdict != AutoLoginNoPassword) {
    return "";
  }
  const char quote = shell == BatchShell::Sh ? '\'' : '"';
  std::string argument(1, quote);
  argument += "-j";
  appendQuoted(argument, name, shell);
  argument += ';';
  // The password is used at this level only; at level 2 it is ignored, whatever the caller passed.
  if (verdict == AutoLoginAutoPassword) {
    argument += "Y;";
    appendQuoted(argument, password, shell);
    argument += ';';
  }
  argument += quote;
  return argument;
}

std::string batchCommandEnd(BatchShell shell, Verdict verdict,
                            std::string_view name, std::string_view password) {
  const std::string argument = keystrokeArgument(verdict, name, password, shell);
  // The separating blank comes with the argument, so a command without keystrokes has no blank
  // before its line end.
  std::string text = argument.empty() ? "" : " " + argument;
  text += batchLineEnd(shell);
  return text;
}

std::string batchFileText(BatchShell shell, Verdict verdict,
                          std::string_view loadBbs, std::string_view name,
                          std::string_view password, const std::tm& local) {
  std::string text = batchHead(shell, local);
  // Returns before the command is added, so a hang-up never starts the BBS and `loadBbs`, `name`
  // and `password` go unused.
  if (verdict == HangUp) return text + batchHangUp(shell);
  text += BATCH_COMMAND_INDENT;
  text += loadBbs;
  text += batchCommandEnd(shell, verdict, name, password);
  return text;
}

bool typableInBatch(std::string_view text) {
  for (char c : text) {
    // Where plain char is signed, a byte such as 0x87 is negative and would count as below 32. The
    // cast keeps letters from 128 up typable.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < FIRST_PRINTABLE || byte == DELETE_CHAR || c == '"' || c == '%') {
      return false;
    }
  }
  return true;
}

}  // namespace vantry
