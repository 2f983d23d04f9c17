#include "platform/text_file.h"

#include <streambuf>

namespace vantry {

LineRead readLine(std::istream& in, std::string& line, std::size_t limit) {
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  if (!in.good() || buffer == nullptr) {
    in.setstate(std::ios::failbit);
    return LineRead::End;
  }
  using Traits = std::streambuf::traits_type;
  std::size_t count = 0;
  bool sawNul = false;
  bool any = false;
  for (;;) {
    Traits::int_type c = buffer->sgetc();
    if (Traits::eq_int_type(c, Traits::eof())) {
      in.setstate(std::ios::eofbit);
      if (!any) {
        in.setstate(std::ios::failbit);
        return LineRead::End;
      }
      return LineRead::Ok;
    }
    char ch = Traits::to_char_type(c);
    any = true;
    if (ch == '\n') {
      buffer->sbumpc();
      return LineRead::Ok;
    }
    if (ch == '\r') {
      // A CR directly before the LF is part of the line end.
      buffer->sbumpc();
      Traits::int_type next = buffer->sgetc();
      if (Traits::eq_int_type(next, Traits::to_int_type('\n'))) {
        buffer->sbumpc();
        return LineRead::Ok;
      }
      if (count == limit) {
        if (!sawNul) line.push_back(ch);
        in.setstate(std::ios::failbit);
        return LineRead::TooLong;
      }
      ++count;
      if (!sawNul) line.push_back(ch);
      continue;
    }
    buffer->sbumpc();
    if (ch == '\0') sawNul = true;
    if (!sawNul) line.push_back(ch);
    if (count == limit) {
      in.setstate(std::ios::failbit);
      return LineRead::TooLong;
    }
    ++count;
  }
}

}  // namespace vantry
