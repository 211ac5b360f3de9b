// What stands on the report's pages around their content: the built-in first-page template,
// the data pages' header band and footer, and the page numbers.
#include "io/G7Report.h"
#include "edition/OEMControl.h"
#include "platform/NumberFormat.h"
#include "texts/Translations.h"

namespace {

constexpr double kMargin = 36;

}  // namespace

// The zones follow the drawing steps: the rules at 112 and 183 (2 points wide) frame the overall
// result; the criteria table runs from there to the spot colours' rule at 636 and ends at
// DataRightMargin; the pictures stand from 226 and the metadata under them down to H - 60 in the
// column at W - 204; the comments from their heading at 660 to H - 78; the signature and date
// lines at H - 60 with their words above; the footer's rule at H - 48 with its texts under it.
QList<G7Report::TemplateZone> G7Report::templateZones(const QSizeF& page) {
  const double W = page.width(), H = page.height();
  const double tableRight = W - 223, column = W - 204;
  return {
      {QStringLiteral("Overall result and recorded date"), QRectF(kPageMargin, kTemplateBand, W - 2 * kPageMargin, 184 - kTemplateBand)},
      {QStringLiteral("Criteria table and spot colours"), QRectF(kPageMargin, 184, tableRight - kPageMargin, 640 - 184)},
      {QStringLiteral("Result pictures and metadata"), QRectF(column, 184, W - kPageMargin - column, H - 58 - 184)},
      {QStringLiteral("Comments"), QRectF(kPageMargin, 645, tableRight - kPageMargin, H - 76 - 645)},
      {QStringLiteral("Signature and date"), QRectF(kPageMargin, H - 76, tableRight - kPageMargin, 18)},
      {QStringLiteral("Footer: program, page number, web address"),
       QRectF(kPageMargin, H - 50, W - 2 * kPageMargin, 50 - kTemplateFoot)},
  };
}

void G7Report::DrawTemplate(Graphics& g) {
  const double W = g.Width();
  g.setFont(QStringLiteral("Arial Black"), 38);
  g.DrawText(OEMControl::GetAppTitle(), kMargin, 78);
  g.setFont(QStringLiteral("Arial Bold"), 18);
  g.DrawText(Translations::kMeasurementResults(), kMargin, 100);
  // The note points the reader at the address under it: without an address it says nothing.
  if (OEMControl::oem() == 1 && !OEMControl::getProductInfoURL().trimmed().isEmpty()) {
    g.setFont(QStringLiteral("Arial"), 9.5);
    const QString note = Translations::kCheckoutOurWebSite() + u' ' + Translations::kForMoreInfoOnThe() + u' ' +
                         Translations::kVexoOrvelSoftware();
    // The note keeps above the address under it.
    g.DrawWrappedText(note, W - 204, 130, 100, 164);
    g.setFont(QStringLiteral("Arial Narrow"), 8);
    g.setColor(black50);
    g.DrawText(OEMControl::getProductInfoURL(), W - 204, 172);
  }
  const QImage icon = OEMControl::imageWithName(QStringLiteral("ReportIcon"));
  if (!icon.isNull()) g.DrawPicture(icon, QRectF(W - 94, 118, 58, 58));
}

void G7Report::drawNumbersBackground(Graphics& g, qint64 pageNumber, const QString& devices) {
  const double W = g.Width();
  const double H = g.Height();
  g.setFont(QStringLiteral("Arial Bold"), 18);
  g.DrawText(Translations::kColorMeasurementData(), kMargin, 78);
  g.setFont(QStringLiteral("Arial"), 9);
  g.DrawText(Translations::kDevice() + QStringLiteral(": ") + devices, kMargin, 90);
  g.setPenSize(2);
  g.DrawLine(kMargin, 96, W - kMargin, 96);

  g.setColor(Qt::black);
  g.DrawLine(kMargin, H - 48, W - kMargin, H - 48);
  g.setFont(QStringLiteral("Arial"), 7);
  g.DrawText(Translations::kCreatedBy() + u' ' + OEMControl::GetAppTitle(), kMargin, H - 36);
  const QString address = OEMControl::getURL();
  g.DrawText(address, W - kMargin - g.TextWidth(address), H - 39);
  drawPageNumber(pageNumber, g);
}

void G7Report::drawPageNumber(qint64 pageNumber, Graphics& g) {
  const QString face = g.fontName();
  g.setFont(QStringLiteral("Arial Bold"), 7);
  g.setColor(Qt::black);
  const QString number = NumberFormat::format(double(pageNumber), QStringLiteral("#,##0"));
  g.DrawText(number, g.Width() / 2 - g.TextWidth(number) / 2, g.Height() - 36);
  g.setFontName(face);
}
