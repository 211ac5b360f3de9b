#include "platform/JsonCount.h"

#include <algorithm>

namespace JsonCount {

namespace {

// A cursor over the text that passes over whole values without reading them.
class Scanner {
public:
  explicit Scanner(QByteArrayView text) : mText(text) {}

  bool atEnd() const { return mAt >= mText.size(); }
  char peek() const { return atEnd() ? '\0' : mText[mAt]; }
  void skipSpace() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++mAt;
  }
  // Takes the character when it is the one given.
  bool take(char wanted) {
    skipSpace();
    if (peek() != wanted) return false;
    ++mAt;
    return true;
  }
  // A string from its opening quote; its raw bytes between the quotes, escapes as written.
  std::optional<QByteArrayView> string() {
    if (!take('"')) return std::nullopt;
    const qsizetype start = mAt;
    while (!atEnd()) {
      const char c = mText[mAt++];
      if (c == '\\') {
        ++mAt;
      } else if (c == '"') {
        return mText.sliced(start, mAt - 1 - start);
      }
    }
    return std::nullopt;
  }
  // Passes over one value of any kind, nested ones whole; false when the text ends first.
  bool skipValue() {
    skipSpace();
    const char first = peek();
    if (first == '"') return string().has_value();
    if (first != '{' && first != '[') {
      const qsizetype start = mAt;
      while (!atEnd() && !isDelimiter(peek())) ++mAt;
      return !atEnd() && mAt > start;
    }
    qsizetype depth = 0;
    while (!atEnd()) {
      const char c = peek();
      if (c == '"') {
        if (!string()) return false;
        continue;
      }
      ++mAt;
      if (c == '{' || c == '[') ++depth;
      if ((c == '}' || c == ']') && --depth == 0) return true;
    }
    return false;
  }

private:
  static bool isDelimiter(char c) { return c == ',' || c == ']' || c == '}' || c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

  QByteArrayView mText;
  qsizetype mAt = 0;
};

// The elements of the array the scanner stands before, up to one past `enough`; none when the
// value is no array or the text ends inside it first.
std::optional<qint64> countElements(Scanner& scanner, qint64 enough) {
  if (!scanner.take('[')) return std::nullopt;
  if (scanner.take(']')) return 0;
  qint64 count = 0;
  do {
    if (!scanner.skipValue()) return std::nullopt;
    if (++count > enough) return count;
  } while (scanner.take(','));
  return scanner.take(']') ? std::optional(count) : std::nullopt;
}

}  // namespace

std::optional<qint64> arrayMember(QByteArrayView json, QLatin1StringView member, qint64 enough) {
  Scanner scanner(json);
  if (!scanner.take('{')) return std::nullopt;
  std::optional<qint64> largest;
  if (scanner.take('}')) return largest;
  do {
    const std::optional<QByteArrayView> key = scanner.string();
    if (!key || !scanner.take(':')) return std::nullopt;
    scanner.skipSpace();
    if (*key == QByteArrayView(member.data(), member.size()) && scanner.peek() == '[') {
      const std::optional<qint64> count = countElements(scanner, enough);
      if (!count) return std::nullopt;
      if (*count > enough) return count;
      largest = std::max(largest.value_or(0), *count);
    } else if (!scanner.skipValue()) {
      return std::nullopt;
    }
  } while (scanner.take(','));
  return scanner.take('}') ? largest : std::nullopt;
}

}  // namespace JsonCount
