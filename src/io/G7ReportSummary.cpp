// The summary page around the criteria table: header and footer, the result pictures, the
// overall result and date, the comments and the metadata column.
#include <QLocale>
#include <algorithm>

#include "colour/T7NCMGrading.h"
#include "io/G7Report.h"
#include "edition/OEMControl.h"
#include "model/PatchSet.h"
#include "texts/Translations.h"

namespace {

constexpr double kMargin = 36;
// The pictures' top: the black rule under the criteria table's column headings.
constexpr double kPicturesTop = 226;
constexpr double kCommentsTop = 660;
constexpr double kMetadataWidth = 170;
// Keys take at most this share of the metadata column, so that every value keeps room.
constexpr double kWidestKey = kMetadataWidth / 2;

QString recordedDate(const QDateTime& stamp) {
  return stamp.isValid() ? QLocale().toString(stamp, QLocale::ShortFormat) : Translations::kDateNotRecorded();
}

// The notes as one paragraph of single blanks.
QString commentText(const QString& notes) {
  QString text = notes.trimmed();
  while (text.contains(QLatin1String("  "))) text.replace(QLatin1String("  "), QLatin1String(" "));
  return text;
}

}  // namespace

void G7Report::drawHeaderAndFooter(Graphics& g) {
  const double W = g.Width();
  const double H = g.Height();
  g.setColor(Qt::black);
  g.setFont(QStringLiteral("Arial Bold"), 11);
  QString title = Translations::kOverallResults();
  if (Job->SCCAApplied) title += QStringLiteral(" - ") + Translations::kSCCAAppplied();
  g.DrawText(title, kMargin, 132);
  g.setPenSize(2);
  g.DrawLine(kMargin, 112, W - kMargin, 112);
  g.DrawLine(kMargin, 183, W - kMargin, 183);

  g.setColor(Qt::black);
  g.setPenSize(2);
  g.DrawLine(kMargin, H - 48, W - kMargin, H - 48);
  g.setFont(QStringLiteral("Arial"), 7);
  g.DrawText(Translations::kCreatedBy() + u' ' + OEMControl::GetAppTitle(), kMargin, H - 36);
  const QString address = OEMControl::getURL();
  g.DrawText(address, W - kMargin - g.TextWidth(address), H - 39);
  drawPageNumber(1, g);

  g.setPenSize(1);
  g.DrawLine(kMargin, H - 60, 232, H - 60);
  g.setFontSize(9);
  g.DrawText(Translations::kSignature(), kMargin, H - 65);
  g.DrawLine(250, H - 60, DataRightMargin, H - 60);
  g.DrawText(Translations::kDate(), 250, H - 65);
}

// Both pictures side by side, or the a*b* plot alone and larger when the job has no tone-value
// curves.
void G7Report::drawResultPictures(MyDynaPDFMBS& pdf, const Picture& abPlot, const Picture& toneCurves) const {
  if (!abPlot.valid()) return;
  const double left = thePageWidth - 204;
  if (!toneCurves.valid()) {
    pdf.InsertImage(abPlot, QRectF(left, kPicturesTop, pictureSide(false), pictureSide(false)));
    return;
  }
  const double side = pictureSide(true);
  pdf.InsertImage(abPlot, QRectF(left, kPicturesTop, side, side));
  pdf.InsertImage(toneCurves, QRectF(left + side + 5, kPicturesTop, side, side));
}

void G7Report::drawOverallResult(Graphics& g) {
  const T7NCM::DEResults result = Job->getOveralStatus();
  if (result != T7NCM::DEResults::None) {
    g.setColor(T7NCM::DEResultToColor(result, false));
    g.setFont(QStringLiteral("Arial Black"), 24);
    g.DrawText(T7NCM::DEResultToString(result).toUpper(), kMargin, 155);
  }
  g.setColor(black50);
  g.setFont(QStringLiteral("Arial"), 10);
  g.DrawText(Translations::kRecordedDate() + QStringLiteral(": ") + recordedDate(Job->stamp), kMargin, 174);
}

// The comments run down the page until the signature line; what does not fit ends in an
// ellipsis rather than running over the footer.
void G7Report::drawComments(Graphics& g) {
  const QString text = commentText(Job->Notes);
  if (text.isEmpty()) return;
  g.setColor(black50);
  g.setFont(QStringLiteral("Arial Bold"), 12);
  g.DrawText(QStringLiteral("Comments"), kMargin, kCommentsTop);
  DrawGrayLine(g, kCommentsTop + 6, DataRightMargin);
  g.setFont(QStringLiteral("Arial"), 10);
  // Clear of the "Signature" and "Date" words, whose baseline is H - 65.
  const double lastBaseline = g.Height() - 78;
  g.DrawWrappedText(text, kMargin, kCommentsTop + 20, DataRightMargin - kMargin, lastBaseline);
}

void G7Report::drawMetadata(Graphics& g, bool withToneCurves) {
  QList<PatchSet::MetadataPair> pairs = Job->getMetadata();
  pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                             [](const PatchSet::MetadataPair& pair) { return pair.second.trimmed().isEmpty(); }),
              pairs.end());
  if (pairs.isEmpty()) return;

  const double W = g.Width();
  const double x = W - 204;
  const double top = withToneCurves ? 340 : 430;
  g.setColor(black50);
  g.setFont(QStringLiteral("Arial Bold"), 9);
  g.DrawText(Translations::kMetadata(), x, top);
  g.setPenSize(0.5);
  g.DrawLine(x, top + 6, x + kMetadataWidth, top + 6);

  g.setFont(QStringLiteral("Arial"), 7);
  double keyWidth = 0;
  for (const auto& pair : pairs) keyWidth = std::max(keyWidth, g.TextWidth(pair.first.trimmed()));
  keyWidth = std::min(keyWidth, kWidestKey);
  // Keys and values both end by the right margin.
  const double valueLeft = x + 5 + keyWidth;
  const double valueWidth = W - kMargin - valueLeft;
  double t = top + 14;
  for (qsizetype i = 0; i < pairs.size(); ++i) {
    g.DrawShortenedText(pairs.at(i).first.trimmed(), x, t, keyWidth);
    g.DrawShortenedText(pairs.at(i).second.trimmed(), valueLeft, t, valueWidth);
    if (i + 1 < pairs.size()) g.DrawLine(x, t + 3, x + kMetadataWidth, t + 3);
    t += 12;
    if (t > g.Height() - 62) break;
  }
}
