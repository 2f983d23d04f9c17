// The two console streams of a run and the alert prefix written in front of
// every message on the error stream. The error stream is unbuffered and
// flushes standard output before each write, so lines keep their order.
#ifndef VANTRY_PLATFORM_CONSOLE_H_
#define VANTRY_PLATFORM_CONSOLE_H_

#include <ostream>
#include <string>

namespace vantry {

// One BEL character: alerts ring the terminal bell unless NOSOUND is set.
inline constexpr char BEL_PREFIX[] = "\a";

struct Console {
  // Ties `err` to `out` and makes `err` unbuffered.
  Console(std::ostream& out_stream, std::ostream& err_stream)
      : out(out_stream), err(err_stream) {
    err.tie(&out);
    err.setf(std::ios::unitbuf);
  }

  std::ostream& out;
  std::ostream& err;
  std::string alertPrefix = BEL_PREFIX;
};

}  // namespace vantry

#endif  // VANTRY_PLATFORM_CONSOLE_H_
