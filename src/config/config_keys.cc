#include "config/config_keys.h"

namespace vantry {
namespace {

// Each row stands at the place of its key, so the table can be indexed by it.
constexpr bool rowsInKeyOrder() {
  for (std::size_t i = 0; i < CONFIG_KEY_TABLE.size(); ++i) {
    if (CONFIG_KEY_TABLE[i].key != i) return false;
  }
  return true;
}
static_assert(rowsInKeyOrder());

}  // namespace

std::optional<ConfigKey> findConfigKey(std::string_view upperName) {
  for (const ConfigKeyInfo& row : CONFIG_KEY_TABLE) {
    if (row.name == upperName) return row.key;
  }
  return std::nullopt;
}

}  // namespace vantry
