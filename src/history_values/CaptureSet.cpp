#include "history_values/CaptureSet.h"

#include <algorithm>

namespace T7NApp {

namespace {

constexpr qsizetype kLength = 36;

bool isHyphenPlace(qsizetype i) { return i == 8 || i == 13 || i == 18 || i == 23; }

int hexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  return -1;
}

}  // namespace

std::optional<CaptureSet::Capture> CaptureSet::Capture::of(QStringView text) {
  if (text.size() != kLength) return std::nullopt;
  int digits = 0;
  Capture capture;
  for (qsizetype i = 0; i < kLength; ++i) {
    if (isHyphenPlace(i)) {
      if (text[i] != QLatin1Char('-')) return std::nullopt;
      continue;
    }
    const int digit = hexDigit(text[i]);
    if (digit < 0) return std::nullopt;
    quint64& half = digits < 16 ? capture.high : capture.low;
    half = half << 4 | quint64(digit);
    ++digits;
  }
  return capture;
}

void CaptureSet::Builder::insert(QStringView capture) {
  if (const auto parsed = Capture::of(capture)) mCaptures.push_back(*parsed);
}

void CaptureSet::Builder::insert(Builder&& other) {
  mCaptures.insert(mCaptures.end(), other.mCaptures.begin(), other.mCaptures.end());
  other.mCaptures.clear();
}

CaptureSet CaptureSet::Builder::finish() && {
  CaptureSet set;
  if (mCaptures.empty()) return set;
  std::sort(mCaptures.begin(), mCaptures.end());
  mCaptures.erase(std::unique(mCaptures.begin(), mCaptures.end()), mCaptures.end());
  mCaptures.shrink_to_fit();
  set.mCaptures = std::make_shared<const Captures>(std::move(mCaptures));
  return set;
}

bool CaptureSet::contains(QStringView capture) const {
  const auto parsed = Capture::of(capture);
  return parsed && contains(*parsed);
}

bool CaptureSet::contains(const Capture& capture) const {
  return mCaptures && std::binary_search(mCaptures->begin(), mCaptures->end(), capture);
}

bool operator==(const CaptureSet& a, const CaptureSet& b) {
  if (a.mCaptures == b.mCaptures) return true;
  return a.mCaptures && b.mCaptures && *a.mCaptures == *b.mCaptures;
}

}  // namespace T7NApp
