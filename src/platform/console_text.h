// The console in the character set it shows. The programs write the
// board's text (names and cities from the user file, lines of the activity
// log, the start-up screen's box) in code page 437, as the board keeps it;
// on a console that shows UTF-8 every byte from 128 up is converted as it
// is written, so names read right and columns counted in bytes line up in
// characters. Files are never converted: they keep the board's bytes.
#ifndef VANTRY_PLATFORM_CONSOLE_TEXT_H_
#define VANTRY_PLATFORM_CONSOLE_TEXT_H_

#include <ostream>
#include <streambuf>

namespace vantry {

// Passes what is written on to `target`, code page 437 converted to UTF-8.
class Utf8ConsoleBuffer : public std::streambuf {
 public:
  explicit Utf8ConsoleBuffer(std::streambuf* target) : target_(target) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  std::streambuf* target_;
};

// While it lives, `out` and `err` write UTF-8 when `convert` is true (see
// Platform::consoleTakesUtf8) and are left as they are otherwise.
class ConsoleCharset {
 public:
  ConsoleCharset(std::ostream& out, std::ostream& err, bool convert);
  ~ConsoleCharset();
  ConsoleCharset(const ConsoleCharset&) = delete;
  ConsoleCharset& operator=(const ConsoleCharset&) = delete;

 private:
  std::ostream& out_;
  std::ostream& err_;
  std::streambuf* oldOut_;
  std::streambuf* oldErr_;
  Utf8ConsoleBuffer outBuffer_;
  Utf8ConsoleBuffer errBuffer_;
  bool converting_;
};

}  // namespace vantry

#endif  // VANTRY_PLATFORM_CONSOLE_TEXT_H_
