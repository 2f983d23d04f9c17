// The outcome of screening a caller's number against the phone list.
#ifndef VANTRY_CORE_LIST_STATUS_H_
#define VANTRY_CORE_LIST_STATUS_H_

#include <cstdint>

namespace vantry {

enum ListStatus : std::int16_t {
  Twit = -2,        // a "-" entry names the caller
  Unreadable = -1,  // the phone list cannot be read
  NotListed = 0,    // no entry names the caller (or the list was not read)
  Listed = 1,       // a "+" entry names the caller
};

}  // namespace vantry

#endif  // VANTRY_CORE_LIST_STATUS_H_
