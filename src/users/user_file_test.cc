#include "users/user_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/user_record.h"

namespace vantry {
namespace {

using testing::dosDate;
using testing::TempDir;
using testing::userFileBytes;
using testing::userRecord;
using testing::UserRecordFields;

// Reads every record of `file` against `key`; returns the record numbers
// that matched.
std::vector<std::int32_t> scan(UserFile& users, std::string_view key) {
  std::vector<std::int32_t> matched;
  while (users.readNextRecord(key)) {
    if (users.recordMatched()) matched.push_back(users.recordCounter());
  }
  return matched;
}

struct PhoneCase {
  const char* phone;
  const char* key;
  const char* countryCode;
  const char* areaCode;
  bool matches;
};

TEST(UserFileMatch, PhoneDigitsReducedAndKeyIsPrefix) {
  const PhoneCase cases[] = {
      {"1-416-555-1234", "5551234", "1", "416", true},
      {"(416) 555-1234", "5551234", "1", "416", true},
      {"555-1234", "5551234", "1", "416", true},
      {"4165551234", "5551234", "1", "416", true},
      {"+1 416 5551234", "5551234", "1", "416", true},
      {"555-1234 ext 99", "5551234", "1", "416", true},  // fills the field
      {"555-123", "5551234", "1", "416", false},
      {"905-555-1234", "9055551234", "1", "416", true},
      {"1-905-555-1234", "5551234", "1", "416", false},
      {"1-415-555-1234", "4155551234", "1", "416", true},
      {"416-555-1234", "4165551234", "", "", true},     // empty codes strip nothing
      {"416-555-1234", "5551234", "", "", false},
      {"1", "1", "1", "", false},                        // all digits were the code
      {"no digits here", "5551234", "1", "416", false},
      {"555-1234", "", "1", "416", false},               // empty key matches nothing
      {"", "", "", "", false},
      {"123456789012345", "123456789012345", "", "", true},
      {"123456789012345", "1234567890123456", "", "", false},
      {"5551234", "5551234", "+1", "416", true},         // "+1" never strips
  };
  TempDir dir;
  for (const PhoneCase& c : cases) {
    SCOPED_TRACE(std::string(c.phone) + " / key " + c.key);
    const std::string path =
        dir.write("users.bbs", userRecord({.name = "Ann", .phone = c.phone}));
    UserFile users(path, c.countryCode, c.areaCode);
    EXPECT_EQ(users.readNextRecord(c.key), 1);
    EXPECT_EQ(users.recordMatched(), c.matches);
    EXPECT_EQ(users.matchCount(), c.matches ? 1 : 0);
    EXPECT_EQ(users.userName(), c.matches ? "Ann" : UNKNOWN_USER);
    EXPECT_EQ(users.readNextRecord(c.key), 0);
  }
}

// The screen of the first two digits must never turn away a record that
// the full comparison accepts: the screened answer equals the unscreened
// one, over cases at its edges and over random fields and codes chosen so
// that matches are frequent.
TEST(UserFileMatch, ScreenNeverRejectsAMatch) {
  struct ScreenCase {
    std::string phone;
    const char* key;
    const char* countryCode;
    const char* areaCode;
  };
  const ScreenCase cases[] = {
      {"5", "5", "", ""},                      // one digit, key of one digit
      {"5", "55", "", ""},
      {"1-5", "5", "1", ""},                   // code and key of one digit each
      {"15", "15", "1", ""},                   // the code strips, the key is lost
      {"1", "1", "1", ""},
      {"41-5", "5", "", "41"},
      {"4-1-6-5", "5", "1", "416"},
      {"14165", "5", "1", "416"},
      {"1416", "416", "1", "416"},
      {"+1 (416) 555-1234", "5551234", "1", "416"},
      {"(905) 555-1234", "9055551234", "1", "416"},
      {"555-1234", "5551234", "+1", "4a6"},    // codes that never strip
      {"x5x5x5x1x2x3x4x", "5551234", "1", "416"},
      {std::string("5\0" "551234", 8), "5551234", "", ""},  // digits after a NUL
      {"", "5", "", ""},
      {"no digits", "5", "", ""},
      {"5551234", "", "", ""},
      {"5551234", "x5", "", ""},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.phone + " / key " + c.key + " / " + c.countryCode + " " + c.areaCode);
    const auto* field = reinterpret_cast<const unsigned char*>(c.phone.data());
    const bool full = phoneFieldMatches(field, c.phone.size(), c.key, c.countryCode,
                                        c.areaCode);
    const PhoneScreen screen(c.key, c.countryCode, c.areaCode);
    EXPECT_EQ(screen.mayMatch(field, c.phone.size()) && full, full);
  }

  std::mt19937 random(1717);
  const auto pick = [&random](std::string_view from, std::size_t most) {
    std::string text(random() % (most + 1), ' ');
    for (char& c : text) c = from[random() % from.size()];
    return text;
  };
  int matched = 0;
  int screenedOut = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string phone = pick(std::string_view("1144556-( 0\0\x9a", 13), USER_PHONE_SIZE);
    const std::string key = pick("1456", 3);
    const std::string country = pick("14+", 2);
    const std::string area = pick("145", 3);
    const auto* field = reinterpret_cast<const unsigned char*>(phone.data());
    const bool full = phoneFieldMatches(field, phone.size(), key, country, area);
    const PhoneScreen screen(key, country, area);
    const bool passes = screen.mayMatch(field, phone.size());
    if (full != (passes && full)) {
      ADD_FAILURE() << "screened out a match: phone \"" << phone << "\" key " << key
                    << " codes \"" << country << "\" \"" << area << "\"";
      break;
    }
    // A screen built for another key that begins the same serves this one.
    const std::string other = key.substr(0, 2) + pick("1456", 3);
    const PhoneScreen kept(other, country, area);
    ASSERT_EQ(kept.serves(key), key.substr(0, 2) == other.substr(0, 2) &&
                                    (key.size() > 1) == (other.size() > 1));
    if (kept.serves(key) && !kept.mayMatch(field, phone.size()) && full) {
      ADD_FAILURE() << "a screen for " << other << " screened out a match of " << key
                    << ": phone \"" << phone << "\"";
      break;
    }
    matched += full ? 1 : 0;
    screenedOut += passes ? 0 : 1;
  }
  // Both sides were exercised: many matches, and many fields turned away.
  EXPECT_GT(matched, 2000);
  EXPECT_GT(screenedOut, 50000);
}

// The matcher built for a key and codes answers as the full comparison for
// every field: cases at its edges, then random fields under random keys and
// codes drawn from few digits, so that matches and near-misses are frequent.
TEST(UserFileMatch, MatcherAnswersAsTheFullComparison) {
  struct MatcherCase {
    std::string phone;
    std::string key;
    const char* countryCode;
    const char* areaCode;
  };
  const MatcherCase cases[] = {
      {"1-416-555-1234", "5551234", "1", "416"},
      {"(416) 555-1234", "5551234", "1", "416"},
      {"1-905-555-1234", "5551234", "1", "416"},
      {"15", "15", "1", ""},                   // the code strips, the key is lost
      {"12", "1", "12", ""},                   // a code longer than the key
      {"1", "1", "12", ""},
      {"1416", "416", "1", "416"},
      {"14165", "5", "1", "416"},
      {"555-1234", "5551234", "+1", "4a6"},    // codes that never strip
      {"5551234", "x5", "", ""},               // a key no digits can equal
      {std::string("5\0" "551234", 8), "5551234", "", ""},  // digits after a NUL
      {"123456789012345", "123456789012345", "", ""},       // fills the field
      {"123456789012345", "1234567890123456", "", ""},
      {"", "5", "", ""},
      {"5551234", "", "", ""},                 // an empty key matches nothing
      {"5551234", std::string(300, '5'), "", ""},  // a key too long for the table
      {std::string(15, '5'), std::string(15, '5') + "x", "", ""},
      {std::string(15, '5'), std::string(15, '5'), "1", "55"},
  };
  for (const MatcherCase& c : cases) {
    SCOPED_TRACE(c.phone + " / key " + c.key + " / " + c.countryCode + " " + c.areaCode);
    const auto* field = reinterpret_cast<const unsigned char*>(c.phone.data());
    const PhoneMatcher matcher(c.key, c.countryCode, c.areaCode);
    EXPECT_EQ(matcher.matches(field, c.phone.size()),
              phoneFieldMatches(field, c.phone.size(), c.key, c.countryCode, c.areaCode));
    EXPECT_TRUE(matcher.builtFor(c.key));
    EXPECT_EQ(matcher.matchesNothing(), c.key.empty());
  }

  std::mt19937 random(2626);
  const auto pick = [&random](std::string_view from, std::size_t most) {
    std::string text(random() % (most + 1), ' ');
    for (char& c : text) c = from[random() % from.size()];
    return text;
  };
  int matched = 0;
  int turnedAway = 0;
  for (int codes = 0; codes < 3000; ++codes) {
    const std::string key = pick("1456", 4);
    const std::string country = pick("14+", 3);
    const std::string area = pick("145", 3);
    const PhoneMatcher matcher(key, country, area);
    for (int i = 0; i < 60; ++i) {
      const std::string phone =
          pick(std::string_view("1144556-( 0\0\x9a", 13), USER_PHONE_SIZE);
      const auto* field = reinterpret_cast<const unsigned char*>(phone.data());
      const bool full = phoneFieldMatches(field, phone.size(), key, country, area);
      if (matcher.matches(field, phone.size()) != full) {
        ADD_FAILURE() << "the matcher says " << !full << " for phone \"" << phone
                      << "\" key " << key << " codes \"" << country << "\" \"" << area
                      << "\"";
        return;
      }
      matched += full ? 1 : 0;
      turnedAway += full ? 0 : 1;
    }
  }
  EXPECT_GT(matched, 5000);
  EXPECT_GT(turnedAway, 50000);
}

// What a scan found, as the user-file phase and vcid explain read it.
struct ScanResult {
  std::vector<std::int32_t> matched;  // record numbers, in order
  std::vector<std::string> names;     // the current name at each match
  std::int32_t records = 0;
  std::int16_t matchCount = 0;
  bool lastMatched = false;
  std::string lastName;
  std::string userName;
  std::string userPassword;
  std::uint16_t userPrivilege = 0;
  std::uint32_t userLastCallDate = 0;
  std::uint32_t userKeys = 0;
  bool passwordIsDigest = false;
  std::vector<std::int32_t> kept;  // the matches kept, deleted ones too
  std::vector<UserFields> keptFields;
  std::vector<std::string> keptKeys;

  friend bool operator==(const ScanResult&, const ScanResult&) = default;
};

ScanResult scanWith(const std::string& path, std::string_view key, std::string_view country,
                    std::string_view area, bool keep, bool fast) {
  UserFile users(path, country, area);
  if (keep) users.keepMatches();
  ScanResult result;
  for (;;) {
    const int read = fast ? users.readNextMatch(key) : users.readNextRecord(key);
    if (read == 0) break;
    if (!users.recordMatched()) continue;
    result.matched.push_back(users.recordCounter());
    result.names.push_back(users.currentName());
  }
  result.records = users.recordCounter();
  result.matchCount = users.matchCount();
  result.lastMatched = users.recordMatched();
  result.lastName = users.currentName();
  result.userName = users.userName();
  result.userPassword = users.userPassword();
  result.userPrivilege = users.userPrivilege();
  result.userLastCallDate = users.userLastCallDate();
  result.userKeys = users.userKeys();
  result.passwordIsDigest = users.passwordIsDigest();
  for (const UserFile::Match& match : users.matches()) {
    result.kept.push_back(match.record);
    result.keptFields.push_back(match.fields);
    result.keptKeys.push_back(match.key);
  }
  return result;
}

// The scan that passes over records in blocks finds what the record by
// record scan finds, over random files: phones of few digits so that
// matches, duplicates and near-misses are frequent, deleted accounts, tied
// last-call dates, files across the read blocks and with a short last
// piece, with and without the matches kept.
TEST(UserFileScan, PassingOverInBlocksFindsWhatReadingEveryRecordFinds) {
  std::mt19937 random(2610);
  const auto pick = [&random](std::string_view from, std::size_t most) {
    std::string text(random() % (most + 1), ' ');
    for (char& c : text) c = from[random() % from.size()];
    return text;
  };
  TempDir dir;
  int matches = 0;
  int deletedKept = 0;
  for (int file = 0; file < 300; ++file) {
    const std::size_t records = file % 10 == 0 ? random() % (3 * USER_RECORDS_PER_READ)
                                               : random() % 40;
    std::vector<UserRecordFields> fields;
    for (std::size_t n = 0; n < records; ++n) {
      fields.push_back({.name = "User " + std::to_string(n + 1),
                        .city = pick("ab", 5),
                        .phone = pick(std::string_view("1456-( \0", 8), USER_PHONE_SIZE),
                        .password = pick("pq", 4),
                        .lastCallDate = static_cast<std::uint16_t>(random() % 4),
                        .keys = static_cast<std::uint32_t>(random()),
                        .privilege = static_cast<std::uint16_t>(random() % 100),
                        .passwordIsDigest = random() % 5 == 0,
                        .deleted = random() % 6 == 0});
    }
    std::string bytes = userFileBytes(fields);
    if (random() % 3 == 0) bytes += std::string(random() % USER_RECORD_SIZE, '5');
    const std::string path = dir.write("users.bbs", bytes);
    const std::string key = pick("1456", 3);
    const std::string country = pick("14", 2);
    const std::string area = pick("145", 3);
    const bool keep = random() % 2 == 0;
    SCOPED_TRACE("file " + std::to_string(file) + ": key " + key + " codes \"" + country +
                 "\" \"" + area + "\"" + (keep ? ", matches kept" : ""));
    const ScanResult plain = scanWith(path, key, country, area, keep, false);
    const ScanResult fast = scanWith(path, key, country, area, keep, true);
    EXPECT_EQ(fast.matched, plain.matched);
    EXPECT_EQ(fast.kept, plain.kept);
    ASSERT_TRUE(fast == plain);
    matches += static_cast<int>(plain.matched.size());
    if (keep) deletedKept += static_cast<int>(plain.kept.size() - plain.matched.size());
  }
  // Both kinds of record were met often.
  EXPECT_GT(matches, 300);
  EXPECT_GT(deletedKept, 30);
}

TEST(UserFileMatch, PhoneFieldReadOnlyUpToItsEnd) {
  // The phone field is followed by the password: its digits must not be
  // taken as more phone digits.
  TempDir dir;
  const std::string path = dir.write(
      "users.bbs",
      userRecord({.phone = "555-1234-------", .password = "99"}));
  UserFile users(path, "", "");
  EXPECT_EQ(scan(users, "555123499"), std::vector<std::int32_t>{});
}

TEST(UserFileSelect, LatestLastCallWinsAndTiesGoToTheLaterRecord) {
  TempDir dir;
  const std::string path = dir.write(
      "users.bbs",
      userFileBytes({
          {.name = "Old", .phone = "555-1234", .password = "old",
           .lastCallDate = dosDate(2023, 5, 1)},
          {.name = "First", .phone = "555-1234", .password = "first",
           .lastCallDate = dosDate(2024, 1, 10)},
          {.name = "Other", .phone = "555-9999",
           .lastCallDate = dosDate(2025, 1, 1)},
          {.name = "Tie", .phone = "416 555 1234", .password = "tie",
           .lastCallDate = dosDate(2024, 1, 10), .keys = 0x100,
           .privilege = 7},
          {.name = "Older", .phone = "555-1234",
           .lastCallDate = dosDate(2024, 1, 9)},
      }));
  UserFile users(path, "1", "416");
  EXPECT_EQ(scan(users, "5551234"), (std::vector<std::int32_t>{1, 2, 4, 5}));
  EXPECT_EQ(users.recordCounter(), 5);
  EXPECT_EQ(users.matchCount(), 4);
  EXPECT_EQ(users.userName(), "Tie");
  EXPECT_EQ(users.userPassword(), "tie");
  EXPECT_EQ(users.userPrivilege(), 7);
  EXPECT_EQ(users.userKeys(), 0x100u);
  EXPECT_EQ(users.userLastCallDate(), dosDate(2024, 1, 10));
}

TEST(UserFileSelect, FirstMatchIsSelectedEvenWithoutALastCall) {
  TempDir dir;
  const std::string path = dir.write(
      "users.bbs", userFileBytes({{.name = "Other", .phone = "555-0000",
                                   .lastCallDate = dosDate(2024, 1, 1)},
                                  {.name = "Never", .phone = "555-1234"}}));
  UserFile users(path, "", "");
  EXPECT_EQ(scan(users, "5551234"), std::vector<std::int32_t>{2});
  EXPECT_EQ(users.userName(), "Never");
  EXPECT_EQ(users.userLastCallDate(), 0u);
}

TEST(UserFileSelect, FieldsOfTheSelectedUser) {
  TempDir dir;
  const std::string longName(40, 'N');   // longer than its 36-byte field
  const std::string fullCity(36, 'C');   // fills its field, no NUL
  const std::string fullPassword(16, 'p');
  const std::string path = dir.write(
      "users.bbs",
      userRecord({.name = longName, .city = fullCity, .phone = "555-1234",
                  .password = fullPassword, .keys = 0xFFFFFFFF,
                  .privilege = 65535, .passwordIsDigest = true}));
  UserFile users(path, "", "");
  ASSERT_EQ(users.readNextRecord("5551234"), 1);
  EXPECT_EQ(users.currentName(), std::string(36, 'N'));
  EXPECT_EQ(users.currentCity(), fullCity);
  EXPECT_EQ(users.userName(), std::string(36, 'N'));
  EXPECT_EQ(users.userPassword(), fullPassword);
  // Privilege is unsigned: the top level stays the top level.
  EXPECT_EQ(users.userPrivilege(), 65535);
  EXPECT_TRUE(users.passwordIsDigest());
}

TEST(UserFileSelect, DigestFlagIsBitSixOfTheFlagByte) {
  TempDir dir;
  std::string record = userRecord({.phone = "555-1234", .password = "x"});
  record[USER_FLAGS_OFFSET] = static_cast<char>(0xBF);  // every bit but 0x40
  UserFile users(dir.write("users.bbs", record), "", "");
  ASSERT_EQ(users.readNextRecord("5551234"), 1);
  EXPECT_FALSE(users.passwordIsDigest());
}

// Maximus refuses the logon of a deleted account (bit 0x01 of the byte at
// offset 164): it is passed over as if its number differed, whatever its
// last call, so a caller who registered again gets the live account.
TEST(UserFileSelect, DeletedAccountsNeverMatch) {
  struct Case {
    const char* label;
    std::vector<UserRecordFields> records;
    std::vector<std::int32_t> matched;
    std::string selected;
  };
  const std::vector<Case> cases = {
      {"deleted, registered again",
       {{.name = "Old Pat", .phone = "555-1234", .lastCallDate = dosDate(2026, 3, 9),
         .deleted = true},
        {.name = "New Pat", .phone = "555-1234", .lastCallDate = dosDate(2026, 3, 1)}},
       {2}, "New Pat"},
      {"live first, deleted later",
       {{.name = "New Pat", .phone = "555-1234", .lastCallDate = dosDate(2026, 3, 1)},
        {.name = "Old Pat", .phone = "555-1234", .lastCallDate = dosDate(2026, 3, 9),
         .deleted = true}},
       {1}, "New Pat"},
      {"only deleted", {{.name = "Old Pat", .phone = "555-1234", .deleted = true}}, {},
       UNKNOWN_USER},
      {"deleted digest", {{.name = "Old Pat", .phone = "555-1234", .passwordIsDigest = true,
                           .deleted = true}}, {}, UNKNOWN_USER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    UserFile users(dir.write("users.bbs", userFileBytes(c.records)), "1", "416");
    EXPECT_EQ(scan(users, "5551234"), c.matched);
    EXPECT_EQ(users.matchCount(), static_cast<std::int16_t>(c.matched.size()));
    EXPECT_EQ(users.userName(), c.selected);
  }
  // Only bit 0x01 of that byte marks the deletion; the listing reads it too.
  TempDir dir;
  std::string live = userRecord({.phone = "555-1234"});
  live[USER_DELETED_OFFSET] = static_cast<char>(0xFE);
  std::string deleted = userRecord({.phone = "555-1234"});
  deleted[USER_DELETED_OFFSET] = static_cast<char>(USER_FLAG_DELETED);
  UserFile users(dir.write("users.bbs", live + deleted), "", "");
  EXPECT_FALSE(users.currentDeleted());
  ASSERT_EQ(users.readNextRecord("5551234"), 1);
  EXPECT_TRUE(users.recordMatched());
  EXPECT_FALSE(users.currentDeleted());
  ASSERT_EQ(users.readNextRecord("5551234"), 1);
  EXPECT_FALSE(users.recordMatched());
  EXPECT_TRUE(users.currentDeleted());
}

TEST(UserFileRead, BeforeTheScan) {
  TempDir dir;
  UserFile users(dir.write("users.bbs", userRecord({.name = "Ann"})), "1", "416");
  EXPECT_TRUE(users.isOpen());
  EXPECT_EQ(users.recordCounter(), 0);
  EXPECT_EQ(users.matchCount(), 0);
  EXPECT_EQ(users.userName(), "Unknown User");
  EXPECT_EQ(users.userPassword(), "");
  EXPECT_EQ(users.userPrivilege(), 0);
  EXPECT_EQ(users.currentName(), "");
}

TEST(UserFileRead, MissingFileOrDirectoryIsNotOpen) {
  TempDir dir;
  UserFile users(dir.file("absent.bbs"), "", "");
  EXPECT_FALSE(users.isOpen());
  EXPECT_EQ(users.readNextRecord("5551234"), 0);
  EXPECT_EQ(users.recordCounter(), 0);
  UserFile unnamed("", "", "");
  EXPECT_FALSE(unnamed.isOpen());
  UserFile directory(dir.path(), "", "");
  EXPECT_FALSE(directory.isOpen());
  EXPECT_EQ(directory.readNextRecord("5551234"), 0);
}

TEST(UserFileRead, EmptyFileAndShortLastPiece) {
  TempDir dir;
  {
    UserFile users(dir.write("empty.bbs", ""), "", "");
    EXPECT_TRUE(users.isOpen());
    EXPECT_EQ(scan(users, "5551234"), std::vector<std::int32_t>{});
    EXPECT_EQ(users.recordCounter(), 0);
    EXPECT_EQ(users.userName(), UNKNOWN_USER);
  }
  {
    // Two whole records, then all but the last byte of a matching one.
    std::string bytes = userFileBytes({{.phone = "555-1234"}, {.phone = "1"}});
    bytes += userRecord({.name = "Cut", .phone = "555-1234"})
                 .substr(0, USER_RECORD_SIZE - 1);
    UserFile users(dir.write("short.bbs", bytes), "", "");
    EXPECT_EQ(scan(users, "5551234"), std::vector<std::int32_t>{1});
    EXPECT_EQ(users.recordCounter(), 2);
    EXPECT_EQ(users.readNextRecord("5551234"), 0);
  }
}

TEST(UserFileRead, RecordsAcrossReadBlocks) {
  // Matches just before, on and after the edges of the read blocks, and in
  // a short final block: the small blocks of an ordinary board and the large
  // ones of a board past USER_FILE_LARGE_RECORDS, by both scans.
  struct Board {
    std::size_t block;
    std::int32_t total;
  };
  const Board boards[] = {
      {USER_RECORDS_PER_SMALL_READ, static_cast<std::int32_t>(2 * USER_RECORDS_PER_SMALL_READ + 5)},
      {USER_RECORDS_PER_READ,
       static_cast<std::int32_t>(USER_FILE_LARGE_RECORDS + 2 * USER_RECORDS_PER_READ + 5)}};
  TempDir dir;
  for (const Board& board : boards) {
    const auto block = static_cast<std::int32_t>(board.block);
    const std::vector<std::int32_t> wanted = {1, block, block + 1, 2 * block, board.total};
    std::string bytes;
    for (std::int32_t n = 1; n <= board.total; ++n) {
      const bool match = std::find(wanted.begin(), wanted.end(), n) != wanted.end();
      bytes += userRecord({.name = "User " + std::to_string(n),
                           .city = "City " + std::to_string(n),
                           .phone = match ? "555-1234" : "555-0000",
                           .lastCallDate = static_cast<std::uint16_t>(n)});
    }
    const std::string path = dir.write("users.bbs", bytes);
    for (const bool passing : {false, true}) {
      SCOPED_TRACE(std::to_string(board.total) + " records" +
                   (passing ? ", passing over in blocks" : ", record by record"));
      UserFile users(path, "", "");
      std::vector<std::int32_t> matched;
      while (passing ? users.readNextMatch("5551234") : users.readNextRecord("5551234")) {
        if (!users.recordMatched()) continue;
        matched.push_back(users.recordCounter());
        EXPECT_EQ(users.currentName(), "User " + std::to_string(users.recordCounter()));
        EXPECT_EQ(users.currentCity(), "City " + std::to_string(users.recordCounter()));
      }
      EXPECT_EQ(matched, wanted);
      EXPECT_EQ(users.recordCounter(), board.total);
      EXPECT_EQ(users.userName(), "User " + std::to_string(board.total));
    }
  }
}

TEST(UserFileRead, ArbitraryBytesAreReadSafely) {
  // Random records: names without NUL, every date and key pattern, odd
  // length. Every whole record is examined, nothing more.
  std::mt19937 random(4242);
  std::string bytes(USER_RECORD_SIZE * 300 + 123, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  // Give some records a phone that matches, and the top date.
  for (std::size_t n = 0; n < 300; n += 7) {
    const std::size_t at = n * USER_RECORD_SIZE;
    bytes.replace(at + USER_PHONE_OFFSET, USER_PHONE_SIZE, "x5x5x5x1x2x3x4x");
    bytes[at + USER_LAST_CALL_OFFSET] = static_cast<char>(0xFF);
    bytes[at + USER_LAST_CALL_OFFSET + 1] = static_cast<char>(0xFF);
    // A live account: a deleted one never matches.
    bytes[at + USER_DELETED_OFFSET] = static_cast<char>(
        static_cast<unsigned char>(bytes[at + USER_DELETED_OFFSET]) & ~USER_FLAG_DELETED);
  }
  TempDir dir;
  UserFile users(dir.write("noise.bbs", bytes), "1", "416");
  const std::vector<std::int32_t> matched = scan(users, "5551234");
  EXPECT_EQ(users.recordCounter(), 300);
  EXPECT_GE(matched.size(), 43u);
  EXPECT_LE(users.userName().size(), USER_NAME_SIZE);
  EXPECT_LE(users.userPassword().size(), USER_PASSWORD_SIZE);
  EXPECT_EQ(users.userLastCallDate(), 0xFFFFu);
  users.holdsKeys("ABC");
  EXPECT_LE(users.keyLetters().size(), 32u);
  std::tm today{};
  today.tm_year = 124;
  today.tm_mday = 1;
  EXPECT_EQ(users.lastCallAge(today), UserFile::INVALID_DATE_AGE);
}

struct KeyCase {
  std::uint32_t keys;
  const char* toggle;
  const char* letters;
  bool held;
};

TEST(UserFileKeys, LettersHighestBitFirstAndToggleTest) {
  const KeyCase cases[] = {
      {0, "", "", true},  // an empty toggle is held by everyone
      {0, "A", "", false},
      {0x105, "", "A31", true},
      {0x105, "A3", "A31", true},
      {0x105, "3A1", "A31", true},
      {0x105, "A2", "A31", false},
      {0x80000101, "X", "XA1", true},
      {0x80000101, "XB", "XA1", false},
      {0x80, "8", "8", true},
      {0xFFFFFFFF, "X1", "XWVUTSRQPONMLKJIHGFEDCBA87654321", true},
      {0x00FFFF00, "9", "PONMLKJIHGFEDCBA", false},
  };
  TempDir dir;
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string("toggle ") + c.toggle);
    UserFile users(
        dir.write("users.bbs", userRecord({.phone = "5", .keys = c.keys})), "",
        "");
    ASSERT_EQ(users.readNextRecord("5"), 1);
    EXPECT_EQ(users.holdsKeys(c.toggle), c.held);
    EXPECT_EQ(users.keysHeld(), c.held);
    EXPECT_EQ(users.keyLetters(), c.letters);
  }
}

struct AgeCase {
  std::uint16_t lastCall;
  int year, month, day;  // today
  std::int32_t age;
};

TEST(UserFileAge, CalendarDaysFromTheLastCall) {
  constexpr std::int32_t INVALID = UserFile::INVALID_DATE_AGE;
  const AgeCase cases[] = {
      {dosDate(2024, 3, 15), 2024, 3, 15, 0},
      {dosDate(2024, 3, 14), 2024, 3, 15, 1},
      {dosDate(2023, 12, 31), 2024, 1, 1, 1},
      {dosDate(2024, 2, 29), 2024, 3, 1, 1},    // leap day
      {dosDate(2023, 2, 28), 2023, 3, 1, 1},
      {dosDate(2024, 2, 14), 2024, 3, 15, 30},
      {dosDate(1980, 1, 1), 2024, 1, 1, 16071},
      {dosDate(2024, 3, 16), 2024, 3, 15, -1},  // after today
      {dosDate(2025, 3, 15), 2024, 3, 15, -365},
      {0, 2024, 3, 15, INVALID},                // never stamped
      {dosDate(2024, 0, 10), 2024, 3, 15, INVALID},
      {dosDate(2024, 13, 10), 2024, 3, 15, INVALID},
      {dosDate(2024, 3, 0), 2024, 3, 15, INVALID},
      {dosDate(2023, 2, 29), 2024, 3, 15, INVALID},
      {dosDate(2024, 4, 31), 2024, 5, 15, INVALID},
      {0xFFFF, 2024, 3, 15, INVALID},
  };
  TempDir dir;
  for (const AgeCase& c : cases) {
    SCOPED_TRACE("date word " + std::to_string(c.lastCall));
    UserFile users(dir.write("users.bbs",
                             userRecord({.phone = "5", .lastCallDate = c.lastCall})),
                   "", "");
    ASSERT_EQ(users.readNextRecord("5"), 1);
    std::tm today{};
    today.tm_year = c.year - 1900;
    today.tm_mon = c.month - 1;
    today.tm_mday = c.day;
    today.tm_hour = 23;
    EXPECT_EQ(users.lastCallAge(today), c.age);
    EXPECT_EQ(users.lastCallAgeValue(), c.age);
  }
}

}  // namespace
}  // namespace vantry
