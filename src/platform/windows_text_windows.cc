/*
 * Converts names to wide text and error codes to readable messages through the Windows API.
 */
#include "platform/windows_text.h"

#include <windows.h>

namespace vantry {

std::wstring widePath(const std::string& name) {
  if (name.empty()) return {};
  // The first call only measures. The length is passed explicitly, so no terminating NUL is
  // counted in the size.
  const int size = MultiByteToWideChar(CP_ACP, 0, name.data(),
                                       static_cast<int>(name.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()),
                      wide.data(), size);
  return wide;
}

std::string systemMessage(unsigned long code) {
  char text[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, code, 0, text, sizeof text, nullptr);
  // Strips the full stop too, so "Access is denied.\r\n" becomes "Access is denied".
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                        text[length - 1] == ' ' || text[length - 1] == '.')) {
    --length;
  }
  // With no text left, the number still identifies the error: "Windows error 5".
  if (length == 0) return "Windows error " + std::to_string(code);
  return std::string(text, length);
}

}  // namespace vantry
