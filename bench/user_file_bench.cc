// The user file scan: one whole scan of a generated file per iteration,
// reported per record.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "bench_fixtures.h"
#include "users/user_file.h"

namespace vantry::bench {
namespace {

// One whole scan per iteration with `next` (a UserFile read method).
void scanPerRecord(benchmark::State& state, int (UserFile::*next)(std::string_view)) {
  const auto records = static_cast<std::size_t>(state.range(0));
  const std::string path = writeUserFile(records);
  std::int64_t matches = 0;
  for (auto _ : state) {
    UserFile users(path, HOME_COUNTRY, HOME_AREA);
    while ((users.*next)(CALLER_KEY) != 0) {
    }
    matches += users.matchCount();
    benchmark::DoNotOptimize(users.userName());
  }
  if (matches != state.iterations()) state.SkipWithError("the caller was not matched once per scan");
  state.counters["per_record"] = benchmark::Counter(
      static_cast<double>(records),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(records * USER_RECORD_SIZE));
}

// Every record read and examined.
void BM_UserFileScanPerRecord(benchmark::State& state) {
  scanPerRecord(state, &UserFile::readNextRecord);
}
BENCHMARK(BM_UserFileScanPerRecord)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The scan of a run: the records that cannot match passed over in blocks.
void BM_UserFileMatchScanPerRecord(benchmark::State& state) {
  scanPerRecord(state, &UserFile::readNextMatch);
}
BENCHMARK(BM_UserFileMatchScanPerRecord)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantry::bench
