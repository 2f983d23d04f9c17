/*
 * Puts a converting buffer between a stream and the buffer it had before, and takes it out again
 * when the guard object ends. The converting buffer stores nothing itself: each write is converted
 * and handed on at once.
 */
#include "platform/console_text.h"

#include <string>

#include "text/cp437.h"

namespace vantry {

Utf8ConsoleBuffer::int_type Utf8ConsoleBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  const std::string text = cp437ToUtf8(std::string_view(&byte, 1));
  const auto size = static_cast<std::streamsize>(text.size());
  return target_->sputn(text.data(), size) == size ? c : traits_type::eof();
}

std::streamsize Utf8ConsoleBuffer::xsputn(const char* text, std::streamsize count) {
  const std::string converted =
      cp437ToUtf8(std::string_view(text, static_cast<std::size_t>(count)));
  const auto size = static_cast<std::streamsize>(converted.size());
  // Sizes differ after conversion (byte 0x82 becomes two bytes), so success is reported as
  // `count`, the caller's own bytes, not as the converted size.
  return target_->sputn(converted.data(), size) == size ? count : 0;
}

int Utf8ConsoleBuffer::sync() { return target_->pubsync(); }

ConsoleCharset::ConsoleCharset(std::ostream& out, std::ostream& err, bool convert)
    : out_(out),
      err_(err),
      oldOut_(out.rdbuf()),
      oldErr_(err.rdbuf()),
      outBuffer_(oldOut_),
      errBuffer_(oldErr_),
      converting_(convert) {
  if (!converting_) return;
  out_.rdbuf(&outBuffer_);
  err_.rdbuf(&errBuffer_);
}

ConsoleCharset::~ConsoleCharset() {
  if (!converting_) return;
  // Flushed while the converting buffers are still in place; they are members and die right after
  // this body.
  out_.flush();
  err_.flush();
  out_.rdbuf(oldOut_);
  err_.rdbuf(oldErr_);
}

}  // namespace vantry
