// Verification's two files: the BBS number file and the Caller ID data
// file, compared with the flag file created or removed to match the code.
//
// Input: settings lines, a "==" line, the BBS number file, a "==" line,
// then the Caller ID data file.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "config/settings.h"
#include "driver/verification.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace vantry;
  static const fuzz::MemFile bbsNumber("bbs-number");
  static const fuzz::MemFile cidData("cid-data");
  static const std::string flag = fuzz::scratchDirectory() + "/VCID.OK";

  auto parts = fuzz::splitParts(data, size, 3);
  Settings settings;
  fuzz::applySettingsPart(settings, parts[0]);
  fuzz::setFile(settings, "BBSNUMBER", bbsNumber.path());
  fuzz::setFile(settings, "OUTPUT", cidData.path());
  fuzz::setFile(settings, "OK_VALIDATION", flag);
  bbsNumber.fill(parts[1]);
  cidData.fill(parts[2]);
  { std::ofstream stale(flag); }  // a flag left from an earlier call

  fuzz::RunContext run(settings);
  const EchoMode debugEcho = settings.debugMode() ? EchoOut : EchoNone;
  int code = verify(settings, run.log, debugEcho, run.platform);

  VANTRY_FUZZ_CHECK(code == 1 || code == 2);  // both files open
  struct stat info {};
  bool flagThere = stat(flag.c_str(), &info) == 0;
  VANTRY_FUZZ_CHECK(flagThere == (code == 1));
  VANTRY_FUZZ_CHECK(run.out.str().find("+Comparing user \"") !=
                    std::string::npos);
  return 0;
}
