// vcid ring: appends to the mailer log a Caller ID block as a modem and the
// mailer would log it for a call arriving now, so a sysop can test the whole
// chain (mailer log, phone list, user file, batch file) without a telephone
// call. The block builders are free functions so tests can check the lines.
#ifndef VANTRY_VCID_RING_COMMAND_H_
#define VANTRY_VCID_RING_COMMAND_H_

#include <ctime>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vantry {

// The tag the mailer writes after its stamp on every line of the block.
inline constexpr char RING_MAILER_TAG[] = "MAIL";
// The connect text the block ends with.
inline constexpr char RING_CONNECT_TEXT[] = "CONNECT 33600/ARQ/V34/LAPM/V42BIS";
// Longest number or name that ring writes; a hex-coded number must fit the
// one-byte length of its parameter as well.
inline constexpr std::size_t RING_TEXT_MAX = 100;

enum class RingNumber { Literal, Private, OutOfArea };

struct RingCall {
  RingNumber form = RingNumber::Literal;
  std::string number;  // for a literal number
  std::string name;    // may be empty
  bool mdmf = false;   // the number as a hex-coded "MESG = 03" parameter
};

// The mailer's stamp of a line: level character, blank, "%d %b %H:%M:%S"
// (columns 3 to 17), a blank and the tag, e.g. ": 02 Apr 12:31:31 MAIL".
std::string mailerStamp(const std::tm& local, char level);

// The value of a "MESG = 03" line for `number`: "03", the length as two hex
// digits, then one hex pair per character ("12" gives "03023132").
std::string mdmfNumberParameter(std::string_view number);

// The lines of the block for a call at local time `local`, without line
// ends: RING, DATE, TIME, NMBR (or MESG), NAME, CONNECT.
std::vector<std::string> callerIdBlock(const RingCall& call, const std::tm& local);

// The subcommand; `args` are the words after "ring".
int ringCommand(const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err, Platform& platform);

}  // namespace vantry

#endif  // VANTRY_VCID_RING_COMMAND_H_
