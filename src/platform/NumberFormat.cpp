#include "platform/NumberFormat.h"

#include <QList>
#include <charconv>
#include <cmath>
#include <string>

namespace {

struct Separators {
  QString decimal;
  QString group;
};

// A finite, non-negative value as its shortest decimal digits: value = 0.digits x 10^exponent.
// Working on these digits rather than on the binary double makes 1.005 round to 1.01, as the
// user who reads "1.005" expects, and makes "%" an exact shift of the exponent.
struct Decimal {
  std::string digits;  // no leading zeros; empty for zero
  int exponent = 0;
};

Decimal shortestDecimal(double magnitude) {
  if (magnitude == 0) return {};
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific).ptr;
  const std::string text(buffer, end);  // "d.ddde+XX"
  const auto e = text.find('e');
  Decimal decimal;
  for (char c : text.substr(0, e))
    if (c != '.') decimal.digits += c;
  decimal.exponent = std::stoi(text.substr(e + 1)) + 1;
  return decimal;
}

// round(value x 10^decimals), half away from zero, as decimal digits without leading zeros.
std::string roundedUnits(const Decimal& value, int decimals) {
  const int kept = value.exponent + decimals;
  if (kept < 0 || value.digits.empty()) return {};
  std::string units = value.digits.substr(0, std::min<size_t>(kept, value.digits.size()));
  units.resize(kept, '0');
  if (size_t(kept) < value.digits.size() && value.digits[kept] >= '5') {
    int i = kept - 1;
    for (; i >= 0 && units[i] == '9'; --i) units[i] = '0';
    if (i < 0) units.insert(units.begin(), '1');
    else ++units[i];
  }
  const auto firstNonZero = units.find_first_not_of('0');
  return firstNonZero == std::string::npos ? std::string() : units.substr(firstNonZero);
}

// One section of a pattern, read into the pieces that decide how a number is written.
struct Section {
  enum class Kind { IntegerDigit, Point, FractionDigit, Literal, Plus, Minus, Percent };
  struct Token {
    Kind kind;
    QChar character;  // the digit placeholder or the literal character
  };

  QList<Token> tokens;
  int integerPlaceholders = 0;
  int minimumIntegerDigits = 0;  // placeholders from the leftmost integer "0" onward
  int decimals = 0;              // every fraction placeholder
  int requiredDecimals = 0;      // fraction placeholders up to the last "0"
  bool hasPoint = false;
  bool grouping = false;
  bool percent = false;
  bool hasSign = false;

  explicit Section(const QString& pattern) {
    int leftmostIntegerZero = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
      const QChar c = pattern[i];
      if (c == u'\\') {
        if (++i < pattern.size()) tokens.append({Kind::Literal, pattern[i]});
      } else if (c == u'#' || c == u'0') {
        if (hasPoint) {
          ++decimals;
          if (c == u'0') requiredDecimals = decimals;
          tokens.append({Kind::FractionDigit, c});
        } else {
          if (c == u'0' && leftmostIntegerZero < 0) leftmostIntegerZero = integerPlaceholders;
          ++integerPlaceholders;
          tokens.append({Kind::IntegerDigit, c});
        }
      } else if (c == u'.' && !hasPoint) {
        hasPoint = true;
        tokens.append({Kind::Point, c});
      } else if (c == u',') {
        grouping = grouping || !hasPoint;  // a comma among the decimals means nothing
      } else if (c == u'%') {
        percent = true;
        tokens.append({Kind::Percent, c});
      } else if (c == u'+' || c == u'-') {
        hasSign = true;
        tokens.append({c == u'+' ? Kind::Plus : Kind::Minus, c});
      } else {
        tokens.append({Kind::Literal, c});
      }
    }
    if (leftmostIntegerZero >= 0) minimumIntegerDigits = integerPlaceholders - leftmostIntegerZero;
  }

  bool showsNumber() const { return integerPlaceholders > 0 || hasPoint; }

  // The magnitude written into this section; negative decides the sign characters.
  QString write(double magnitude, bool negative, bool automaticMinus, const Separators& separators) const {
    Decimal decimal = shortestDecimal(magnitude);
    if (percent && !decimal.digits.empty()) decimal.exponent += 2;
    const std::string units = roundedUnits(decimal, decimals);
    negative = negative && !units.empty();  // never "-0.00"

    std::string integer = units.size() > size_t(decimals) ? units.substr(0, units.size() - decimals) : "";
    std::string fraction = std::string(std::max<int>(0, decimals - int(units.size())), '0') +
                           units.substr(units.size() > size_t(decimals) ? units.size() - decimals : 0);
    if (integer.size() < size_t(minimumIntegerDigits)) integer.insert(0, minimumIntegerDigits - integer.size(), '0');
    while (fraction.size() > size_t(requiredDecimals) && fraction.back() == '0') fraction.pop_back();

    QString out = negative && automaticMinus ? QStringLiteral("-") : QString();
    // Integer digits fill the placeholders from the right; the leftmost one takes any extra digits.
    size_t nextDigit = 0;
    auto writeIntegerDigits = [&](size_t count) {
      for (size_t end = nextDigit + count; nextDigit < end; ++nextDigit) {
        out += QChar::fromLatin1(integer[nextDigit]);
        const size_t placesLeft = integer.size() - 1 - nextDigit;
        if (grouping && placesLeft > 0 && placesLeft % 3 == 0) out += separators.group;
      }
    };
    int integerPlaceholder = 0;
    size_t fractionDigit = 0;
    for (const Token& token : tokens) {
      switch (token.kind) {
        case Kind::IntegerDigit: {
          const size_t owed = integer.size() - nextDigit;  // digits not yet written
          const size_t placeholdersLeft = size_t(integerPlaceholders - integerPlaceholder++);
          writeIntegerDigits(owed >= placeholdersLeft ? owed - placeholdersLeft + 1 : 0);
          break;
        }
        case Kind::Point:
          writeIntegerDigits(integer.size() - nextDigit);  // a pattern such as ".00" still shows 12.50
          if (!fraction.empty()) out += separators.decimal;
          break;
        case Kind::FractionDigit:
          if (fractionDigit < fraction.size()) out += QChar::fromLatin1(fraction[fractionDigit++]);
          break;
        case Kind::Literal: out += token.character; break;
        case Kind::Plus: out += negative ? u'-' : u'+'; break;
        case Kind::Minus:
          if (negative) out += u'-';
          break;
        case Kind::Percent: out += u'%'; break;
      }
    }
    return out;
  }
};

// The pattern's sections, split at each ";" that is not escaped.
QStringList sectionsOf(const QString& pattern) {
  QStringList sections{QString()};
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u';') {
      sections.append(QString());
      continue;
    }
    sections.last() += pattern[i];
    if (pattern[i] == u'\\' && i + 1 < pattern.size()) sections.last() += pattern[++i];
  }
  return sections;
}

QString formatWith(double value, const QString& pattern, const Separators& separators) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");

  // "positive;negative;zero": an empty or missing section falls back to the first, which then
  // shows a negative value with a leading minus unless it places the sign itself.
  const QStringList sections = sectionsOf(pattern);
  const bool negative = value < 0;
  if (negative && sections.size() >= 2 && !sections[1].isEmpty())
    return Section(sections[1]).write(-value, true, false, separators);
  if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty())
    return Section(sections[2]).write(0, false, false, separators);
  const Section first(sections[0]);
  return first.write(std::fabs(value), negative, !first.hasSign && first.showsNumber(), separators);
}

}  // namespace

namespace NumberFormat {

QString format(double value, const QString& pattern, const QLocale& locale) {
  return formatWith(value, pattern, {locale.decimalPoint(), locale.groupSeparator()});
}

QString formatInvariant(double value, const QString& pattern) {
  return formatWith(value, pattern, {QStringLiteral("."), QStringLiteral(",")});
}

}  // namespace NumberFormat
