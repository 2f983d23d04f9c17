/*
 * Takes an opened mailer log, finds and parses its Caller ID block, shows the scanned number, then
 * judges how old the block is and how far it lies from the end of the log. capturePhase drives the
 * CallerId held in the Call through findBlock, parseBlock and the checks in that order, since each
 * step uses what the earlier ones left there. A missing log or block ends the phase with
 * UnknownCaller. Otherwise checkBlock starts the Verdict at AutoLoginAutoPassword, lets failed
 * checks raise it, and deals with the system clock last.
 */
#include "capture/capture_phase.h"

#include <sstream>
#include <string>

#include "text/caret_text.h"

namespace vantry {

namespace {

// Minutes shown for a difference in seconds: the fraction of a second is
// dropped first, then the remainder of the minute.
long long wholeMinutes(double seconds) {
  // The cast and the division both cut towards zero: 119.9 becomes 119 and then 1, and -59 shows
  // as 0. This is for display only, so 121 seconds reads as 2 mins and still fails a limit of 2
  // mins.
  const long long whole = static_cast<long long>(seconds);
  return whole / 60;
}

// The timestamp and position checks and the clock. Each failed check raises
// the Verdict to 2 and keeps the clock from being set; all three always run.
void checkBlock(Call& call) {
  const Settings& settings = call.settings;
  ActivityLog& log = call.log;
  const EchoMode debugEcho = call.debugEcho;
  CallerId& callerId = call.callerId;
  // The block was found: the Verdict still stands at 0 here.
  call.verdict = AutoLoginAutoPassword;
  // Cleared by each failed check and read only by the clock step. It stays true when the checks
  // are skipped, so a stale block can then still set the clock.
  bool timeValid = true;
  const std::int16_t maxBack = static_cast<std::int16_t>(settings.maxBack());

  if (settings.ignoreRestrictions()) {
    log.write("*Ignoring time/date/position restrictions", debugEcho);
  } else {
    {
      const bool within = callerId.mailerTimeWithin(settings.mailerDif());
      std::ostringstream text;
      if (within) {
        text << " Mailer timestamp (" << wholeMinutes(callerId.lastDifference)
             << " mins) within " << settings.mailerDif() << " mins range";
        log.write(text.str(), debugEcho);
      } else {
        call.raise(AutoLoginNoPassword, "mailer timestamp",
                   std::to_string(wholeMinutes(callerId.lastDifference)) +
                       " mins from now, out of range");
        text << "*WARNING: Mailer timestamp ("
             << wholeMinutes(callerId.lastDifference) << " mins) out of "
             << settings.mailerDif() << " mins range";
        log.write(text.str(), EchoAlert);
        timeValid = false;
      }
    }
    {
      // This call replaces lastDifference, now the gap between the Caller ID and mailer times, so
      // the mailer message has to be finished before it.
      const bool within =
          callerId.cidTimeWithin(settings.cidDifLow(), settings.cidDifHigh());
      std::ostringstream text;
      if (within) {
        text << " CID timestamp (" << wholeMinutes(callerId.lastDifference)
             << " mins) within " << settings.cidDifLow() << " - "
             << settings.cidDifHigh() << " mins range";
        log.write(text.str(), debugEcho);
      } else {
        call.raise(AutoLoginNoPassword, "Caller ID timestamp",
                   std::to_string(wholeMinutes(callerId.lastDifference)) +
                       " mins from the mailer's, out of range");
        timeValid = false;
        // Too close is a lesser matter than too far apart.
        const bool tooClose =
            callerId.lastDifference <
            static_cast<double>(settings.cidDifLow() * SECONDS_PER_MINUTE);
        // With a low limit of 1 the bound is 60 seconds: a gap of 50 gets ':' and the debug echo,
        // while 66 minutes against a high limit of 65 gets '*' and an alert.
        text << (tooClose ? ':' : '*') << "WARNING: CID timestamp ("
             << wholeMinutes(callerId.lastDifference) << " mins) out of "
             << settings.cidDifLow() << " - " << settings.cidDifHigh()
             << " mins range";
        log.write(text.str(), tooClose ? debugEcho : EchoAlert);
      }
    }
    {
      std::ostringstream text;
      if (callerId.withinLines(settings.maxBack())) {
        text << " CID data within " << maxBack << " lines from end of log";
        log.write(text.str(), debugEcho);
      } else {
        call.raise(AutoLoginNoPassword, "block position",
                   "more than " + std::to_string(maxBack) + " lines from the end");
        text << "*WARNING: CID data more than " << maxBack
             << " lines from end of log";
        log.write(text.str(), EchoAlert);
        timeValid = false;
      }
    }
  }

  if (!settings.autoSetTime()) return;
  if (!timeValid) {
    log.write(":System time not set to CID time", debugEcho);
    return;
  }
  std::string reason;
  // A refusal is only logged with its reason; the Verdict keeps the value the checks gave it.
  if (callerId.setSystemClock(&reason)) {
    log.write(":System time set to CID time", debugEcho);
  } else {
    log.write("*WARNING: Could not set system time to CID time (" + reason + ")",
              EchoAlert);
  }
}

}  // namespace

bool capturePhase(Call& call) {
  const Settings& settings = call.settings;
  ActivityLog& log = call.log;
  const EchoMode debugEcho = call.debugEcho;
  CallerId& callerId = call.callerId;
  const std::string& fileName = settings.mailerLogFile();
  if (!callerId.isOpen()) {
    call.raise(UnknownCaller, "mailer log", "cannot be opened");
    log.write("!ERROR: Could not access mailer logfile \"" + fileName + "\"",
              EchoAlert);
    return false;
  }
  log.write("#Reading mailer logfile \"" + fileName + "\"", debugEcho);

  // After a failed search linesFromEnd() tells how many lines were searched, after a good one how
  // far back the block lies.
  if (!callerId.findBlock(settings.readFrom())) {
    call.raise(UnknownCaller, "Caller ID block", "none in the log's tail");
    log.write("*ERROR: No CID data found within " +
                  std::to_string(callerId.linesFromEnd()) +
                  " lines from end of log",
              EchoAlert);
    return false;
  }
  log.write(" CID data found " + std::to_string(callerId.linesFromEnd()) +
                " lines from end, out of " +
                std::to_string(callerId.linesRead()) + " lines read",
            debugEcho);

  const bool debug = settings.debugMode();
  std::ostream& out = call.console.out;
  callerId.parseBlock(debug, settings.maxBack(), settings.countryCode(),
                      settings.areaCode(), out);

  const std::string& shown = displayNumber(callerId.callerNumber, callerId.kind);
  log.write(" Scanned phone number is " + shown + " [" +
                callerId.callerNumber.local + "]",
            debugEcho);
  // In debug mode the log line above was already echoed, so printing here would show the number
  // twice.
  if (!debug) {
    out << '\n' << "  Scanned phone number is " << caretControls(shown) << '\n';
  }

  // Failed checks show only in the Verdict; the phase still returns true because a block was read.
  checkBlock(call);
  return true;
}

}  // namespace vantry
