/*
 * Generates input files for the benchmarks: a user file, a phone list and a mailer log, each with
 * one caller's entry placed among ordinary ones. The three writers take their paths from
 * scratchFile, whose single directory is created on the first call and removed at program exit.
 * accountPhone supplies the filler numbers of the user file and the phone list. File names carry
 * the requested size, so asking for the same size again truncates and rewrites the same file.
 */
#include "bench_fixtures.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "users/user_record.h"

namespace vantry::bench {
namespace {

// Distance of the caller's record from the end of a large user file.
constexpr std::size_t CALLER_FROM_END = 10;

// Removes the scratch directory and its files when the program ends.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vantry-bench-XXXXXX").string();
    // mkdtemp overwrites the six X characters in pattern itself, so pattern holds the real name
    // only after the call succeeds.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    // The error_code overload reports file system errors without throwing; an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::uint16_t dosDate(const std::tm& day) {
  // std::tm counts years from 1900 and months from 0: 126, 3, 2 becomes 2026, 4, 2.
  return encodeDosDate(DosDate{day.tm_year + 1900, day.tm_mon + 1, day.tm_mday});
}

std::tm localNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return local;
}

// The phone of an ordinary account, in one of the ways sysops write them;
// none of them reduces to the caller's number.
std::string accountPhone(std::size_t index) {
  char text[32];
  // The index splits into an exchange of 200 to 899 and a four-digit subscriber. Index 5 gives
  // 1-905-200-0005; index 500002 gives exchange 250, and its layout adds 100: 416-350-0002.
  unsigned exchange = 200 + static_cast<unsigned>(index / 10000 % 700);
  unsigned subscriber = static_cast<unsigned>(index % 10000);
  switch (index % 4) {
    case 0: std::snprintf(text, sizeof text, "(905) %03u-%04u", exchange, subscriber); break;
    case 1: std::snprintf(text, sizeof text, "1-905-%03u-%04u", exchange, subscriber); break;
    case 2: std::snprintf(text, sizeof text, "416-%03u-%04u", exchange + 100, subscriber); break;
    default: std::snprintf(text, sizeof text, "%03u.%04u", exchange + 100, subscriber); break;
  }
  return text;
}

}  // namespace

std::string scratchFile(const std::string& name) {
  static ScratchDir dir;
  return dir.path() + "/" + name;
}

std::string writeUserFile(std::size_t records) {
  std::string path = scratchFile("users" + std::to_string(records) + ".bbs");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // Indexes count from 0: 1000 records put the caller at 990, ten or fewer at 0. The test also
  // keeps the unsigned subtraction from wrapping.
  std::size_t caller = records > CALLER_FROM_END ? records - CALLER_FROM_END : 0;
  std::uint16_t today = dosDate(localNow());
  for (std::size_t i = 0; i < records; ++i) {
    bool isCaller = i == caller;
    UserFields user;
    user.name = isCaller ? std::string("John Smith") : "User " + std::to_string(i);
    user.city = "Toronto, ON";
    // The user file benchmarks fail unless a scan matches exactly once, so ordinary accounts must
    // not share the caller's number.
    user.phone = isCaller ? CALLER_NUMBER : accountPhone(i);
    user.password = "Secret" + std::to_string(i % 97);
    user.lastCallDate = static_cast<std::uint16_t>(isCaller ? today : today - i % 300);
    user.keys = 0x00000105;  // keys 1, 3 and A
    user.privilege = 20;
    out << encodeUserRecord(user);
  }
  return path;
}

std::string writePhoneList(std::size_t entries) {
  std::string path = scratchFile("phone" + std::to_string(entries) + ".lst");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "; Known callers of the board\r\n";
  // Comparing i + 1 avoids the wrap of entries - 1 at zero. For 100 entries this writes 99 lines,
  // with "-" at i = 24, 49 and 74.
  for (std::size_t i = 0; i + 1 < entries; ++i) {
    out << (i % 25 == 24 ? "- " : "+ ") << accountPhone(i) << ' '
        << accountPhone(i + 500000) << "   ; account " << i << "\r\n";
  }
  out << "+ " << CALLER_NUMBER << " 905-555-9999   ; John Smith\r\n";
  return path;
}

std::string writeMailerLog(std::size_t bytes) {
  static const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // One clock reading feeds the stamps and the DATE and TIME values, so they cannot disagree
  // across a minute or midnight.
  std::tm now = localNow();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, " %02d %s %02d:%02d:%02d BINK ", now.tm_mday,
                MONTHS[now.tm_mon], now.tm_hour, now.tm_min, now.tm_sec);
  char date[16], time[16];
  std::snprintf(date, sizeof date, "%02d%02d", now.tm_mon + 1, now.tm_mday);
  std::snprintf(time, sizeof time, "%02d%02d", now.tm_hour, now.tm_min);

  std::string filler;
  for (int i = 0; filler.size() < 4096; ++i) {
    filler += std::string("+") + stamp + "Session with 1:249/" + std::to_string(i) +
              " ended, 12345 bytes in 3 files\r\n";
    filler += std::string(":") + stamp + "Dialing 1-905-321-" + std::to_string(1000 + i) +
              " attempt " + std::to_string(i % 7) + "\r\n";
  }
  std::string block = std::string(":") + stamp + "RING\r\n" +
                      ":" + stamp + "DATE = " + date + "\r\n" +
                      ":" + stamp + "TIME = " + time + "\r\n" +
                      ":" + stamp + "NMBR = 4165551234\r\n" +
                      ":" + stamp + "NAME = SMITH JOHN\r\n" +
                      "+" + stamp + "CONNECT 28800/ARQ/V34/LAPM/V42BIS\r\n" +
                      "+" + stamp + "Human caller, loading BBS\r\n";

  std::string path = scratchFile("mailer" + std::to_string(bytes) + ".log");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::size_t written = 0;
  while (written + filler.size() + block.size() <= bytes) {
    out << filler;
    written += filler.size();
  }
  // Less than one filler remains here, so one partial copy is enough. The block takes 293 bytes: a
  // 1500-byte log has no whole filler and a rest of 1207. A size below the block's gives 0, and
  // the block is still written whole.
  std::size_t rest = bytes > written + block.size() ? bytes - written - block.size() : 0;
  // Cutting just after a line feed keeps a half line from running into the block.
  std::size_t cut = filler.rfind('\n', rest);
  if (rest > 0 && cut != std::string::npos) out << filler.substr(0, cut + 1);
  out << block;
  return path;
}

}  // namespace vantry::bench
