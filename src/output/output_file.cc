/*
 * Forwards each step of an output file to the ReplacementFile it owns, adding only the permission
 * mode for the requested access and the line end; nothing counts as written until close() commits
 * it.
 */
#include "output/output_file.h"

#include "platform/text_file.h"

namespace vantry {

bool OutputFile::open(const std::string& name, FileAccess access) {
  return file_.open(name,
                    access == FileAccess::OwnerOnly ? PRIVATE_FILE_MODE
                                                    : SHARED_FILE_MODE,
                    true);
}

void OutputFile::write(std::string_view text) { file_.write(text); }

void OutputFile::writeLine(std::string_view text) {
  write(text);
  write(LINE_END);
}

bool OutputFile::close() { return file_.commit(); }

void removeStaleOutput(Platform& platform, const std::string& name) {
  platform.removeFileOrLink(name);
}

}  // namespace vantry
