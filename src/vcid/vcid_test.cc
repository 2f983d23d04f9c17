/*
 * Runs vcid's entry point with given words and checks the exit code and both output streams. It
 * covers the general help, help for one command, the version and the usage errors, with a fake
 * platform behind each run.
 */
#include "vcid/vcid.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/fake_platform.h"

namespace vantry {
namespace {

struct Result {
  int code;
  std::string out;
  std::string err;
};

// Each call has its own platform and streams, so runs do not affect each other. The overload used
// here takes the system's process services, not fakes.
Result run(const std::vector<std::string>& args) {
  testing::FakePlatform platform;
  std::ostringstream out;
  std::ostringstream err;
  const int code = runVcid(args, out, err, platform);
  return {code, out.str(), err.str()};
}

TEST(RunVcid, HelpListsTheCommands) {
  // The first entry spells out its type so that the braces after it are read as vectors too.
  for (const auto& args : {std::vector<std::string>{"--help"}, {"help"}, {"-h"}}) {
    const Result result = run(args);
    EXPECT_EQ(result.code, 0);
    EXPECT_NE(result.out.find("ring NUMBER"), std::string::npos);
    EXPECT_NE(result.out.find("mkusers CSV OUT"), std::string::npos);
    EXPECT_NE(result.out.find("users [FILE]"), std::string::npos);
    EXPECT_NE(result.out.find("explain NUMBER"), std::string::npos);
    EXPECT_EQ(result.err, "");
  }
}

TEST(RunVcid, HelpForOneCommandIsThatCommandsHelp) {
  const Result result = run({"help", "mkusers"});
  EXPECT_EQ(result.code, 0);
  // rfind with position 0 can match only at the very start, so 0 means the output begins with this
  // line.
  EXPECT_EQ(result.out.rfind("Usage: vcid mkusers [--record 460|468] CSV OUT\n", 0), 0u);
  EXPECT_EQ(run({"mkusers", "--help"}).out, result.out);
}

TEST(RunVcid, VersionIsOneLineOnStandardOutput) {
  for (const auto& args : {std::vector<std::string>{"--version"}, {"-V"}}) {
    const Result result = run(args);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, "vcid (Vantry-CID/2) 1.01\n");
    EXPECT_EQ(result.err, "");
  }
  EXPECT_NE(run({"--help"}).out.find("--version"), std::string::npos);
}

TEST(RunVcid, UsageErrors) {
  // A call without words prints the help as an error, so `out` must stay empty.
  const Result none = run({});
  EXPECT_EQ(none.code, 2);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err.rfind("Usage: vcid COMMAND", 0), 0u);

  const Result unknown = run({"dial", "555"});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_EQ(unknown.err, "vcid: unknown command \"dial\" (try vcid --help)\n");

  // Here the message ends without the "try vcid --help" hint, which is given only when the unknown
  // word is the command itself.
  const Result unknownHelp = run({"help", "dial"});
  EXPECT_EQ(unknownHelp.code, 2);
  EXPECT_EQ(unknownHelp.err, "vcid: unknown command \"dial\"\n");
}

}  // namespace
}  // namespace vantry
