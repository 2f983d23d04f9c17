// The user file scan with the login policy, then the final rules and the
// outputs, so that any name and password a user file holds reaches the
// batch file only in a form the command processor types safely.
//
// Input: settings lines, a "==" line, the caller's number, a "==" line,
// then the user file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "capture/caller_id.h"
#include "config/settings.h"
#include "core/verdict.h"
#include "fuzz_support.h"
#include "output/output_phase.h"
#include "users/login_policy.h"
#include "users/user_file.h"

namespace {

// The batch file holds nothing the command processor would take as more
// than the one quoted keystroke argument: no "%", no control character but
// the CR LF line ends, and no double quote beyond the argument's own two.
void checkBatchFile(const std::string& text, vantry::Verdict verdict) {
  std::size_t quotes = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      VANTRY_FUZZ_CHECK(i + 1 < text.size() && text[i + 1] == '\n');
      continue;
    }
    if (c == '\n') {
      VANTRY_FUZZ_CHECK(i > 0 && text[i - 1] == '\r');
      continue;
    }
    VANTRY_FUZZ_CHECK(c >= 32 && c != 127);
    VANTRY_FUZZ_CHECK(c != '%');
    if (c == '"') ++quotes;
  }
  bool keystrokes = verdict == vantry::AutoLoginAutoPassword ||
                    verdict == vantry::AutoLoginNoPassword;
  VANTRY_FUZZ_CHECK(quotes == (keystrokes ? 2u : 0u));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace vantry;
  static const fuzz::MemFile users("user-file");
  // The outputs are put in place by renaming a new file over the name, so
  // they need a real directory.
  static const std::string batchPath = fuzz::scratchDirectory() + "/LoadBBS.CMD";
  static const std::string dataPath = fuzz::scratchDirectory() + "/CID.DAT";

  auto parts = fuzz::splitParts(data, size, 3);
  Settings settings;
  fuzz::applySettingsPart(settings, parts[0]);
  fuzz::setFile(settings, "USER_BBS", users.path());
  fuzz::setFile(settings, "BATCH", batchPath);
  fuzz::setFile(settings, "OUTPUT", dataPath);
  settings.applyConfigLine("LOAD_BBS MAX.EXE -b38400");
  // The checks below read the command processor's form of the batch file.
  settings.applyConfigLine("BATCH_SHELL CMD");
  users.fill(parts[2]);
  std::remove(batchPath.c_str());
  std::remove(dataPath.c_str());
  const std::string& cc = settings.countryCode();
  const std::string& ac = settings.areaCode();

  fuzz::RunContext run(settings);
  const EchoMode debugEcho = settings.debugMode() ? EchoOut : EchoNone;
  UserFile userFile(settings.userBbs(), cc, ac);
  CallerId callerId("", run.platform);
  callerId.kind = KindLiteral;
  callerId.callerNumber.assign(parts[1], cc, ac);
  callerId.matchedNumber.assign(parts[1], cc, ac);
  Verdict verdict = AutoLoginAutoPassword;

  Call call{settings, run.log, debugEcho,    callerId,
            userFile, verdict, run.platform, run.console};
  userFilePhase(call);
  VANTRY_FUZZ_CHECK(verdict == AutoLoginAutoPassword ||
                    verdict == AutoLoginNoPassword ||
                    verdict == UnknownCaller);
  VANTRY_FUZZ_CHECK(userFile.matchCount() >= 0);
  VANTRY_FUZZ_CHECK(userFile.userName().size() <= 36);
  VANTRY_FUZZ_CHECK(userFile.userPassword().size() <= 16);
  // The phase passes over the records that cannot match in blocks; reading
  // every record one by one finds the same.
  if (userFile.recordCounter() > 0) {
    UserFile plain(settings.userBbs(), cc, ac);
    while (plain.readNextRecord(callerId.callerNumber.local)) {
    }
    VANTRY_FUZZ_CHECK(plain.recordCounter() == userFile.recordCounter());
    VANTRY_FUZZ_CHECK(plain.matchCount() == userFile.matchCount());
    VANTRY_FUZZ_CHECK(plain.userName() == userFile.userName());
    VANTRY_FUZZ_CHECK(plain.userPassword() == userFile.userPassword());
    VANTRY_FUZZ_CHECK(plain.userLastCallDate() == userFile.userLastCallDate());
  }
  if (userFile.matchCount() == 0) {
    VANTRY_FUZZ_CHECK(verdict == UnknownCaller);
    VANTRY_FUZZ_CHECK(userFile.userName() == UNKNOWN_USER);
    VANTRY_FUZZ_CHECK(userFile.userPassword().empty());
  }

  // The final rules of the run, then the outputs.
  if (verdict < AutoLoginNoPassword && !settings.autoPassword()) {
    verdict = AutoLoginNoPassword;
  }
  if (verdict < NoAutoLogin && !settings.autoLogin()) verdict = NoAutoLogin;
  outputPhase(call);
  VANTRY_FUZZ_CHECK(verdict >= AutoLoginAutoPassword && verdict <= HangUp);
  std::ifstream written(batchPath, std::ios::binary);
  VANTRY_FUZZ_CHECK(written.is_open());
  const std::string text((std::istreambuf_iterator<char>(written)),
                         std::istreambuf_iterator<char>());
  checkBatchFile(text, verdict);
  return 0;
}
