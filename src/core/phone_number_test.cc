#include "core/phone_number.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "text/text.h"

namespace vantry {
namespace {

struct FormsCase {
  const char* text;
  const char* countryCode;
  const char* areaCode;
  const char* raw;
  const char* local;
  const char* formatted;
};

class PhoneNumberForms : public ::testing::TestWithParam<FormsCase> {};

TEST_P(PhoneNumberForms, BuildsAllThreeForms) {
  const FormsCase& c = GetParam();
  PhoneNumber number(c.text, c.countryCode, c.areaCode);
  EXPECT_EQ(number.raw, c.raw);
  EXPECT_EQ(number.local, c.local);
  EXPECT_EQ(number.formatted, c.formatted);

  // assign() on a number that held something else gives the same forms.
  PhoneNumber reused("9999999999", "", "");
  reused.assign(c.text, c.countryCode, c.areaCode);
  EXPECT_EQ(reused.raw, c.raw);
  EXPECT_EQ(reused.local, c.local);
  EXPECT_EQ(reused.formatted, c.formatted);

  // The local form alone, as the phone list's quick look builds it.
  EXPECT_EQ(reused.localForm(c.text, c.countryCode, c.areaCode), c.local);
}

// localForm() gives what assign() puts in `local`, for any text and codes:
// random texts of digits, separators and other bytes, longer than a phone
// text, with codes that match, overlap or hold no digit.
TEST(PhoneNumber, LocalFormIsTheLocalOfAssign) {
  std::mt19937 random(2026);
  const auto pick = [&random](std::string_view from, std::size_t most) {
    std::string text(random() % (most + 1), ' ');
    for (char& c : text) c = from[random() % from.size()];
    return text;
  };
  PhoneNumber quick;
  for (int i = 0; i < 20000; ++i) {
    const std::string text = pick(std::string_view("0114165-( x\0\xb3", 13), 30);
    const std::string country = pick("14+", 3);
    const std::string area = pick("146", 4);
    const PhoneNumber full(text, country, area);
    ASSERT_EQ(quick.localForm(text, country, area), full.local)
        << "text \"" << text << "\" codes \"" << country << "\" \"" << area << "\"";
    // The local form is the tail of the digits of the text's first
    // PHONE_TEXT_MAX characters, which lets the phone list pass over a word
    // by its last digits.
    const std::string digits = digitsOnly(std::string_view(text).substr(0, PHONE_TEXT_MAX));
    ASSERT_LE(full.local.size(), digits.size()) << text;
    ASSERT_EQ(digits.substr(digits.size() - full.local.size()), full.local) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    HomeCodes, PhoneNumberForms,
    ::testing::Values(
        // Country code 1, area code 416.
        FormsCase{"1-416-555-1234", "1", "416", "1-416-555-1234", "5551234", "416-555-1234"},
        FormsCase{"(416) 555-1234", "1", "416", "(416) 555-1234", "5551234", "416-555-1234"},
        FormsCase{"555-1234", "1", "416", "555-1234", "5551234", "416-555-1234"},
        FormsCase{"4165551234", "1", "416", "4165551234", "5551234", "416-555-1234"},
        FormsCase{"905 555 1234", "1", "416", "905 555 1234", "9055551234", "905-555-1234"},
        FormsCase{"1 905 555 1234", "1", "416", "1 905 555 1234", "9055551234", "905-555-1234"},
        FormsCase{"011 44 20 7946 0000", "1", "416", "011 44 20 7946 0000", "011442079460000",
                  "011442079460000"},
        FormsCase{"Private", "1", "416", "Private", "", ""},
        FormsCase{"", "1", "416", "", "", ""},
        // The exchange looks like the area code 555 and goes with it.
        FormsCase{"555-1234", "", "555", "555-1234", "1234", "1234"},
        // The country code 1 eats the first digit of a seven-digit number.
        FormsCase{"123-4567", "1", "416", "123-4567", "234567", "234567"},
        // 20 characters: the cut to 19 drops the final 4 before digits count.
        FormsCase{"1 - 416 - 555 - 1234", "1", "416", "1 - 416 - 555 - 123", "555123", "555123"},
        // No home codes: nothing stripped, seven digits without an area.
        FormsCase{"555-1234", "", "", "555-1234", "5551234", "555-1234"},
        FormsCase{"416-555-1234", "", "", "416-555-1234", "4165551234", "416-555-1234"},
        // Codes are compared as text: "+1" never matches the digits.
        FormsCase{"1-416-555-1234", "+1", "416", "1-416-555-1234", "14165551234", "14165551234"},
        // Area code without a country code in front.
        FormsCase{"416 5551234", "1", "416", "416 5551234", "5551234", "416-555-1234"},
        // A code longer than the digits never matches; all digits eaten.
        FormsCase{"14", "1", "416", "14", "4", "4"},
        FormsCase{"1416", "1", "416", "1416", "", ""},
        // A long digit run keeps 19 characters in every form.
        FormsCase{"12345678901234567890123", "", "", "1234567890123456789", "1234567890123456789",
                  "1234567890123456789"}));

TEST(PhoneNumber, ReducingALocalFormAgainStripsAgain) {
  PhoneNumber first("416-416-5551", "1", "416");
  EXPECT_EQ(first.local, "4165551");
  PhoneNumber again(first.local, "1", "416");
  EXPECT_EQ(again.local, "5551");
  PhoneNumber fromLocal("1234567", "1", "");
  EXPECT_EQ(fromLocal.local, "234567");
}

TEST(PhoneNumber, DefaultAndErrorWordHaveNoDigits) {
  PhoneNumber empty;
  EXPECT_EQ(empty.raw, "");
  EXPECT_EQ(empty.local, "");
  EXPECT_EQ(empty.formatted, "");
  PhoneNumber error("Error");
  EXPECT_EQ(error.raw, "Error");
  EXPECT_EQ(error.local, "");
  EXPECT_EQ(error.formatted, "");
}

TEST(PhoneNumber, StripHomePrefixReportsWhatItRemoved) {
  PhoneNumber number;
  EXPECT_EQ(number.stripHomePrefix("14165551234", "1", "416"), "5551234");
  EXPECT_EQ(number.prefixLength, 4);
  EXPECT_EQ(number.stripHomePrefix("4165551234", "1", "416"), "5551234");
  EXPECT_EQ(number.prefixLength, 3);
  EXPECT_EQ(number.stripHomePrefix("9055551234", "1", "416"), "9055551234");
  EXPECT_EQ(number.prefixLength, 0);
  EXPECT_EQ(number.stripHomePrefix("", "", ""), "");
  EXPECT_EQ(number.prefixLength, 0);
}

TEST(PhoneNumber, FormatNumberByLength) {
  PhoneNumber number;
  EXPECT_EQ(number.formatNumber("4165551234", "905"), "416-555-1234");
  EXPECT_EQ(number.localLength, 10);
  EXPECT_EQ(number.formatNumber("5551234", "416"), "416-555-1234");
  EXPECT_EQ(number.formatNumber("5551234", ""), "555-1234");
  EXPECT_EQ(number.formatNumber("55512345", "416"), "55512345");
  EXPECT_EQ(number.localLength, 8);
  EXPECT_EQ(number.formatNumber("", "416"), "");
}

TEST(PhoneNumber, BytesOutsideAsciiAreNoDigits) {
  std::string text = "\xB3\xFF" "555" "\x80" "1234";
  PhoneNumber number(text, "1", "416");
  EXPECT_EQ(number.raw, text);
  EXPECT_EQ(number.local, "5551234");
  EXPECT_EQ(number.formatted, "416-555-1234");
}

TEST(PhoneNumber, DisplayNumberFollowsKind) {
  PhoneNumber number("1-416-555-1234", "1", "416");
  EXPECT_EQ(displayNumber(number, static_cast<NumberKind>(0)), "416-555-1234");
  EXPECT_EQ(displayNumber(number, static_cast<NumberKind>(1)), "1-416-555-1234");
  EXPECT_EQ(displayNumber(number, static_cast<NumberKind>(2)), "1-416-555-1234");
}

}  // namespace
}  // namespace vantry
