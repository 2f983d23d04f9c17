// The block scan of a run: the last 1,500 bytes of the mailer log searched
// for the Caller ID block, which is then re-read and parsed.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "bench_fixtures.h"
#include "capture/caller_id.h"
#include "platform/platform.h"

namespace vantry::bench {
namespace {

constexpr std::int32_t READ_FROM = 1500;  // the default tail
constexpr std::int32_t MAX_BACK = 12;

void BM_BlockScanOfTail(benchmark::State& state) {
  const std::string log = writeMailerLog(static_cast<std::size_t>(state.range(0)));
  RealPlatform platform;
  std::ostringstream console;
  for (auto _ : state) {
    CallerId caller(log, platform);
    if (!caller.findBlock(READ_FROM)) {
      state.SkipWithError("no Caller ID block in the tail");
      break;
    }
    caller.parseBlock(false, MAX_BACK, HOME_COUNTRY, HOME_AREA, console);
    benchmark::DoNotOptimize(caller.callerNumber.local.data());
  }
}
// A log no longer than the tail, and one of 64 MiB: the same work.
BENCHMARK(BM_BlockScanOfTail)->Arg(1500)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantry::bench
