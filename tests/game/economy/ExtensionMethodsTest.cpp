// The compact number format of balances and prices.

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <string>

#include <gtest/gtest.h>

#include "game/economy/ExtensionMethods.h"

namespace Tarvio {
namespace {

struct FormatCase {
  float input;
  const char* text;
};

constexpr FormatCase kTable[] = {
    {0, "0"},           {899, "899"},       {900, "0.9k"},
    {950, "0.9k"},      {999, "0.9k"},      {1000, "1k"},
    {1049, "1k"},       {1099, "1k"},       {1500, "1.5k"},
    {9999, "9.9k"},     {10000, "10k"},     {25000, "25k"},
    {123456, "123.4k"}, {899999, "899.9k"}, {900000, "0.9M"},
    {999999, "0.9M"},   {2500000, "2.5M"},  {2147483647.0f, "2.1B"},
    {-5000, "-5000"},
};

TEST(ConvertFloatTest, EveryRowOfTheTable) {
  for (const FormatCase& c : kTable)
    EXPECT_EQ(ExtensionMethods::ConvertFloat(c.input), c.text) << "input " << c.input;
}

TEST(ConvertFloatTest, LargeValuesWalkThroughTheLetterSuffixes) {
  EXPECT_EQ(ExtensionMethods::ConvertFloat(0x1p32f), "4.2B");   // 4 294 967 296
  EXPECT_EQ(ExtensionMethods::ConvertFloat(0x1p42f), "4.3T");   // 4.39e12
  EXPECT_EQ(ExtensionMethods::ConvertFloat(0x1p50f), "1.1aa");  // 1.13e15
  EXPECT_EQ(ExtensionMethods::ConvertFloat(std::numeric_limits<float>::max()), "340.2ah");
  // No suffix exists past the table; an infinity must not walk off its end.
  EXPECT_EQ(ExtensionMethods::ConvertFloat(std::numeric_limits<float>::infinity()), "inf");
  EXPECT_EQ(ExtensionMethods::ConvertFloat(std::nanf("")), "nan");
}

// A decimal comma, as many players' phones are set up.
struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(ConvertFloatTest, TheSeparatorIsAPointInAnyLocale) {
  std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  std::string streamed = ExtensionMethods::ConvertFloat(123456);
  std::locale::global(before);
  EXPECT_EQ(streamed, "123.4k");

  // The C library's own locale too, on machines that have one with a comma.
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"}) {
    if (!std::setlocale(LC_ALL, name)) continue;
    std::string text = ExtensionMethods::ConvertFloat(1500);
    std::string fraction = ExtensionMethods::ConvertFloat(12.5f);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(text, "1.5k") << name;
    EXPECT_EQ(fraction, "12.5") << name;
    break;
  }
}

}  // namespace
}  // namespace Tarvio
