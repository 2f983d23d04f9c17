// The phone list phase: screens the caller against the phone list, drops
// twits, unlisted callers under FORCELIST and private callers, and keeps
// callers without a literal number away from the user file. The match
// itself is matchPhoneList (phone_list.h).
#ifndef VANTRY_PHONE_PHONE_LIST_PHASE_H_
#define VANTRY_PHONE_PHONE_LIST_PHASE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/call.h"

namespace vantry {

// Phone list lines: a line of more than PHONE_LIST_LINE_MAX characters ends
// the list; a word keeps at most PHONE_LIST_WORD_LIMIT + 1 characters.
inline constexpr std::size_t PHONE_LIST_LINE_MAX = 510;
inline constexpr std::int16_t PHONE_LIST_WORD_LIMIT = 30;
inline constexpr std::int16_t PHONE_LIST_REST_LIMIT = 512;

// The number of the first phone list line that is too long, which ends the
// list there (entries from it on never count); 0 when every line is read or
// the list cannot be opened.
std::int32_t phoneListStopLine(const std::string& fileName);

// Returns true when the user-file phase is to follow.
[[nodiscard]] bool phoneListPhase(Call& call);

}  // namespace vantry

#endif  // VANTRY_PHONE_PHONE_LIST_PHASE_H_
