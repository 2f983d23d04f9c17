// Line reading and writing for the text files the program shares with the
// mailer and the BBS. Lines read may end in CR LF or LF; the CR belongs to
// the line end and never counts toward a line's length. Lines written always
// end in CR LF.
#ifndef VANTRY_PLATFORM_TEXT_FILE_H_
#define VANTRY_PLATFORM_TEXT_FILE_H_

#include <cstddef>
#include <istream>
#include <string>

namespace vantry {

inline constexpr char LINE_END[] = "\r\n";

enum class LineRead {
  Ok,       // a line was read (the last line may lack its line end)
  End,      // end of file: no character was left
  TooLong,  // the line has more than the limit; `line` holds limit + 1
            // characters and nothing more of the stream is consumed
};

// Reads one line of at most `limit` characters (line end not counted) into
// `line`. The text stored stops at the first NUL byte, as the readers treat
// every line as a C text; the limit still counts every byte of the line.
LineRead readLine(std::istream& in, std::string& line, std::size_t limit);

}  // namespace vantry

#endif  // VANTRY_PLATFORM_TEXT_FILE_H_
