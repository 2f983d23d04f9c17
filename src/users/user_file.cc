// PLACEHOLDER: replaced by the user file reader.
#include "users/user_file.h"
namespace vantry {
UserFile::UserFile(const std::string& f, std::string_view, std::string_view) : stream_(f, std::ios::binary) {}
bool UserFile::isOpen() const { return stream_.good(); }
int UserFile::readNextRecord(std::string_view) { return 0; }
std::string UserFile::currentName() const { return {}; }
std::string UserFile::currentCity() const { return {}; }
bool UserFile::holdsKeys(std::string_view) { return false; }
std::int32_t UserFile::lastCallAge(const std::tm&) { return 0; }
}  // namespace vantry
