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
constexpr char WAITING_MARK[] = "waiting...";  // mgetty's log: set up, waiting for a call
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

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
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
                                       const Port& port, const fs::path& readOnly,
                                       const char* inheritedName) {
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
  if (inheritedName != nullptr) ::setenv("CALLER_NAME", inheritedName, 1);
  const std::string debugLevel = "4";
  ::execl(mgetty.c_str(), mgetty.c_str(), "-x", debugLevel.c_str(), port.name.c_str(),
          static_cast<char*>(nullptr));
  fail("exec mgetty");
  ::_exit(127);
}


// ---------------------------------------------------------------------------
// The table of calls.

struct PortCall {
  std::string port;          // ttyV0
  std::string number;        // NMBR value
  std::string name;          // NAME value
  bool callerId = true;      // the modem sends a Caller ID block
  bool configured = true;    // DIR/<port>.cfg exists
};

struct Row {
  const char* name;
  std::vector<PortCall> calls;
  bool screen = false;             // vcid screen as the cnd-program
  bool earlierBatchReadOnly = false;  // an earlier batch file in a read-only directory
  // Set in mgetty's environment, which passes it on to the login program
  // when the modem reported no name of its own.
  const char* inheritedName = nullptr;
};

const Row ROWS[] = {
    {"john_alias", {{"ttyV0", "9055559999", "JOHN DOE"}}},
    {"unknown_number", {{"ttyV0", "5557777", "SOMEONE ELSE"}}},
    {"no_caller_id", {{"ttyV0", "", "", false}}},
    {"private_caller", {{"ttyV0", "P", ""}}},
    {"barred_screened", {{"ttyV0", "5556666", "PRANKSTER"}}, true},
    {"two_ports", {{"ttyV0", "9055559999", "JOHN DOE"}, {"ttyV1", "5552222", "MARY MAJOR"}}},
    {"no_configuration", {{"ttyV2", "9055559999", "JOHN DOE", true, false}}},
    {"hostile_name", {{"ttyV0", "9055559999", ""}}, false, false,
     "EVIL\x1b[2J\r\n: 17 Dec 23:05:09 MGTY NMBR = 5556666"},
    {"earlier_batch_unwritable", {{"ttyV0", "5557777", "SOMEONE ELSE"}}, false, true},
};

constexpr char JOHN_KEYS[] = "[-jJohn Doe;Y;DOEJOHN7;]";
constexpr char MARY_KEYS[] = "[-jMary Major;Y;MARYM55;]";
constexpr char PLAIN_START[] = "BBS started with 3 arguments";
constexpr char HANG_UP[] = "Hanging-up on private/rejected caller!";
constexpr char EARLIER_SECRET[] = "OLDPASS1";
constexpr char LOGIN_NAME[] = "guest";

std::string twoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

std::string portConfig(const std::string& port) {
  return "VANTRYCIDLOG   Vantry.log\n"
         "LOGLEVEL       5\n"
         "MAILERLOGFILE  " + port + ".mailer.log\n"
         "PHONELIST      PhoneList.txt\n"
         "USER_BBS       User.Bbs\n"
         "BATCH          batch/" + port + ".sh\n"
         "BATCH_SHELL    SH\n"
         "OUTPUT         " + port + ".cid\n"
         "LOAD_BBS       ./stand-in-bbs -w -p1 -b38400\n"
         "COUNTRY_CODE   1\n"
         "AREA_CODE      416\n"
         "AUTOLOGIN\n"
         "AUTOPASSWORD\n"
         "APW_KEYTOGGLE  X\n";
}

struct Failures {
  int count = 0;
  void check(bool ok, const std::string& what) {
    if (!ok) {
      ++count;
      std::cerr << "FAILED: " << what << "\n";
    }
  }
};

// Ends a process the rig started, by its id, and reaps it (bounded).
void endProcess(pid_t pid) {
  if (pid <= 0) return;
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) == pid) return;
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return;
    ::usleep(20000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
}

int runRow(const Row& row, const fs::path& work, const std::string& vcid,
           const std::string& mgetty, const fs::path& boardFiles) {
  std::error_code ec;
  const fs::path board = work / "board";
  for (const fs::path& dir : {board / "batch", work / "run" / "lock", work / "varlog" / "mgetty",
                              work / "etc-mgetty"}) {
    fs::create_directories(dir, ec);
  }
  ::chmod((work / "run" / "lock").c_str(), 01777);
  for (const char* file : {"PhoneList.txt", "users.csv", "stand-in-bbs"}) {
    fs::copy_file(boardFiles / file, board / file, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::cerr << "rig: cannot copy " << file << ": " << ec.message() << "\n";
      return 1;
    }
  }
  const std::string mkusers = "'" + vcid + "' mkusers '" + (board / "users.csv").string() +
                              "' '" + (board / "User.Bbs").string() + "' > /dev/null";
  if (std::system(mkusers.c_str()) != 0) {
    std::cerr << "rig: vcid mkusers failed\n";
    return 1;
  }
  writeFile(board / "Vantry.log", "");
  for (const PortCall& call : row.calls) {
    if (call.configured) writeFile(board / (call.port + ".cfg"), portConfig(call.port));
  }
  if (row.earlierBatchReadOnly) {
    writeFile(board / "batch" / "ttyV0.sh",
              "#!/bin/sh\n./stand-in-bbs -w -p1 -b38400 '-jJane Earlier;Y;" +
                  std::string(EARLIER_SECRET) + ";'\n",
              0600);
  }

  // mgetty's own files: its configuration, the login dispatcher (root's,
  // mode 0600, or mgetty falls back to /bin/login) and an issue file.
  std::string config = "debug 4\n";
  for (const PortCall& call : row.calls) {
    config += "port " + call.port + "\n"
              "  speed 38400\n"
              "  data-only yes\n"
              "  rings 2\n"
              "  issue-file /etc/mgetty/issue\n"
              "  login-prompt login: \n"
              "  login-time 30\n"
              "  login-conf-file /etc/mgetty/login.config\n";
    if (row.screen) config += "  cnd-program " + vcid + " screen " + board.string() + "\n";
  }
  writeFile(work / "etc-mgetty" / "mgetty.config", config);
  writeFile(work / "etc-mgetty" / "login.config",
            "*\t-\t-\t" + vcid + " answer " + board.string() + "\n", 0600);
  writeFile(work / "etc-mgetty" / "issue", "Rig BBS line\n");

  SystemLogSocket systemLog;
  if (!systemLog.open(work / "syslog.sock")) {
    std::cerr << "rig: cannot open the system log socket: " << std::strerror(errno) << "\n";
    return 1;
  }

  std::vector<Port> ports(row.calls.size());
  for (std::size_t i = 0; i < ports.size(); ++i) {
    ports[i].name = row.calls[i].port;
    ports[i].modem.setLoginName(LOGIN_NAME);
    if (!ports[i].modem.open()) {
      std::cerr << "rig: no pseudo-terminal: " << std::strerror(errno) << "\n";
      return 1;
    }
  }
  const fs::path readOnly = row.earlierBatchReadOnly ? board / "batch" : fs::path();
  const Clock::time_point started = Clock::now();
  for (Port& port : ports) {
    port.pid = ::fork();
    if (port.pid == 0) runMgettyInNamespace(work, mgetty, port, readOnly, row.inheritedName);
    if (port.pid < 0) {
      std::cerr << "rig: fork: " << std::strerror(errno) << "\n";
      return 1;
    }
  }
  auto endAll = [&ports]() {
    for (Port& port : ports) endProcess(port.pid);
  };

  // mgetty sets the modem up, then logs that it waits for a call.
  bool settled = false;
  while (!settled && elapsedMs(started) < INIT_TIMEOUT_MS) {
    settled = true;
    for (Port& port : ports) {
      port.modem.pump(20);
      const std::string log = readFile(work / "varlog" / "mgetty" / ("mg_" + port.name + ".log"));
      if (!contains(log, WAITING_MARK)) settled = false;
    }
  }
  Failures failures;
  if (!settled) {
    endAll();
    failures.check(false, "mgetty set up every modem within the time");
    return 1;
  }

  // The call: RING, the Caller ID block, RING; on every port at once.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  const Clock::time_point ringing = Clock::now();
  for (std::size_t i = 0; i < ports.size(); ++i) {
    const PortCall& call = row.calls[i];
    ports[i].modem.release();
    std::string text = "\r\nRING\r\n";
    if (call.callerId) {
      text += "\r\nDATE = " + twoDigits(local.tm_mon + 1) + twoDigits(local.tm_mday) +
              "\r\nTIME = " + twoDigits(local.tm_hour) + twoDigits(local.tm_min) +
              "\r\nNMBR = " + call.number + "\r\n";
      if (!call.name.empty()) text += "NAME = " + call.name + "\r\n";
    }
    ports[i].modem.send(text);
  }
  for (int i = 0; i < 10; ++i) {
    for (Port& port : ports) port.modem.pump(10);
  }
  for (Port& port : ports) port.modem.send("\r\nRING\r\n");

  // Until every line has hung up (or, after a refusal, no ATA has come).
  std::vector<bool> over(ports.size(), false);
  while (elapsedMs(ringing) < CALL_TIMEOUT_MS) {
    bool all = true;
    for (std::size_t i = 0; i < ports.size(); ++i) {
      if (!over[i]) over[i] = !ports[i].modem.pump(20);
      all = all && over[i];
    }
    if (all) break;
    if (row.screen && contains(systemLog.text(), "refused before answering") &&
        elapsedMs(ringing) > ATA_WINDOW_MS) {
      break;
    }
  }
  const long callMs = elapsedMs(ringing);
  endAll();

  // What the caller saw, and what the logs hold.
  const std::string activity = readFile(board / "Vantry.log");
  const std::string syslogText = systemLog.text();
  for (std::size_t i = 0; i < ports.size(); ++i) {
    std::cout << "caller on " << ports[i].name << " saw:\n"
              << printable(ports[i].modem.callerSaw()) << "\n";
  }
  std::cout << "system log:\n" << printable(syslogText) << "\n";
  std::cout << "call took " << callMs << " ms from the first RING\n";

  const std::string& saw = ports[0].modem.callerSaw();
  const std::string name = row.name;
  if (name == "john_alias") {
    failures.check(contains(saw, JOHN_KEYS), "John's keystrokes as one argument");
  } else if (name == "unknown_number" || name == "no_caller_id") {
    failures.check(contains(saw, PLAIN_START), "the BBS starts without keystrokes");
    failures.check(!contains(saw, "-j"), "no keystrokes");
  } else if (name == "private_caller") {
    failures.check(contains(saw, HANG_UP), "the hang-up text");
    failures.check(!contains(saw, "BBS started"), "the BBS never starts");
  } else if (name == "barred_screened") {
    failures.check(!ports[0].modem.gotAta(), "mgetty never sent ATA");
    failures.check(contains(syslogText, "refused before answering"), "the refusal in the system log");
    failures.check(contains(activity, "+Port ttyV0") || contains(activity, "Port ttyV0"),
                   "the refusal's paragraph names the port");
    failures.check(contains(activity, "HANGING-UP ON CALLER"), "the refusal counts as a hang-up");
  } else if (name == "two_ports") {
    failures.check(contains(saw, JOHN_KEYS) && !contains(saw, MARY_KEYS), "John on ttyV0");
    const std::string& second = ports[1].modem.callerSaw();
    failures.check(contains(second, MARY_KEYS) && !contains(second, JOHN_KEYS), "Mary on ttyV1");
    failures.check(contains(activity, "Port ttyV0\r\n") && contains(activity, "Port ttyV1\r\n"),
                   "both runs in the activity log");
    std::istringstream lines(activity);
    for (std::string line; std::getline(lines, line);) {
      // Empty, or the level character, " DD Mon HH:MM:SS VCID " and text.
      const bool whole = line.empty() || line == "\r" ||
                         (line.size() > 23 && line[1] == ' ' && line[11] == ':' &&
                          line[14] == ':' && line.substr(17, 6) == " VCID " &&
                          line.back() == '\r' &&
                          line.find('\r') == line.size() - 1);
      failures.check(whole, "a whole line in the activity log: " + printable(line));
    }
  } else if (name == "no_configuration") {
    const std::size_t typed = saw.find(std::string(LOGIN_NAME));
    const std::string after = typed == std::string::npos ? saw : saw.substr(typed + 5);
    failures.check(after.find_first_not_of("\r\n") == std::string::npos,
                   "nothing reaches the caller after the login name");
    failures.check(contains(syslogText, "ttyV2.cfg"), "the reason in the system log");
  } else if (name == "hostile_name") {
    failures.check(contains(saw, JOHN_KEYS), "John still identified by his number");
    for (const fs::path& file : {board / "Vantry.log", board / "ttyV0.mailer.log",
                                 board / "batch" / "ttyV0.sh.out"}) {
      const std::string text = readFile(file);
      failures.check(!text.empty(), "written: " + file.string());
      failures.check(text.find('\x1b') == std::string::npos, "no ESC in " + file.string());
      failures.check(!contains(text, "NMBR = 5556666"), "no forged line in " + file.string());
    }
    failures.check(syslogText.find('\x1b') == std::string::npos, "no ESC in the system log");
    failures.check(contains(syslogText, "CALLER_NAME \"EVIL^[[2J^M^J") &&
                       contains(syslogText, "holds a control character: left out"),
                   "the name left out, shown in carets, in the system log");
  } else if (name == "earlier_batch_unwritable") {
    failures.check(contains(saw, PLAIN_START), "the BBS starts without keystrokes");
    failures.check(!contains(saw, EARLIER_SECRET), "the earlier keystrokes never reach the BBS");
  }
  if (name != "barred_screened") {
    for (std::size_t i = 0; i < ports.size(); ++i) {
      failures.check(ports[i].modem.gotAta(), "mgetty answered " + ports[i].name);
    }
  }
  return failures.count == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: mgetty_rig ROW VCID MGETTY BOARD_FILES\n";
    return 2;
  }
  g_verbose = std::getenv("VANTRY_RIG_VERBOSE") != nullptr;
  const bool required = std::getenv("VANTRY_MGETTY_REQUIRED") != nullptr;
  const std::string rowName = argv[1];
  const Row* row = nullptr;
  for (const Row& candidate : ROWS) {
    if (rowName == candidate.name) row = &candidate;
  }
  if (row == nullptr) {
    std::cerr << "mgetty_rig: no row " << rowName << "\n";
    return 2;
  }
  if (::geteuid() != 0 || ::access(argv[3], X_OK) != 0) {
    std::cerr << "mgetty_rig: needs root and " << argv[3] << "\n";
    return required ? 1 : SKIP;
  }
  char pattern[] = "/tmp/vantry-mgetty-rig.XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const fs::path work = pattern;
  const int code = runRow(*row, work, fs::absolute(argv[2]).string(), argv[3],
                          fs::absolute(argv[4]));
  if (code != 0 || std::getenv("VANTRY_RIG_KEEP") != nullptr) {
    std::cerr << "mgetty_rig: files kept in " << work << "\n";
    if (code == 0) return 0;
    return code;
  }
  std::error_code ec;
  fs::remove_all(work, ec);
  return code;
}
