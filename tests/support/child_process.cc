/*
 * Starts programs as children and collects their output and exit status. add() forks a child that
 * blocks reading a shared gate pipe; release() closes the pipe's write end, and the resulting end
 * of file wakes the waiting children together. wait() releases the gate itself, then drains and
 * reaps the children in the order added. A setup step that fails inside a child shows only as an
 * exit code from 124 to 127. runProcess() is the case of a single child.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vantry::testing {
namespace {

// Resetting to -1 makes a second call harmless, so release() can run from a test, from wait() and
// again from the destructor.
void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Reads both pipes until both report their end, so a child that fills one
// while the other is being read never blocks. A child still running when
// `timeLimitMs` (if positive) has passed is sent SIGTERM; true if it was.
bool drain(pid_t pid, int timeLimitMs, int outFd, int errFd, std::string& out,
           std::string& err) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(timeLimitMs);
  bool terminated = false;
  struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 2;
  char buffer[4096];
  while (open > 0) {
    int timeout = -1;
    if (timeLimitMs > 0 && !terminated) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - Clock::now());
      // Zero, not a negative number, once the deadline has passed: poll() would take a negative
      // timeout as waiting forever.
      timeout = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    const int ready = ::poll(fds, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return terminated;
    }
    // poll() returns 0 only on a timeout. After the signal the loop goes on without a limit,
    // collecting what the child still writes until both pipes end.
    if (ready == 0) {
      ::kill(pid, SIGTERM);
      terminated = true;
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // poll() skips negative descriptors, so the finished pipe drops out while the other is
        // still read; the caller closes the real descriptor.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  return terminated;
}

}  // namespace

ChildGroup::ChildGroup() {
  if (::pipe2(gate_, O_CLOEXEC) != 0) {
    std::perror("pipe2");
    std::abort();
  }
}

// Without a prior wait() the children still run: the gate opens, and closing the read ends before
// waitpid() keeps a child from blocking forever on a full pipe.
ChildGroup::~ChildGroup() {
  release();
  for (Child& child : children_) {
    closeFd(child.outFd);
    closeFd(child.errFd);
    if (child.pid > 0) ::waitpid(child.pid, nullptr, 0);
  }
  closeFd(gate_[0]);
}

std::size_t ChildGroup::add(const std::string& program,
                            const std::vector<std::string>& args,
                            const std::string& directory,
                            const ChildOptions& options) {
  int out[2];
  int err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    std::perror("pipe2");
    std::abort();
  }
  // Built before the fork, so the child allocates nothing before execve(). argv points into words,
  // which must not change once the pointers are taken.
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The environment as it is, but for the locale the options give.
  std::string locale = "LC_ALL=" + options.locale;
  std::vector<char*> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string_view(*entry).substr(0, 7) != "LC_ALL=") environment.push_back(*entry);
  }
  environment.push_back(locale.data());
  environment.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid == 0) {
    // The child: wait at the gate, then become the program.
    ::close(gate_[1]);
    char byte;
    // The child closed its own copy of the write end above; had it kept it, the end of file that
    // opens the gate would never come.
    while (::read(gate_[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
    if (::chdir(directory.c_str()) != 0) _exit(126);
    if (options.umask >= 0) ::umask(static_cast<mode_t>(options.umask));
    if (!options.readOnlyDirectory.empty()) {
      const char* dir = options.readOnlyDirectory.c_str();
      // The mounts are made private first, so that no change spreads to the machine. Read-only
      // needs its own remount, since Linux ignores that flag on the first bind.
      if (::unshare(CLONE_NEWNS) != 0 ||
          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount(dir, dir, nullptr, MS_BIND, nullptr) != 0 ||
          ::mount(nullptr, dir, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                  nullptr) != 0) {
        _exit(kNoPrivateMount);
      }
      // The working directory, taken before the mount, still led to the
      // writable one.
      if (::chdir(directory.c_str()) != 0) _exit(126);
    }
    if (options.runAsUid >= 0) {
      const auto id = static_cast<uid_t>(options.runAsUid);
      // Groups go before the user id, since after setuid() the process no longer has the right to
      // change them. The mount above needs root too, so it comes earlier.
      if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) {
        _exit(125);
      }
    }
    if (options.fileSizeLimit >= 0) {
      // A write past the limit then fails with EFBIG instead of killing
      // the child with SIGXFSZ, unless the kill is wanted.
      struct sigaction action {};
      action.sa_handler = options.fileSizeLimitKills ? SIG_DFL : SIG_IGN;
      ::sigaction(SIGXFSZ, &action, nullptr);
      struct rlimit limit {};
      limit.rlim_cur = static_cast<rlim_t>(options.fileSizeLimit);
      limit.rlim_max = static_cast<rlim_t>(options.fileSizeLimit);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    ::execve(program.c_str(), argv.data(), environment.data());
    _exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  if (pid < 0) {
    std::perror("fork");
    std::abort();
  }
  children_.push_back({pid, out[0], err[0], options.timeLimitMs});
  return children_.size() - 1;
}

void ChildGroup::release() { closeFd(gate_[1]); }

std::vector<ProcessResult> ChildGroup::wait() {
  release();
  std::vector<ProcessResult> results(children_.size());
  for (std::size_t i = 0; i < children_.size(); ++i) {
    Child& child = children_[i];
    results[i].timedOut = drain(child.pid, child.timeLimitMs, child.outFd,
                                child.errFd, results[i].out, results[i].err);
    closeFd(child.outFd);
    closeFd(child.errFd);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Marks the child as reaped, so the destructor does not wait for a process id that may have
    // been reused.
    child.pid = -1;
    if (WIFEXITED(status)) results[i].code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) results[i].signal = WTERMSIG(status);
  }
  return results;
}

ProcessResult runProcess(const std::string& program,
                         const std::vector<std::string>& args,
                         const std::string& directory,
                         const ChildOptions& options) {
  ChildGroup group;
  group.add(program, args, directory, options);
  return group.wait().front();
}

}  // namespace vantry::testing
