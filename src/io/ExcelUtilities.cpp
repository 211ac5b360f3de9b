/*
 * Turns the raw text and numbers of a workbook into C++ values: numbers, flags, column numbers,
 * dates and colours. The functions share no state and need no order of calls. Malformed input
 * raises no exception here; it ends in a fallback such as 0, an empty text, a null date or black.
 * Column names and numbers convert both ways, as do RGB and HSL, where HslToRgb calls SetColor
 * once per channel.
 */
#include "io/ExcelUtilities.h"

#include <QTime>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/T7NExtensions.h"

namespace ExcelReader::ExcelUtilities {

namespace {

// The -1 for anything but an ASCII hex digit is what ends the loops in Number and HexByte.
int hexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

}  // namespace

// Text with the prefix &h is read as hex up to the first character that is no hex digit, so "&h1F"
// gives 31 and "&h" alone 0.
double Number(QStringView text) {
  if (!text.startsWith(QLatin1String("&h"), Qt::CaseInsensitive)) return T7NExtensions::leadingNumber(text);
  double value = 0;
  for (qsizetype i = 2; i < text.size(); ++i) {
    const int digit = hexDigit(text[i]);
    if (digit < 0) break;
    value = value * 16 + digit;
  }
  return value;
}

// Clamping comes before the cast because converting a double beyond the range of qint64 is
// undefined; infinities end at the limits. -2.7 gives -2.
qint64 Truncated(double value) {
  constexpr double kLimit = 9007199254740992.0;  // 2^53
  if (std::isnan(value)) return 0;
  return qint64(std::trunc(std::clamp(value, -kLimit, kLimit)));
}

bool IsTrue(QStringView text) {
  return text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Reads at most two digits from position: "FF8000" at 2 gives 128. A text that ends early yields
// what was read, or 0.
int HexByte(const QString& text, qsizetype position) {
  int value = 0;
  for (qsizetype i = position; i < position + 2 && i < text.size(); ++i) {
    const int digit = hexDigit(text[i]);
    if (digit < 0) break;
    value = value * 16 + digit;
  }
  return value;
}

// Bijective base 26, where A is 1 and no digit is zero: "AB" is 1 * 26 + 2 = 28.
qint64 ExcelColumnNameToNumber(QStringView name) {
  // Unsigned arithmetic: a name too long for 64 bits wraps instead of overflowing. Each
  // character counts as its Latin-1 form would, upper-cased, without making that text: every
  // cell's reference passes here.
  quint64 number = 0;
  for (const QChar character : name) {
    const char16_t u = character.unicode();
    uchar c = u > 0xff ? uchar('?') : uchar(u);
    if (c >= 'a' && c <= 'z') c = uchar(c - 'a' + 'A');
    number = number * 26 + quint64(qint64(c) - 64);
  }
  return qint64(number);
}

// Taking 1 off before the remainder maps 1 to 26 onto A to Z: 28 leaves remainder 1, "B", then 1,
// "A", giving "AB". Zero and negative numbers give an empty name.
QString GetExcelColumnName(qint64 number) {
  QString name;
  while (number > 0) {
    const qint64 remainder = (number - 1) % 26;
    name.prepend(QChar(char16_t(u'A' + remainder)));
    number = (number - 1 - remainder) / 26;
  }
  return name;
}

QDateTime ExcelDateToDate(const QString& text, bool date1904) {
  constexpr double kDate1904Offset = 1462;
  constexpr double kFirstSerialAfter9999 = 2958466;
  if (text.isEmpty()) return {};
  const double serial = T7NExtensions::leadingNumber(text) + (date1904 ? kDate1904Offset : 0);
  // Written as a negated range so that NaN, which fails every comparison, is rejected too.
  if (!(serial >= 0 && serial < kFirstSerialAfter9999)) return {};
  const double whole = std::floor(serial);
  // Serial 60 is 29 February 1900, a day that never was: later serials stand one day high.
  const qint64 days = qint64(whole) >= 60 ? qint64(whole) - 1 : qint64(whole);
  // Serial 61 becomes 60 days after 31 December 1899, which is 1 March 1900.
  const QDateTime midnight(QDate(1899, 12, 31).addDays(days), QTime(0, 0));
  return midnight.addMSecs(std::llround((serial - whole) * 86400000.0));
}

// Looks for a date or time letter outside quoted text, brackets and escapes, so "[Red]0.00" is no
// date although "Red" holds a d. An unclosed quote or bracket gives false.
bool IsDateFormatCode(const QString& code) {
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (c == u'"') {
      const qsizetype close = code.indexOf(u'"', i + 1);
      if (close < 0) return false;
      i = close;
    } else if (c == u'[') {
      const qsizetype close = code.indexOf(u']', i + 1);
      if (close < 0) return false;
      i = close;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;  // an escaped character, a space as wide as one or a fill character
    } else if (QStringLiteral("ymdhs").contains(c.toLower())) {
      return true;
    }
  }
  return false;
}

void RgbToHsl(const QColor& colour, double& hue, double& saturation, double& lightness) {
  const double r = colour.red() / 255.0, g = colour.green() / 255.0, b = colour.blue() / 255.0;
  const double max = std::max({r, g, b}), min = std::min({r, g, b});
  // Greys have no hue, and leaving here avoids dividing by a zero difference below.
  if (max == min) {
    hue = 0;
    saturation = 0;
    lightness = max;
    return;
  }
  lightness = (max + min) / 2;
  const double d = max - min;
  saturation = lightness < 0.5 ? d / (max + min) : d / (2 - max - min);
  double h = 0;
  if (r == max) h = (g - b) / d;
  if (g == max) h = 2 + (b - r) / d;
  if (b == max) h = 4 + (r - g) / d;
  h *= 60;
  // Hue is in degrees; reds leaning to blue come out negative and gain a full turn, so -30 becomes
  // 330.
  hue = h < 0 ? h + 360 : h;
}

QColor HslToRgb(double hue, double saturation, double lightness) {
  // Channels are truncated, not rounded, and held within 0 to 255.
  const auto channel = [](double value) { return int(std::clamp(value * 255, 0.0, 255.0)); };
  if (saturation == 0) return QColor(channel(lightness), channel(lightness), channel(lightness));
  // t2 and t1 are the highest and lowest channel levels; hue only decides where each channel lies
  // between them. Hue 120 with saturation 1 and lightness 0.5 gives levels 1 and 0, hence pure
  // green.
  const double t2 = lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
  const double t1 = 2 * lightness - t2;
  const double hh = hue / 360;
  return QColor(channel(SetColor(t2, t1, hh + 1.0 / 3)), channel(SetColor(t2, t1, hh)),
                channel(SetColor(t2, t1, hh - 1.0 / 3)));
}

// One channel's level at t, a fraction of the hue circle: rising for the first sixth, at upper
// until a half, falling until two thirds, then at lower. One wrap each way is enough for hues of 0
// to 360 degrees, as the caller shifts them by a third at most.
double SetColor(double upper, double lower, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (6 * t < 1) return lower + (upper - lower) * 6 * t;
  if (2 * t < 1) return upper;
  if (3 * t < 2) return lower + (upper - lower) * (2.0 / 3 - t) * 6;
  return lower;
}

QColor IndexedColor(qint64 index) {
  static constexpr QRgb kPalette[] = {
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,  // 0-7
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,  // 8-15
      0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,  // 16-23
      0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,  // 24-31
      0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,  // 32-39
      0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,  // 40-47
      0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,  // 48-55
      0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,  // 56-63
      0x000000, 0xFFFFFF,                                                              // 64-65
  };
  // The bound follows the table's size, so an index of 66 or more, or a negative one, gives black.
  if (index < 0 || index >= qint64(std::size(kPalette))) return QColor(Qt::black);
  return QColor(QRgb(0xFF000000 | kPalette[index]));
}

}  // namespace ExcelReader::ExcelUtilities
