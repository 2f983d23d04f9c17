// One output file of a normal run (the batch file, the Caller ID data file),
// written whole to a new file beside its name and renamed over it when
// closed, so a link at the name is replaced rather than followed and a
// reader never sees half of it. Writes to a file that did not open go
// nowhere; a failed write or close shows in close() and leaves the name as
// it was. An earlier run's file is not left behind: see removeStaleOutput.
#ifndef VANTRY_OUTPUT_OUTPUT_FILE_H_
#define VANTRY_OUTPUT_OUTPUT_FILE_H_

#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/platform.h"

namespace vantry {

enum class FileAccess {
  Default,    // readable by everyone, writable by its owner (0644)
  OwnerOnly,  // readable and writable by its owner only (0600)
};

class OutputFile {
 public:
  // Starts the new file for `name`. Returns false when it cannot be made or
  // when anything but a regular file, a symbolic link or nothing stands at
  // the name; the file then takes no writes. A regular file of its own in a
  // directory that takes no new file is rewritten in place instead.
  [[nodiscard]] bool open(const std::string& name, FileAccess access);

  bool isOpen() const { return file_.isOpen(); }

  void write(std::string_view text);
  // Writes `text` and the line end.
  void writeLine(std::string_view text);

  // Writes the file out and puts it in place of the name. False when the
  // file was not open or a write, the close or the rename failed.
  [[nodiscard]] bool close();

 private:
  ReplacementFile file_;
};

// Removes the regular file or the symbolic link (never what it points to)
// at `name`, so that the mailer or a later verification never takes an
// earlier run's content for this run's; a directory, a device or a pipe is
// left alone. A failed removal is silent.
void removeStaleOutput(Platform& platform, const std::string& name);

}  // namespace vantry

#endif  // VANTRY_OUTPUT_OUTPUT_FILE_H_
