#include "platform/Fonts.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QThread>
#include <cmath>
#include <utility>

#include "platform/InterfaceScale.h"

namespace {

// Metric-compatible families of the faces that the layouts name.
const QHash<QString, QString>& familyOfFace() {
  static const QHash<QString, QString> families{
      {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
      {QStringLiteral("arial narrow"), QStringLiteral("Liberation Sans Narrow")},
      {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
  };
  return families;
}

// The smallest of 1, 2, 4 and 8 that makes the size whole; 8 for any other fraction, which
// then errs by a sixteenth of a pixel at most.
int wholeMultiple(double size) {
  for (int multiple : {1, 2, 4}) {
    const double scaled = size * multiple;
    if (std::abs(scaled - std::round(scaled)) < 1e-6) return multiple;
  }
  return 8;
}

}  // namespace

namespace Fonts {

namespace {

QFont made(const QString& face, int pixelSize) {
  QString name = face.trimmed();
  bool bold = false;
  static const QString boldSuffix = QStringLiteral(" bold");
  if (name.endsWith(boldSuffix, Qt::CaseInsensitive)) {
    bold = true;
    name.chop(boldSuffix.size());
  }

  QFont result = QGuiApplication::font();
  if (name.compare(QStringLiteral("System"), Qt::CaseInsensitive) != 0) {
    result.setFamilies({familyOfFace().value(name.toLower(), name)});
  }
  result.setPixelSize(pixelSize);
  result.setBold(bold);
  return result;
}

}  // namespace

// Where the interface is drawn smaller, no font is made below the size that still draws as
// readable text there (InterfaceScale::smallestFontSize).
//
// Fonts asked for alike are one shared QFont: Qt finds a font's engine once for each QFont made,
// and a fresh one at every call had every measure and drawing of a paint look it up again. They
// are kept per thread and for the application's font they were made from.
namespace {

struct Kept {
  QFont application;
  QHash<std::pair<QString, int>, QFont> fonts;
  bool releaseArranged = false;
};

Kept& keptFonts() {
  thread_local Kept kept;
  return kept;
}

void releaseKeptFonts() {
  Kept& kept = keptFonts();
  kept.fonts.clear();
  kept.application = QFont();
}

// Qt lets go of a thread's font engines and faces when the thread finishes, and of the GUI
// thread's as the application object goes, before thread-local objects end: a font still kept
// then holds a face that nothing frees any more. The kept fonts are let go of first.
void arrangeRelease(Kept& kept) {
  if (kept.releaseArranged) return;
  kept.releaseArranged = true;
  QThread* thread = QThread::currentThread();
  const QCoreApplication* application = QCoreApplication::instance();
  if (application && thread == application->thread()) {
    qAddPostRoutine(&releaseKeptFonts);
  } else if (thread) {
    QObject::connect(thread, &QThread::finished, thread, &releaseKeptFonts, Qt::DirectConnection);
  }
}

QFont keptFont(const QString& face, int pixelSize) {
  constexpr qsizetype kKeptFonts = 256;
  Kept& kept = keptFonts();
  arrangeRelease(kept);
  const QFont application = QGuiApplication::font();
  if (!(kept.application == application) || kept.fonts.size() >= kKeptFonts) {
    kept.application = application;
    kept.fonts.clear();
  }
  const auto key = std::make_pair(face, pixelSize);
  if (const auto found = kept.fonts.constFind(key); found != kept.fonts.cend()) return *found;
  return *kept.fonts.insert(key, made(face, pixelSize));
}

}  // namespace

QFont font(const QString& face, double size) {
  return keptFont(face, qRound(std::max(size, InterfaceScale::smallestFontSize())));
}

ScaledFont::ScaledFont(const QString& face, double size, QFont::HintingPreference hinting, Surface surface)
    : mSize(std::max(std::isfinite(size) ? size : 1.0,
                     surface == Surface::Paper ? 1.0 : InterfaceScale::smallestFontSize())) {
  const double whole = std::round(mSize * wholeMultiple(mSize));
  mFont = keptFont(face, std::max(1, qRound(whole)));
  mFont.setHintingPreference(hinting);
  mScale = mSize / whole;
}

double ScaledFont::horizontalAdvance(const QString& text) const {
  return QFontMetricsF(mFont).horizontalAdvance(text) * mScale;
}

double ScaledFont::ascent() const { return QFontMetricsF(mFont).ascent() * mScale; }

void ScaledFont::draw(QPainter& painter, const QPointF& baseline, const QString& text) const {
  painter.save();
  painter.translate(baseline);
  painter.scale(mScale, mScale);
  painter.setFont(mFont);
  painter.drawText(QPointF(0, 0), text);
  painter.restore();
}

}  // namespace Fonts
