#include "driver/verification.h"

#include <string>

#include "core/phone_number.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/text_file.h"

namespace vantry {
namespace {

// Only the first line of each file is read, and of it at most this many
// characters; the number is taken from the first PHONE_TEXT_MAX of them.
constexpr std::size_t VERIFY_LINE_MAX = 37;

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// The raw number text of a file's first line. A longer first line is cut,
// an empty file gives the empty text.
std::string firstNumberText(std::istream& in) {
  std::string line;
  (void)readLine(in, line, VERIFY_LINE_MAX);
  return line.substr(0, PHONE_TEXT_MAX);
}

// A flag left from an earlier call must not outlive a failed verification.
// The flag is always a plain file; a directory or device named by mistake
// is left alone.
void removeFlag(Platform& platform, const std::string& flagName) {
  // Nothing more can be done here about a flag that cannot be removed.
  if (platform.isRegularFile(flagName)) static_cast<void>(platform.removeFile(flagName));
}

// Creates the empty flag file, readable by all; false when it cannot be
// made, or when a link, a pipe or a file shared through another hard link
// stands at its name.
bool createFlag(const std::string& flagName) {
  return createEmptyFile(flagName, SHARED_FILE_MODE);
}

}  // namespace

int verify(const Settings& settings, ActivityLog& log, EchoMode debugEcho,
           Platform& platform) {
  const std::string& userName = settings.bbsNumberFile();
  const std::string& dataName = settings.outputFile();
  const std::string& flagName = settings.okValidation();

  InputFile userIn(userName);
  if (!userIn.isOpen()) {
    log.write("!ERROR: Could not access BBSNumberfile " + quoted(userName),
              EchoAlert);
    removeFlag(platform, flagName);
    return 0;
  }
  log.write("#Reading BBSNumberfile " + quoted(userName), debugEcho);
  const PhoneNumber userNumber(firstNumberText(userIn), settings.countryCode(),
                               settings.areaCode());

  InputFile dataIn(dataName);
  if (!dataIn.isOpen()) {
    log.write("!ERROR: Could not access CID DataFile " + quoted(dataName),
              EchoAlert);
    removeFlag(platform, flagName);
    return 0;
  }
  log.write("#Reading CID DataFile " + quoted(dataName), debugEcho);
  const PhoneNumber cidNumber(firstNumberText(dataIn), settings.countryCode(),
                              settings.areaCode());

  log.write("+Comparing user " + quoted(userNumber.formatted) + " with CID " +
                quoted(cidNumber.formatted),
            EchoOut);

  if (userNumber.local.empty() || userNumber.local != cidNumber.local) {
    removeFlag(platform, flagName);
    return 2;
  }
  log.write("+Validation SUCCESSFUL", EchoOut);
  log.write("#Writing flagfile " + flagName, EchoOut);
  // The numbers agree whether or not the flag can be made; an unset flag
  // name is not configured, so nothing is reported for it.
  if (!flagName.empty() && !createFlag(flagName)) {
    log.write("!ERROR: Could not create flagfile " + flagName, EchoAlert);
  }
  return 1;
}

}  // namespace vantry
