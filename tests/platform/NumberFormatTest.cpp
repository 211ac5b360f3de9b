#include <gtest/gtest.h>

#include <limits>

#include "platform/NumberFormat.h"

namespace {

struct Case {
  double value;
  const char* pattern;
  const char* expected;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.value << " with \"" << c.pattern << '"'; }

class NumberFormatPattern : public ::testing::TestWithParam<Case> {};

TEST_P(NumberFormatPattern, WritesTheExpectedText) {
  const Case& c = GetParam();
  EXPECT_EQ(NumberFormat::formatInvariant(c.value, QString::fromUtf8(c.pattern)).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Digits, NumberFormatPattern,
    ::testing::Values(Case{1234.5678, "##0.00", "1234.57"},      // integer digits beyond the pattern
                      Case{0.5, "##0.00", "0.50"},              // required digits
                      Case{0.5, "##.0", ".5"},                  // no required integer digit
                      Case{0, "#", ""},                         // nothing required, nothing shown
                      Case{5, "#00", "05"},
                      Case{7, "0000", "0007"},
                      Case{2026, "0000", "2026"},
                      Case{12.5, ".00", "12.50"},               // no integer placeholder at all
                      Case{0.0001, "0.0###", "0.0001"},         // optional decimals
                      Case{0.1, "0.0###", "0.1"},
                      Case{1, "###,###,##0.########", "1"},     // no decimals: no separator
                      Case{1234567.891, "###,###,##0.########", "1,234,567.891"},
                      Case{12345678901.0, "###,###,##0", "12,345,678,901"},
                      Case{5, "0,000", "0,005"},
                      Case{999, "#,##0", "999"},
                      Case{1e21, "0", "1000000000000000000000"},
                      Case{1234, "00/00", "12/34"}));           // literal between placeholders

INSTANTIATE_TEST_SUITE_P(
    Rounding, NumberFormatPattern,
    ::testing::Values(Case{2.5, "0", "3"},                      // half away from zero ...
                      Case{-2.5, "0", "-3"},
                      Case{0.125, "0.00", "0.13"},              // ... also for exact binary halves
                      Case{1.005, "0.00", "1.01"},              // the decimal text is rounded
                      Case{2.675, "0.00", "2.68"},
                      Case{99.996, "##0.00", "100.00"},         // carry adds a digit
                      Case{0.00005, "0.0###", "0.0001"},
                      Case{0.00004, "0.0###", "0.0"},
                      Case{0.4, "#", ""},
                      Case{0.6, "#", "1"}));

INSTANTIATE_TEST_SUITE_P(
    SignsSectionsAndLiterals, NumberFormatPattern,
    ::testing::Values(Case{-3.14159, "##0.00", "-3.14"},        // automatic minus
                      Case{-0.001, "##0.00", "0.00"},           // no negative zero
                      Case{-0.0, "0.0", "0.0"},
                      Case{-1234567, "###,##0", "-1,234,567"},
                      Case{3.7, "+#.0", "+3.7"},
                      Case{-3.7, "+#.0", "-3.7"},
                      Case{3.7, "-#.0", "3.7"},
                      Case{-3.7, "-#.0", "-3.7"},
                      Case{-3.7, "#.0-", "3.7-"},               // sign where the pattern puts it
                      Case{-5, "#.0;(#.0)", "(5.0)"},           // negative section shows the magnitude
                      Case{5, "#.0;(#.0)", "5.0"},
                      Case{0, "#.0;(#.0)", ".0"},               // two sections: zero uses the first
                      Case{0, "#.0;(#.0);\\z\\e\\r\\o", "zero"},
                      Case{-5, "0;;zero", "-5"},                // empty section falls back to the first
                      Case{0, "0;;zero", "zero"},
                      Case{-5, "n\\/a", "n/a"},                 // no digits shown, no sign shown
                      Case{7, "\\#0\\;", "#7;"},                // escaped specials are literals
                      Case{5, "0 mm", "5 mm"},
                      Case{0.25, "0%", "25%"},
                      Case{0.0115, "0.0%", "1.2%"},             // "%" shifts the decimal text exactly
                      Case{-0.5, "0%", "-50%"}));

TEST(NumberFormat, NonFiniteValuesAreNamed) {
  EXPECT_EQ(NumberFormat::formatInvariant(std::numeric_limits<double>::quiet_NaN(), "0.00"), "NaN");
  EXPECT_EQ(NumberFormat::formatInvariant(std::numeric_limits<double>::infinity(), "0.00"), "Infinity");
  EXPECT_EQ(NumberFormat::formatInvariant(-std::numeric_limits<double>::infinity(), "0.00"), "-Infinity");
}

TEST(NumberFormat, LocaleFormUsesTheLocaleSeparators) {
  const QLocale german(QLocale::German, QLocale::Germany);
  EXPECT_EQ(NumberFormat::format(1234567.5, "###,###,##0.00", german), "1.234.567,50");
  EXPECT_EQ(NumberFormat::format(-0.5, "##0.0", german), "-0,5");
  EXPECT_EQ(NumberFormat::format(1234567.5, "###,###,##0.00", QLocale::c()),
            NumberFormat::formatInvariant(1234567.5, "###,###,##0.00"));

  const QLocale swiss(QLocale::German, QLocale::Switzerland);
  EXPECT_EQ(NumberFormat::format(1234.5, "#,##0.0", swiss), "1" + swiss.groupSeparator() + "234.5");
}

}  // namespace
