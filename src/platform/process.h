// The few services of the process itself that the mgetty front end needs:
// the environment the front end hands over, the working directory, the
// system log, a file's identity, and replacing the process with another
// program. A system that has none of them answers "not supported" (false,
// with that reason), and nothing above this layer knows which system it
// runs on.
#ifndef VANTRY_PLATFORM_PROCESS_H_
#define VANTRY_PLATFORM_PROCESS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantry {

// What a file at a name is, to tell a file this run wrote from one that
// stood there before it: the same identity and times means the same file.
struct FileIdentity {
  bool exists = false;   // a regular file stands at the name
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t modifiedNs = 0;  // last change of the content
  std::int64_t changedNs = 0;   // last change of the file's status
  std::int64_t size = 0;

  bool operator==(const FileIdentity&) const = default;
};

enum class SystemLogLevel : std::uint8_t { Info, Warning, Error };

class ProcessServices {
 public:
  virtual ~ProcessServices() = default;

  // The value of the environment variable `name`; nothing when it is unset.
  virtual std::optional<std::string> environment(const std::string& name) = 0;

  // Makes `directory` the working directory. False with the reason.
  [[nodiscard]] virtual bool changeDirectory(const std::string& directory,
                                             std::string* error) = 0;

  // One line to the system log, under the program's name `ident`.
  virtual void systemLog(SystemLogLevel level, std::string_view ident,
                         std::string_view message) = 0;

  // What stands at `name`, never following a final symbolic link (a link,
  // a directory or a device reads as no regular file).
  virtual FileIdentity fileIdentity(const std::string& name) = 0;

  // Replaces the process with the program `argv[0]` (a full path) run with
  // `argv`, the environment and the open standard streams kept. Returns only
  // when that failed: false with the reason.
  [[nodiscard]] virtual bool replaceProcess(const std::vector<std::string>& argv,
                                            std::string* error) = 0;
};

// The services of the running system.
ProcessServices& systemProcessServices();

}  // namespace vantry

#endif  // VANTRY_PLATFORM_PROCESS_H_
