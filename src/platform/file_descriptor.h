// The descriptor operations under FileReadBuffer, for the platform layer's
// own use: each system's files_*.cc defines them for the descriptors its
// openInputFile returns.
#ifndef VANTRY_PLATFORM_FILE_DESCRIPTOR_H_
#define VANTRY_PLATFORM_FILE_DESCRIPTOR_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantry {

// Reads up to `count` bytes at the descriptor's position into `to`: the
// number read, 0 at the end, -1 on an error.
long readDescriptor(int fd, char* to, std::size_t count);

// The same at file position `at`, leaving the descriptor's position alone.
long readDescriptorAt(int fd, char* to, std::size_t count, std::uint64_t at);

// Tells the system the file will be read once from start to end.
void adviseSequentialRead(int fd);

// Writes all of `text` to a descriptor opened for writing; false, with the
// system's reason in `reason`, when the file takes less.
bool writeWhole(int fd, std::string_view text, std::string* reason);

// "dir/.name.XXXXXX" beside "dir/name": the directory part ends at the last
// of `separators`; the six letters and digits come from `entropy` mixed
// with a counter of the process.
std::string newNameBeside(const std::string& name, std::string_view separators,
                          std::uint64_t entropy);

}  // namespace vantry

#endif  // VANTRY_PLATFORM_FILE_DESCRIPTOR_H_
