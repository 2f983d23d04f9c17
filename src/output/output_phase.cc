#include "output/output_phase.h"

#include <string>

#include "capture/caller_id.h"
#include "output/batch_file.h"
#include "output/output_file.h"
#include "output/output_rules.h"
#include "platform/files.h"
#include "core/phone_number.h"
#include "platform/platform.h"
#include "platform/text_file.h"
#include "users/user_file.h"

namespace vantry {
namespace {

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

std::string dataFileError(const std::string& name) {
  return "!ERROR: Could not modify CID datafile " + quoted(name);
}

std::string batchFileError(const std::string& name) {
  return "!ERROR: BBS batch file " + quoted(name) + " could not be modified";
}

// A file that failed to open, or whose writing or closing failed: the error
// is logged and an old or half-written regular file at the path goes, so
// that neither the mailer nor a later verification takes it for this call.
void reportFailedOutput(Call& call, const std::string& error,
                        const std::string& name) {
  call.log.write(error, EchoAlert);
  removeStaleOutput(call.platform, name);
}

// After a failed output: true, with an alert, when a file of an earlier
// call is still at the name (neither replaced, rewritten nor removed).
bool earlierFileStands(Call& call, const std::string& what,
                       const std::string& name) {
  if (!fileOrLinkAt(name)) return false;
  call.log.write("!ERROR: " + what + " " + quoted(name) +
                     " of an earlier call cannot be replaced: ending with exit "
                     "code 0, start the BBS plainly",
                 EchoAlert);
  return true;
}

}  // namespace

bool outputPhase(Call& call) {
  const Settings& settings = call.settings;
  ActivityLog& log = call.log;
  const EchoMode debugEcho = call.debugEcho;
  const UserFile& userFile = call.userFile;
  const CallerId& callerId = call.callerId;
  Verdict& verdict = call.verdict;
  withholdUntypableKeystrokes(log, userFile, verdict);

  const std::string& dataName = settings.outputFile();
  OutputFile dataFile;
  if (dataFile.open(dataName, FileAccess::Default)) {
    log.write("#Writing CID datafile " + quoted(dataName), debugEcho);
  } else {
    reportFailedOutput(call, dataFileError(dataName), dataName);
  }

  // The batch file may carry a password: when it is created here, only its
  // owner may read it.
  const std::string& batchName = settings.batchFile();
  OutputFile batchFile;
  if (batchFile.open(batchName, FileAccess::OwnerOnly)) {
    log.write("#Writing BBS batch file " + quoted(batchName), debugEcho);
  } else {
    reportFailedOutput(call, batchFileError(batchName), batchName);
  }

  const BatchShell shell = settings.batchShell();
  batchFile.write(batchHead(shell, localTime(call.platform.now())));

  applyForceUserBbs(settings, log, verdict);

  if (verdict == HangUp) {
    batchFile.write(batchHangUp(shell));
  } else {
    batchFile.write(BATCH_COMMAND_INDENT);
    batchFile.write(settings.loadBbs());
  }

  bool dataWritten = false;
  if (dataFile.isOpen()) {
    dataFile.writeLine(displayNumber(callerId.matchedNumber, callerId.kind));
    dataWritten = dataFile.close();
    if (!dataWritten) {
      reportFailedOutput(call, dataFileError(dataName), dataName);
    }
  }

  log.write("+" + userFile.userName() + std::string(modeText(verdict)),
            EchoOut);

  if (verdict != HangUp) {
    batchFile.write(batchCommandEnd(shell, verdict, userFile.userName(),
                                    userFile.userPassword()));
  }
  bool batchWritten = false;
  if (batchFile.isOpen()) {
    batchWritten = batchFile.close();
    if (!batchWritten) {
      reportFailedOutput(call, batchFileError(batchName), batchName);
    }
  }
  // Each name holds this run's file or nothing; else the run says so.
  const bool staleData =
      !dataWritten && earlierFileStands(call, "CID datafile", dataName);
  const bool staleBatch =
      !batchWritten && earlierFileStands(call, "BBS batch file", batchName);
  return !staleData && !staleBatch;
}

}  // namespace vantry
