// Phone numbers: building the three forms of one number, and the phone
// list match, reported per entry of the list.
#include <benchmark/benchmark.h>

#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "bench_fixtures.h"
#include "capture/caller_id.h"
#include "core/phone_number.h"
#include "phone/phone_list.h"
#include "platform/platform.h"

namespace vantry::bench {
namespace {

void BM_PhoneNumberConstruction(benchmark::State& state) {
  static constexpr std::string_view TEXTS[] = {
      "4165551234", "1-416-555-1234", "(905) 321-0001", "555-1234 ext 99",
      "Out-Of-Area"};
  std::size_t next = 0;
  for (auto _ : state) {
    PhoneNumber number(TEXTS[next], HOME_COUNTRY, HOME_AREA);
    benchmark::DoNotOptimize(number.local.data());
    next = next + 1 == std::size(TEXTS) ? 0 : next + 1;
  }
}
BENCHMARK(BM_PhoneNumberConstruction);

void BM_PhoneListMatchPerEntry(benchmark::State& state) {
  const auto entries = static_cast<std::size_t>(state.range(0));
  const std::string list = writePhoneList(entries);
  const std::string log = writeMailerLog(1024);
  RealPlatform platform;
  std::ostringstream console;
  CallerId caller(log, platform);
  caller.kind = KindLiteral;
  for (auto _ : state) {
    // The match rewrites the caller's number; each pass starts from the
    // number as scanned (a cost of one construction, not of the list).
    caller.callerNumber.assign(CALLER_NUMBER, HOME_COUNTRY, HOME_AREA);
    console.str("");
    bool read = matchPhoneList(caller, list, HOME_COUNTRY, HOME_AREA, console);
    if (!read || caller.listStatus != Listed) {
      state.SkipWithError("the caller's entry was not matched");
      break;
    }
  }
  state.counters["per_entry"] = benchmark::Counter(
      static_cast<double>(entries),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhoneListMatchPerEntry)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantry::bench
