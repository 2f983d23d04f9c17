#include "driver/run_sequence.h"

#include <string>

#include "capture/caller_id.h"
#include "capture/capture_phase.h"
#include "config/settings.h"
#include "driver/screening.h"
#include "driver/startup_screen.h"
#include "core/verdict.h"
#include "driver/verification.h"
#include "log/activity_log.h"
#include "platform/files.h"
#include "output/output_phase.h"
#include "text/caret_text.h"
#include "users/user_file.h"

namespace vantry {

namespace {

int normalRun(Settings& settings, ActivityLog& log, EchoMode debugEcho,
              Platform& platform, Console& console) {
  UserFile userFile(settings.userBbs(), settings.countryCode(),
                    settings.areaCode(),
                    userRecordLayout(settings.userBbsRecord()));
  CallerId callerId(settings.mailerLogFile(), platform);
  Verdict verdict = VerdictNone;

  Call call{settings, log, debugEcho, callerId, userFile, verdict, platform, console};
  const bool callerRead = capturePhase(call);
  screenCall(call, callerRead);
  if (!outputPhase(call)) return 0;  // an earlier call's file still stands
  return verdict;
}

}  // namespace

int runSequence(int argc, const char* const* argv, Console& console,
                Platform& platform, std::string_view port) {
  // Start-up: defaults, the screen, the command line.
  Settings settings;
  writeBanner(console.err);
  writeAboutBox(console.out);

  if (!settings.parseCommandLine(argc, argv, console.out)) {
    writeUsage(console.out);
    return 0;
  }

  // The configuration file. NOSOUND cannot have been read yet, so this
  // alert always rings.
  const std::string& configName = settings.configFileName();
  InputFile configFile;
  if (!settings.openConfigFile(configFile)) {
    console.err << "\n" + std::string(BEL_PREFIX) +
                       " !ERROR: Could not access configfile \"" + configName +
                       "\"\n";
    return 0;
  }
  if (settings.debugMode()) {
    console.out << "\n #Reading configfile \"" + configName + "\"\n";
  }
  settings.readConfigFile(configFile, console.out);
  configFile.close();
  if (const std::int32_t longLine = settings.longLine()) {
    // The keys after such a line would keep their defaults (BATCH among
    // them): a configuration not read whole is treated as none at all.
    console.err << "\n" + std::string(BEL_PREFIX) +
                       " !ERROR: Could not read configfile \"" + configName +
                       "\": line " + std::to_string(longLine) +
                       " is longer than " + std::to_string(CONFIG_LINE_MAX) +
                       " characters\n";
    return 0;
  }
  if (!settings.debugMode()) console.out << '\n';
  console.alertPrefix = settings.alertPrefix();

  // The earlier call's batch file and data file go before anything else
  // can stop this run: a run that dies leaves no batch file, so the mailer
  // starts nothing, rather than one that logs the earlier caller in. The
  // new files take their names at the end of the run.
  // A verification likewise takes the earlier confirmation away first and
  // makes the flag again only when the numbers agree.
  if (settings.verifyMode()) {
    platform.removeFileOrLink(settings.okValidation());
  } else {
    platform.removeFileOrLink(settings.batchFile());
    platform.removeFileOrLink(settings.outputFile());
  }

  // The activity log. A run without VANTRYCIDLOG has no log and no warning.
  ActivityLog log(settings.logFile(), settings.logLevel(), LOG_TAG, console,
                  platform);
  if (!settings.logFile().empty() && !log.isOpen()) {
    console.err << console.alertPrefix +
                       " *WARNING: Could not access VANTRYP logfile " +
                       caretControls(settings.logFile()) + "\n";
  }
  log.write(BEGIN_LINE, EchoNone);
  if (!port.empty()) log.write(std::string(PORT_LINE_PREFIX) + std::string(port), EchoNone);

  const EchoMode debugEcho = settings.debugMode() ? EchoOut : EchoNone;
  const int code = settings.verifyMode()
                       ? verify(settings, log, debugEcho, platform)
                       : normalRun(settings, log, debugEcho, platform, console);

  log.write(END_LINE, EchoNone);
  log.write("_", EchoNone);
  return code;
}

}  // namespace vantry
