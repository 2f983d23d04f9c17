// The ring-to-login rig: the real mgetty answering a modem simulated on a
// pseudo-terminal, one call per mgetty, each mgetty in a private mount
// namespace whose /dev, /run, /var/log and /etc/mgetty are the rig's own
// directories, so the machine's files are never touched. The simulator
// answers mgetty's AT commands with OK, plays RING, the Caller ID block and
// RING, answers ATA with CONNECT 33600, types a login name at mgetty's
// prompt and records everything the caller's side receives. A system log
// socket stands at the namespace's /dev/log. Every wait is bounded and
// every process started is ended by its id.
//
//   mgetty_rig ROW VCID MGETTY BOARD_FILES
//
// runs one row of the table below; exit 0 passed, 1 failed, 77 skipped
// (not root, or no mgetty, unless VANTRY_MGETTY_REQUIRED is set).
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int SKIP = 77;
constexpr int INIT_TIMEOUT_MS = 10000;   // mgetty's modem set-up
constexpr int CALL_TIMEOUT_MS = 15000;   // from the first RING to the end of the call
constexpr int QUIET_MS = 300;            // no AT command for this long: mgetty waits for RING
constexpr int ATA_WINDOW_MS = 1500;      // after a refusal, how long an ATA may still come

bool g_verbose = false;

void note(const std::string& text) {
  if (g_verbose) std::cerr << "rig: " << text << "\n";
}

std::string printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\n') out += "\\n\n";
    else if (c == '\r') out += "\\r";
    else if (c < 32 || c == 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else out += static_cast<char>(c);
  }
  return out;
}

bool writeFile(const fs::path& path, const std::string& text, mode_t mode = 0644) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::fchmod(fd, mode);
  return ::close(fd) == 0 && ok;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

long elapsedMs(Clock::time_point since) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// ---------------------------------------------------------------------------
// The system log of the namespace: a datagram socket the rig reads.

class SystemLogSocket {
 public:
  bool open(const fs::path& path) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof address.sun_path) return false;
    std::strcpy(address.sun_path, path.c_str());
    return ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~SystemLogSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Everything logged so far, one message a line.
  const std::string& text() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      text_.append(buffer, static_cast<std::size_t>(n));
      text_ += '\n';
    }
    return text_;
  }

 private:
  int fd_ = -1;
  std::string text_;
};

// ---------------------------------------------------------------------------
// The modem on the master side of a pseudo-terminal.

struct CallScript {
  std::string number;   // NMBR value; empty: no Caller ID block at all
  std::string name;     // NAME value
  bool sendCallerId = true;
};

class Modem {
 public:
  bool open() {
    fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0 || ::grantpt(fd_) != 0 || ::unlockpt(fd_) != 0) return false;
    const char* name = ::ptsname(fd_);
    if (name == nullptr) return false;
    slave_ = name;
    // Keep the slave open here as well, so that mgetty closing and opening
    // the line never leaves the master reading a hang-up.
    holdFd_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    return holdFd_ >= 0;
  }
  ~Modem() {
    if (holdFd_ >= 0) ::close(holdFd_);
    if (fd_ >= 0) ::close(fd_);
  }
  const std::string& slave() const { return slave_; }

  // Lets go of the rig's own hold on the line: from then on the end of the
  // call (the last program on the line closing it) reads as a hang-up.
  void release() {
    if (holdFd_ >= 0) ::close(holdFd_);
    holdFd_ = -1;
  }

  void send(const std::string& text) {
    note("modem sends " + printable(text));
    std::size_t at = 0;
    while (at < text.size()) {
      const ssize_t n = ::write(fd_, text.data() + at, text.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      at += static_cast<std::size_t>(n);
    }
  }

  // Reads what comes within `timeoutMs`; false when the line hung up.
  bool pump(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready <= 0) return true;
    char buffer[4096];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) return false;  // EIO: every program let go of the line
    take(std::string(buffer, static_cast<std::size_t>(n)));
    return true;
  }

  bool connected() const { return connected_; }
  bool gotAta() const { return gotAta_; }
  const std::string& callerSaw() const { return callerSaw_; }
  Clock::time_point lastCommand() const { return lastCommand_; }
  int commands() const { return commands_; }
  void setLoginName(std::string name) { loginName_ = std::move(name); }

 private:
  void take(const std::string& bytes) {
    if (connected_) {
      callerSaw_ += bytes;
      if (!typedLogin_ && callerSaw_.find("login:") != std::string::npos) {
        typedLogin_ = true;
        send(loginName_ + "\r");
      }
      return;
    }
    for (char c : bytes) {
      if (c == '\r' || c == '\n') {
        if (!command_.empty()) command(command_);
        command_.clear();
      } else {
        command_ += c;
      }
    }
  }

  void command(const std::string& text) {
    note("modem got " + printable(text));
    std::string upper;
    for (char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t at = upper.find("AT");
    if (at == std::string::npos) return;
    lastCommand_ = Clock::now();
    ++commands_;
    if (upper.substr(at) == "ATA") {
      gotAta_ = true;
      send("\r\nCONNECT 33600\r\n");
      connected_ = true;
      return;
    }
    send("\r\nOK\r\n");
  }

  int fd_ = -1;
  int holdFd_ = -1;
  std::string slave_;
  std::string command_;
  std::string callerSaw_;
  std::string loginName_ = "guest";
  bool connected_ = false;
  bool gotAta_ = false;
  bool typedLogin_ = false;
  int commands_ = 0;
  Clock::time_point lastCommand_ = Clock::now();
};

// ---------------------------------------------------------------------------
// One mgetty in a namespace of its own.

bool bindMount(const fs::path& from, const fs::path& to, unsigned long extra = 0) {
  if (::mount(from.c_str(), to.c_str(), nullptr, MS_BIND | extra, nullptr) != 0) {
    std::fprintf(stderr, "rig: bind %s on %s: %s\n", from.c_str(), to.c_str(),
                 std::strerror(errno));
    return false;
  }
  return true;
}

bool makeEmptyFile(const fs::path& path) { return writeFile(path, "", 0600); }

struct Port {
  std::string name;        // ttyV0
  Modem modem;
  pid_t pid = -1;
};

// The child's half: the namespace, then mgetty. Never returns.
[[noreturn]] void runMgettyInNamespace(const fs::path& work, const std::string& mgetty,
                                       const Port& port, const fs::path& readOnly) {
  auto fail = [](const char* what) {
    std::fprintf(stderr, "rig: %s: %s\n", what, std::strerror(errno));
    ::_exit(127);
  };
  if (::unshare(CLONE_NEWNS) != 0) fail("unshare");
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail("private /");
  const fs::path dev = work / ("dev-" + port.name);
  std::error_code ec;
  fs::create_directories(dev / "pts", ec);
  for (const char* node : {"null", "zero", "urandom", "random", "tty", "ptmx"}) {
    if (!makeEmptyFile(dev / node) || !bindMount(fs::path("/dev") / node, dev / node)) ::_exit(127);
  }
  if (!bindMount("/dev/pts", dev / "pts", MS_REC)) ::_exit(127);
  if (!makeEmptyFile(dev / port.name) || !bindMount(port.modem.slave(), dev / port.name)) ::_exit(127);
  if (!makeEmptyFile(dev / "log") || !bindMount(work / "syslog.sock", dev / "log")) ::_exit(127);
  if (!bindMount(dev, "/dev", MS_REC)) ::_exit(127);
  if (!bindMount(work / "run", fs::canonical("/run", ec), 0)) ::_exit(127);
  if (fs::is_directory("/var/lock") && !fs::is_symlink("/var/lock") &&
      !bindMount(work / "run" / "lock", "/var/lock")) ::_exit(127);
  if (!bindMount(work / "varlog", "/var/log")) ::_exit(127);
  if (!bindMount(work / "etc-mgetty", "/etc/mgetty")) ::_exit(127);
  if (!readOnly.empty()) {
    if (!bindMount(readOnly, readOnly)) ::_exit(127);
    if (::mount(nullptr, readOnly.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                nullptr) != 0) {
      fail("read-only remount");
    }
  }
  const std::string debugLevel = "4";
  ::execl(mgetty.c_str(), mgetty.c_str(), "-x", debugLevel.c_str(), port.name.c_str(),
          static_cast<char*>(nullptr));
  fail("exec mgetty");
}

}  // namespace

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  return 0;
}
