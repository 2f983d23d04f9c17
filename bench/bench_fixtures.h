// Fixture files for the microbenchmarks: a Maximus user file, a phone list
// and a mailer log, written into one scratch directory that is removed when
// the program ends. Every fixture carries the same caller, 416-555-1234,
// seen from a board whose home codes are 1 and 416.
#ifndef VANTRY_BENCH_BENCH_FIXTURES_H_
#define VANTRY_BENCH_BENCH_FIXTURES_H_

#include <cstddef>
#include <string>

namespace vantry::bench {

inline constexpr char HOME_COUNTRY[] = "1";
inline constexpr char HOME_AREA[] = "416";
inline constexpr char CALLER_NUMBER[] = "416-555-1234";
inline constexpr char CALLER_KEY[] = "5551234";  // its local form

// The full path of `name` inside the scratch directory.
std::string scratchFile(const std::string& name);

// A user file of `records` records; the caller's account is the last but
// ten (or the last, in a smaller file). Returns its path.
std::string writeUserFile(std::size_t records);

// A phone list of `entries` "+" and "-" entries, the caller's own entry
// last. Returns its path.
std::string writePhoneList(std::size_t entries);

// A mailer log of about `bytes` bytes of ordinary mailer lines that ends in
// a Caller ID block for the caller, stamped with the current local time.
// Returns its path.
std::string writeMailerLog(std::size_t bytes);

}  // namespace vantry::bench

#endif  // VANTRY_BENCH_BENCH_FIXTURES_H_
