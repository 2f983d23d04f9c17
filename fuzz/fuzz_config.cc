// The configuration reader: every line of the input through applyConfigLine,
// and the whole input as a configuration file through readConfigFile.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "fuzz_support.h"

namespace {

using vantry::Settings;

// The configuration file, named with -C: a file in memory, so no input
// waits on a disk.
const vantry::fuzz::MemFile& configFile() {
  // Created on the first call and never deleted, so the one file serves every input and no
  // destructor runs at exit.
  static const vantry::fuzz::MemFile* const file =
      new vantry::fuzz::MemFile("FUZZ.CFG");
  return *file;
}

// Holds for any input, since both reading paths end here: overlong codes, names and key toggles
// must have been cut, and the toggle holds no lower-case ASCII letter.
void checkLimits(const Settings& s) {
  VANTRY_FUZZ_CHECK(s.countryCode().size() <= vantry::DIAL_CODE_MAX);
  VANTRY_FUZZ_CHECK(s.areaCode().size() <= vantry::DIAL_CODE_MAX);
  for (const std::string* name :
       {&s.logFile(), &s.phoneList(), &s.mailerLogFile(), &s.userBbs(),
        &s.loadBbs(), &s.batchFile(), &s.outputFile(), &s.bbsNumberFile(),
        &s.okValidation(), &s.configFileName()}) {
    VANTRY_FUZZ_CHECK(name->size() <= vantry::FILE_NAME_MAX);
  }
  VANTRY_FUZZ_CHECK(s.apwKeyToggle().size() <= vantry::KEY_TOGGLE_MAX);
  for (char c : s.apwKeyToggle()) VANTRY_FUZZ_CHECK(!(c >= 'a' && c <= 'z'));
  VANTRY_FUZZ_CHECK(s.lastCallAge() >= 0);
  for (float minutes : {s.mailerDif(), s.cidDifLow(), s.cidDifHigh()}) {
    // Any comparison with NaN is false, so NaN has to be accepted explicitly; other values must
    // not be negative.
    VANTRY_FUZZ_CHECK(std::isnan(minutes) || minutes >= 0);
  }
  VANTRY_FUZZ_CHECK(s.alertPrefix().empty() || s.alertPrefix() == "\a");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);

  Settings byLine;
  std::string_view rest = input;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    int known = byLine.applyConfigLine(rest.substr(0, end));
    VANTRY_FUZZ_CHECK(known == 0 || known == 1);
    // Without a line feed end is npos, and end + 1 would wrap to 0 and loop forever. "A\n\nB"
    // yields "A", an empty line and "B".
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  checkLimits(byLine);

  // The file must be filled before the command line is parsed and the file read, as the checks
  // below expect it to be readable.
  configFile().fill(input);
  const std::string& configName = configFile().path();
  Settings byFile;
  // argv keeps a pointer into this string, so it must outlive the parse.
  const std::string option = "-C" + configName;
  const char* argv[] = {"vantryp", option.c_str()};
  std::ostringstream out;
  VANTRY_FUZZ_CHECK(byFile.parseCommandLine(2, argv, out) == 1);
  VANTRY_FUZZ_CHECK(byFile.configFileName() == configName);
  VANTRY_FUZZ_CHECK(byFile.configFileReadable());
  VANTRY_FUZZ_CHECK(byFile.readConfigFile(out) == 1);
  checkLimits(byFile);
  return 0;
}
