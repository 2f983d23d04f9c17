// Runs the built program as a separate process, as the mailer's event batch
// would: its own working directory, both console streams captured, the exit
// code kept. Several children can be made ready first and then released at
// the same moment.
#ifndef VANTRY_TESTS_SUPPORT_CHILD_PROCESS_H_
#define VANTRY_TESTS_SUPPORT_CHILD_PROCESS_H_

#include <sys/types.h>

#include <string>
#include <vector>

namespace vantry::testing {

struct ProcessResult {
  int code = -1;       // the exit code; -1 when the child did not exit normally
  int signal = 0;      // the signal that ended it, if one did
  bool timedOut = false;  // it outlived its time limit and was terminated
  std::string out;
  std::string err;
};

struct ChildOptions {
  // When not negative, the largest file the child may write, in bytes: a
  // write beyond it fails as on a full disk (for root too).
  long long fileSizeLimit = -1;
  // When positive, the child is sent SIGTERM once it has run this many
  // milliseconds (counted from the wait), as a watchdog would.
  int timeLimitMs = -1;
  // With fileSizeLimit: a write past the limit kills the child (SIGXFSZ)
  // in the middle of its work, instead of failing.
  bool fileSizeLimitKills = false;
  // When not negative, the child's umask.
  int umask = -1;
  // The child's LC_ALL: the C locale unless a test asks for another, so
  // that the console's character set never depends on the machine's.
  std::string locale = "C";
  // When not negative, the child runs as this user and group (set by a
  // test running as root), with no supplementary groups.
  int runAsUid = -1;
  // When not empty, the child gets a private mount namespace in which this
  // directory is bound read-only; the machine's own mounts are untouched.
  // A child that cannot make it (no root) exits with kNoPrivateMount.
  std::string readOnlyDirectory;
};

// The exit code of a child that could not make its private mount.
inline constexpr int kNoPrivateMount = 124;

// A group of children that wait at a common gate until release(); each
// then runs `program` with `args` in `directory`.
class ChildGroup {
 public:
  ChildGroup();
  ~ChildGroup();
  ChildGroup(const ChildGroup&) = delete;
  ChildGroup& operator=(const ChildGroup&) = delete;

  // Forks one more child, held at the gate. Returns its index.
  std::size_t add(const std::string& program,
                  const std::vector<std::string>& args,
                  const std::string& directory,
                  const ChildOptions& options = {});

  // Opens the gate: every child added so far starts at once.
  void release();

  // Collects every child's output and exit status, in the order added.
  std::vector<ProcessResult> wait();

 private:
  struct Child {
    pid_t pid = -1;
    int outFd = -1;
    int errFd = -1;
    int timeLimitMs = -1;
  };
  int gate_[2] = {-1, -1};
  std::vector<Child> children_;
};

// Runs one child to its end.
ProcessResult runProcess(const std::string& program,
                         const std::vector<std::string>& args,
                         const std::string& directory,
                         const ChildOptions& options = {});

}  // namespace vantry::testing

#endif  // VANTRY_TESTS_SUPPORT_CHILD_PROCESS_H_
