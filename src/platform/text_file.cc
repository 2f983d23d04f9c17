#include "platform/text_file.h"

#include <cstring>

namespace vantry {

LineRead readLine(std::istream& in, std::string& line, std::size_t limit) {
  line.clear();
  if (!in.good() || in.rdbuf() == nullptr) {
    in.setstate(std::ios::failbit);
    return LineRead::End;
  }
  // The stream's own line reader finds the LF in its buffer in one sweep.
  // It stores at most limit + 1 characters: a line of the limit and the CR
  // of its line end, or the one character that makes a line too long.
  const std::size_t room = limit + 1;
  line.resize(room + 1);
  in.getline(line.data(), static_cast<std::streamsize>(room + 1), '\n');
  const std::ios::iostate state = in.rdstate();
  const std::size_t read = static_cast<std::size_t>(in.gcount());
  const bool sawLineEnd = (state & (std::ios::failbit | std::ios::eofbit)) == 0;
  std::size_t stored = sawLineEnd ? read - 1 : read;  // the LF is not stored

  if (stored == 0 && !sawLineEnd) {
    line.clear();  // end of file: nothing was left
    return LineRead::End;
  }
  // A CR directly before the LF is part of the line end.
  if (sawLineEnd && stored > 0 && line[stored - 1] == '\r') --stored;

  LineRead result = LineRead::Ok;
  if (stored == room) {
    // One character too many. The reading stops just after it: an LF
    // already taken goes back, and the end of the file is not reported.
    if (sawLineEnd) in.unget();
    in.clear(in.rdstate() & ~std::ios::eofbit);
    in.setstate(std::ios::failbit);
    result = LineRead::TooLong;
  }
  // The stored text stops at the first NUL; the limit counted every byte.
  const void* nul = std::memchr(line.data(), '\0', stored);
  line.resize(nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - line.data())
                  : stored);
  return result;
}

}  // namespace vantry
