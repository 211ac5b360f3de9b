#include "platform/ShapedText.h"

#include <QCache>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QSet>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace ShapedText {

namespace {

constexpr int kKeptTexts = 4096;

// A font with the resolution it was resolved for, which a font's equality leaves out.
struct Resolved {
  QFont font;
  qreal dpi = 0;
  explicit Resolved(const QFont& resolved) : font(resolved), dpi(QFontMetricsF(resolved).fontDpi()) {}
  bool operator==(const Resolved& other) const { return dpi == other.dpi && font == other.font; }
};

size_t qHash(const Resolved& resolved, size_t seed = 0) { return qHashMulti(seed, resolved.font, resolved.dpi); }

struct Key {
  Resolved font;
  Qt::LayoutDirection direction = Qt::LeftToRight;
  QString text;
  bool operator==(const Key&) const = default;
};

size_t qHash(const Key& key, size_t seed = 0) { return qHashMulti(seed, key.font, int(key.direction), key.text); }

// The glyphs as laid out from the origin, and how far below the origin their baseline lies.
struct Glyphs {
  QList<QGlyphRun> runs;
  double baseline = 0;
};

struct Shaped {
  std::optional<double> advance;
  // Laying a text out to keep it takes about twice as long as drawing it once, and many texts, a
  // reading's values, are drawn once only: a text is kept from its second drawing.
  bool drawn = false;
  std::optional<Glyphs> glyphs;
};

Shaped& shaped(const QFont& font, Qt::LayoutDirection direction, const QString& text) {
  thread_local QCache<Key, Shaped> kept(kKeptTexts);
  Key key{Resolved(font), direction, text};
  if (Shaped* found = kept.object(key)) return *found;
  auto* fresh = new Shaped;
  kept.insert(std::move(key), fresh);
  return *fresh;
}

// One line as drawText lays it out: in the painter's direction, never wrapped.
Glyphs layOut(const QFont& font, Qt::LayoutDirection direction, const QString& text) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setTextDirection(direction);
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  Glyphs glyphs;
  glyphs.runs = line.glyphRuns();
  for (const QGlyphRun& run : glyphs.runs)
    if (!run.positions().isEmpty()) {
      glyphs.baseline = run.positions().first().y();
      break;
    }
  return glyphs;
}

// drawText moves its start onto the device, cuts it down to its grid of 1/64 pixel once and adds
// the glyphs' advances on that grid. Kept glyphs are each cut down at the start plus their
// advance, before the painter moves them. Both land on the same points where the start is on the
// grid. Off the grid they still do on a painter that only moves by whole steps of the grid, when
// neither the start nor where it lands is negative (cutting goes towards zero), unless rounding
// the sum could carry the start across a line of the grid: a start within a millionth of a line
// falls back to drawText.
bool placedAsDrawText(const QPainter& painter, double x) {
  if (!std::isfinite(x)) return false;
  const double start = x * 64;
  if (start == std::trunc(start)) return true;
  const QTransform device = painter.deviceTransform();
  const double move = device.dx() * 64;
  if (device.type() > QTransform::TxTranslate || move != std::trunc(move)) return false;
  const double past = start - std::floor(start);
  constexpr double kClear = 1e-6;
  return start >= 0 && start + move >= 0 && past > kClear && past < 1 - kClear;
}

// Texts that drawText lays out as one plain line: no line breaks, tabs or other controls.
bool oneLine(const QString& text) {
  return std::none_of(text.begin(), text.end(), [](QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Separator_Line ||
           c.category() == QChar::Separator_Paragraph;
  });
}

}  // namespace

QFontMetricsF metrics(const QFont& font) {
  constexpr qsizetype kKeptFonts = 256;
  thread_local QSet<Resolved> kept;
  const Resolved asked(font);
  if (const auto found = kept.constFind(asked); found != kept.cend()) return QFontMetricsF(found->font);
  if (kept.size() >= kKeptFonts) kept.clear();
  return QFontMetricsF(kept.insert(asked)->font);
}

double advance(const QFont& font, const QString& text) {
  Shaped& found = shaped(font, Qt::LeftToRight, text);
  if (!found.advance) found.advance = QFontMetricsF(font).horizontalAdvance(text);
  return *found.advance;
}

void draw(QPainter& painter, const QString& text, double x, double baseline) {
  const QFont font = painter.font();
  if (text.isEmpty() || painter.pen().style() == Qt::NoPen || !placedAsDrawText(painter, x) || !oneLine(text) ||
      font.underline() || font.overline() || font.strikeOut()) {
    painter.drawText(QPointF(x, baseline), text);
    return;
  }
  const Qt::LayoutDirection direction = painter.layoutDirection();
  Shaped& found = shaped(font, direction, text);
  if (!found.glyphs && !std::exchange(found.drawn, true)) {
    painter.drawText(QPointF(x, baseline), text);
    return;
  }
  if (!found.glyphs) found.glyphs = layOut(font, direction, text);
  const QPointF origin(x, baseline - found.glyphs->baseline);
  for (const QGlyphRun& run : found.glyphs->runs) painter.drawGlyphRun(origin, run);
}

}  // namespace ShapedText
