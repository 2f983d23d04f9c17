#include "driver/run_sequence.h"

#include <sstream>

#include "capture/caller_id.h"
#include "capture/capture_phase.h"
#include "config/settings.h"
#include "driver/startup_screen.h"
#include "driver/verdict.h"
#include "driver/verification.h"
#include "log/activity_log.h"
#include "output/output_phase.h"
#include "phone/phone_list_phase.h"
#include "users/login_policy.h"
#include "users/user_file.h"

namespace vantry {
namespace {

// Step 13: a caller without the auto-password ends at level 2 at best, one
// without auto-login at level 3 at best.
void applyFinalRules(const Settings& settings, Verdict& verdict) {
  if (verdict < AutoLoginNoPassword && !settings.autoPassword()) {
    verdict = AutoLoginNoPassword;
  }
  if (verdict < NoAutoLogin && !settings.autoLogin()) {
    verdict = NoAutoLogin;
  }
}

int normalRun(Settings& settings, ActivityLog& log, std::int16_t debugEcho,
              Platform& platform) {
  UserFile userFile(settings.userBbs(), settings.countryCode(),
                    settings.areaCode());
  CallerId callerId(settings.mailerLogFile(), platform);
  Verdict verdict = VerdictNone;

  if (capturePhase(settings, log, debugEcho, callerId, verdict)) {
    if (phoneListPhase(settings, log, debugEcho, callerId, userFile, verdict)) {
      userFilePhase(settings, log, debugEcho, userFile, callerId, verdict);
    }
  }
  applyFinalRules(settings, verdict);
  outputPhase(settings, log, debugEcho, userFile, callerId, verdict);
  return verdict;
}

}  // namespace

int runSequence(int argc, const char* const* argv, Console& console,
                Platform& platform) {
  Settings settings;
  writeBanner(console.err);
  writeAboutBox(console.out);

  if (!settings.parseCommandLine(argc, argv, console.out)) {
    writeUsage(console.out);
    return 0;
  }

  if (!settings.configFileReadable()) {
    console.err << '\n'
                << console.alertPrefix << " !ERROR: Could not access configfile \""
                << settings.configFileName() << "\"" << '\n';
    return 0;
  }
  if (settings.debugMode()) {
    console.out << '\n'
                << " #Reading configfile \"" << settings.configFileName() << "\""
                << '\n';
  }
  settings.readConfigFile(console.out);
  if (!settings.debugMode()) console.out << '\n';
  console.alertPrefix = settings.alertPrefix();

  ActivityLog log(settings.logFile(), settings.logLevel(), LOG_TAG, console,
                  platform);
  if (!settings.logFile().empty() && !log.isOpen()) {
    console.err << console.alertPrefix
                << " *WARNING: Could not access VANTRYP logfile "
                << settings.logFile() << '\n';
  }
  log.write(BEGIN_LINE, EchoNone);

  const std::int16_t debugEcho = settings.debugMode() ? EchoOut : EchoNone;
  int code = settings.verifyMode()
                 ? verify(settings, log, debugEcho)
                 : normalRun(settings, log, debugEcho, platform);

  log.write(END_LINE, EchoNone);
  log.write("_", EchoNone);
  return code;
}

}  // namespace vantry
