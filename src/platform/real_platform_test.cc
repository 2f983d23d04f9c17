#include "platform/platform.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_platform.h"

namespace vantry {
namespace {

// Local times of calendar times across the year and back, and calendar
// times of local times, as the process's zone gives them.
std::vector<long long> conversions() {
  std::vector<long long> out;
  for (std::time_t t : {std::time_t{0}, std::time_t{946684800}, std::time_t{1710054000},
                        std::time_t{1719792000}, std::time_t{1730592000}}) {
    const std::tm local = localTime(t);
    out.insert(out.end(), {local.tm_year, local.tm_mon, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_isdst, local.tm_gmtoff});
    std::tm back = local;
    back.tm_isdst = -1;
    out.push_back(static_cast<long long>(makeLocalTime(back)));
  }
  return out;
}

// Without TZ, the real platform names the system's zone file in TZ so the
// zone is read once; every local time stays what the system's zone makes it.
TEST(RealPlatformTest, HoldsTheSystemZoneWithoutChangingLocalTimes) {
  testing::ScopedTimeZone restored("UTC0");  // TZ comes back as it was
  ::unsetenv("TZ");
  ::tzset();
  const std::vector<long long> before = conversions();
  RealPlatform platform;
  ASSERT_NE(std::getenv("TZ"), nullptr);
  EXPECT_EQ(std::string(std::getenv("TZ")), ":/etc/localtime");
  EXPECT_EQ(conversions(), before);
}

TEST(RealPlatformTest, LeavesAZoneGivenInTzAlone) {
  testing::ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
  const std::vector<long long> before = conversions();
  RealPlatform platform;
  EXPECT_EQ(std::string(std::getenv("TZ")), "EST5EDT,M3.2.0,M11.1.0");
  EXPECT_EQ(conversions(), before);
  EXPECT_EQ(localTime(1719792000).tm_hour, 20);  // 2024-07-01 00:00 UTC, EDT
}

}  // namespace
}  // namespace vantry
