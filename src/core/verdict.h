// The run's outcome level. It is also the exit code of a normal run.
#ifndef VANTRY_CORE_VERDICT_H_
#define VANTRY_CORE_VERDICT_H_

#include <cstdint>

namespace vantry {

enum Verdict : std::uint8_t {
  VerdictNone = 0,
  AutoLoginAutoPassword = 1,
  AutoLoginNoPassword = 2,
  NoAutoLogin = 3,
  UnknownCaller = 4,
  HangUp = 5,
};

// Raise to N: a lower level becomes `level`; a higher one stays.
inline void raiseTo(Verdict& verdict, Verdict level) {
  if (verdict < level) verdict = level;
}

}  // namespace vantry

#endif  // VANTRY_CORE_VERDICT_H_
