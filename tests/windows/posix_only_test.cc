// The unit test files a Windows build leaves out, each listed here as a
// skipped test with what it needs of a POSIX system, so a run under Windows
// or Wine shows them instead of silently having fewer tests.
#include <string>

#include <gtest/gtest.h>

#include "support/system.h"

namespace vantry {
namespace {

struct PosixOnlyFile {
  const char* file;
  const char* needs;
};

class PosixOnlyTest : public ::testing::TestWithParam<PosixOnlyFile> {};

TEST_P(PosixOnlyTest, LeftOutOfThisBuild) {
  SKIP_WITHOUT_POSIX(GetParam().file << ": " << GetParam().needs);
  FAIL() << GetParam().file << " belongs in a POSIX build, not here";
}

INSTANTIATE_TEST_SUITE_P(
    Files, PosixOnlyTest,
    ::testing::Values(
        PosixOnlyFile{"src/platform/files_test.cc",
                      "FIFOs, sockets, symbolic and hard links, /dev/null, "
                      "O_NONBLOCK and file modes under a umask"},
        PosixOnlyFile{"src/output/output_file_test.cc",
                      "file modes, symbolic links and FIFOs"},
        PosixOnlyFile{"src/output/output_phase_test.cc",
                      "a file-size limit (setrlimit), file modes and /dev/null"},
        PosixOnlyFile{"src/platform/real_platform_test.cc",
                      "POSIX TZ rules and tm_gmtoff"},
        PosixOnlyFile{"src/vcid/answer_command_test.cc",
                      "the mgetty front end: directories made with a mode, the "
                      "system log and replacing the process"},
        PosixOnlyFile{"src/vcid/screen_command_test.cc",
                      "the mgetty front end and its test board, which starts "
                      "processes the POSIX way"},
        PosixOnlyFile{"src/text/cp437_test.cc",
                      "iconv in the C library, to check the code page table "
                      "against"},
        PosixOnlyFile{"tests/*_test.cc (end-to-end)",
                      "fork, exec, signals and FIFOs; tests/windows/run covers "
                      "the programs under Windows"}),
    [](const ::testing::TestParamInfo<PosixOnlyFile>& info) {
      return "File" + std::to_string(info.index);
    });

}  // namespace
}  // namespace vantry
