// One output file of a normal run (the batch file, the Caller ID data file),
// truncated and written anew. Writes to a file that did not open go
// nowhere; a failed write or close shows in close(). A file that could not
// be written completely is not left behind: see removeStaleOutput.
#ifndef VANTRY_OUTPUT_OUTPUT_FILE_H_
#define VANTRY_OUTPUT_OUTPUT_FILE_H_

#include <fstream>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace vantry {

enum class FileAccess {
  Default,    // a missing file is created with the process's usual mode
  OwnerOnly,  // a missing file is created readable and writable by its owner only
};

class OutputFile {
 public:
  // Opens `name` for writing, truncating it. Returns false when it did not
  // open; the file then takes no writes.
  [[nodiscard]] bool open(const std::string& name, FileAccess access);

  bool isOpen() const { return stream_.is_open(); }

  void write(std::string_view text);
  // Writes `text` and the line end.
  void writeLine(std::string_view text);

  // Flushes and closes. False when the file was not open or a write, the
  // flush or the close failed.
  [[nodiscard]] bool close();

 private:
  std::ofstream stream_;
};

// Removes `name` when a regular file stands at that path, so that a later
// reader never takes an earlier run's content for this run's; a directory,
// a device or a pipe is left alone. A failed removal is silent.
void removeStaleOutput(Platform& platform, const std::string& name);

}  // namespace vantry

#endif  // VANTRY_OUTPUT_OUTPUT_FILE_H_
