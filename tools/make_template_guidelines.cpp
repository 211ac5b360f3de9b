// Writes the report template guidelines, "Vexo Orvel Report Template.pdf" in resources/: a US
// Letter page with the blue safety zones where a template's own design goes (the settings tell
// the user to keep their branding to them) and the grey zones the report prints over, each
// named, and a page of written rules. The zones come from the report itself
// (G7Report::templateZones), so that a change of its layout is one run of this program away.
//
// The file is committed rather than built: the program finds its resources in the source tree
// when it runs from a build tree, and the pages take the fonts of the machine that writes them.
// A test reads the committed file back against templateZones() and fails when they part. To
// write it again:
//
//   QT_QPA_PLATFORM=offscreen build/test/tools/make_template_guidelines \
//       "resources/Vexo Orvel Report Template.pdf"
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>

#include "io/G7Report.h"

namespace {

constexpr QSizeF kLetter(612, 792);
const QColor kInk(30, 30, 30), kZone(226, 226, 226), kZoneEdge(150, 150, 150), kGuide(150, 20, 20);
const QColor kSafety(205, 226, 250);  // light enough for the texts over it to stay readable

QFont face(double points, bool bold = false) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

QString millimetres(double points) { return QString::number(points * 25.4 / 72, 'f', 1) + QStringLiteral(" mm"); }

QString extent(const QRectF& area) {
  return QStringLiteral("%1–%2 pt across, %3–%4 pt down")
      .arg(area.left(), 0, 'f', 0)
      .arg(area.right(), 0, 'f', 0)
      .arg(area.top(), 0, 'f', 0)
      .arg(area.bottom(), 0, 'f', 0);
}

// A paragraph in the box, wrapped; answers where the next one starts.
double paragraph(QPainter& painter, const QString& text, const QRectF& box, const QFont& font) {
  painter.setFont(font);
  QRectF used;
  painter.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text, &used);
  return used.bottom() + font.pointSizeF() * 0.6;
}

void drawLayoutPage(QPainter& painter) {
  const double W = kLetter.width(), H = kLetter.height(), margin = G7Report::kPageMargin;
  // The safety zones: the band across the top, the margins at each side, the strip at the foot.
  painter.fillRect(QRectF(0, 0, W, G7Report::kTemplateBand), kSafety);
  painter.fillRect(QRectF(0, 0, margin, H), kSafety);
  painter.fillRect(QRectF(W - margin, 0, margin, H), kSafety);
  painter.fillRect(QRectF(0, H - G7Report::kTemplateFoot, W, G7Report::kTemplateFoot), kSafety);
  painter.setPen(kInk);
  const QRectF intro(margin + 6, 24, W - 2 * margin - 12, 86);  // clear of the margins' guides
  paragraph(painter, QStringLiteral("Report template guidelines"), QRectF(intro.left(), 24, intro.width(), 30), face(20, true));
  paragraph(painter,
            QStringLiteral("The first page of your template lies under the first page of every report, at its own "
                           "size. This page is US Letter, 612 × 792 pt (8.5 × 11 in). Put your logo, address and "
                           "design in the blue safety zones only: the band across the top, the margins at each side "
                           "and the strip under the footer. The report prints over the grey zones; keep them and the "
                           "white between them clear. The rules are on page 2."),
            QRectF(intro.left(), 54, intro.width(), 56), face(9));
  for (const G7Report::TemplateZone& zone : G7Report::templateZones(kLetter)) {
    painter.setPen(QPen(kZoneEdge, 0.5));
    painter.setBrush(kZone);
    painter.drawRect(zone.area);
    painter.setPen(kInk);
    const QRectF inside = zone.area.adjusted(4, 2, -4, -2);
    const double next = paragraph(painter, zone.name, inside, face(zone.area.height() < 24 ? 7 : 9, true));
    if (zone.area.height() >= 24) paragraph(painter, extent(zone.area), inside.adjusted(0, next - inside.top(), 0, 0), face(7));
  }
  // The edges the design keeps within, dashed.
  painter.setPen(QPen(kGuide, 0.5, Qt::DashLine));
  painter.drawLine(QPointF(margin, 0), QPointF(margin, H));
  painter.drawLine(QPointF(W - margin, 0), QPointF(W - margin, H));
  painter.drawLine(QPointF(0, G7Report::kTemplateBand), QPointF(W, G7Report::kTemplateBand));
  painter.drawLine(QPointF(0, H - G7Report::kTemplateFoot), QPointF(W, H - G7Report::kTemplateFoot));
  painter.setPen(kGuide);
  painter.setFont(face(7));
  painter.drawText(QPointF(W - margin - 150, G7Report::kTemplateBand - 3),
                   QStringLiteral("top band: %1 pt (%2)").arg(G7Report::kTemplateBand).arg(millimetres(G7Report::kTemplateBand)));
  painter.drawText(QPointF(margin + 4, H - G7Report::kTemplateFoot + 10),
                   QStringLiteral("foot strip: the last %1 pt (%2)").arg(G7Report::kTemplateFoot).arg(millimetres(G7Report::kTemplateFoot)));
  painter.save();
  painter.translate(margin - 3, H / 2);
  painter.rotate(-90);
  painter.drawText(QPointF(-60, 0), QStringLiteral("margin: %1 pt (%2)").arg(margin).arg(millimetres(margin)));
  painter.restore();
}

void drawRulesPage(QPainter& painter) {
  const double W = kLetter.width(), margin = G7Report::kPageMargin, width = W - 2 * margin;
  painter.setPen(kInk);
  double y = paragraph(painter, QStringLiteral("How the report uses your template"), QRectF(margin, 40, width, 30), face(16, true));
  const QStringList rules = {
      QStringLiteral("In Settings, under \"Measurement report template\", press \"Select custom file\" and choose "
                     "your PDF. The program keeps a copy; \"Remove custom file\" goes back to the built-in page."),
      QStringLiteral("The file is a PDF that opens without a password. Only its first page is used; a file that "
                     "cannot be read as a template is refused with the reason, and nothing is changed."),
      QStringLiteral("The first page of each report takes the size of your page. The report is laid out for US "
                     "Letter portrait, 612 × 792 pt (8.5 × 11 in); A4 portrait, 595 × 842 pt (210 × 297 mm), "
                     "works as well. Positions are measured from the page's top left corner: the right-hand "
                     "column and the table's columns keep their distance from the right edge, the signature, "
                     "the end of the comments and the footer theirs from the bottom edge."),
      QStringLiteral("Keep your design to the blue safety zones of page 1: the band across the top, %1 pt (%2) "
                     "deep, the margins of %3 pt (%4) at the left and the right, and the strip of the last %5 pt "
                     "(%6) at the foot. Anything in the grey zones lies under the report's text and lines; keep "
                     "them and the white between them clear, or a very light tint, so that the results stay "
                     "readable.")
          .arg(G7Report::kTemplateBand)
          .arg(millimetres(G7Report::kTemplateBand))
          .arg(G7Report::kPageMargin)
          .arg(millimetres(G7Report::kPageMargin))
          .arg(G7Report::kTemplateFoot)
          .arg(millimetres(G7Report::kTemplateFoot)),
      QStringLiteral("The data pages that follow the first take the same size turned on its side, landscape, and "
                     "do not show your template."),
      QStringLiteral("With a template, the report leaves out its built-in title, logo and web note: the top band is "
                     "yours."),
  };
  for (qsizetype i = 0; i < rules.size(); ++i)
    y = paragraph(painter, QString::number(i + 1) + QStringLiteral(". ") + rules.at(i), QRectF(margin, y + 4, width, 200),
                  face(10));
  y = paragraph(painter, QStringLiteral("The zones on a Letter page"), QRectF(margin, y + 14, width, 30), face(12, true));
  for (const G7Report::TemplateZone& zone : G7Report::templateZones(kLetter))
    y = paragraph(painter, zone.name + QStringLiteral(": ") + extent(zone.area), QRectF(margin + 10, y, width - 10, 40), face(9));
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: make_template_guidelines <output file>\n");
    return 2;
  }
  QPdfWriter writer(arguments[1]);
  writer.setTitle(QStringLiteral("Report template guidelines"));
  writer.setCreator(QStringLiteral("Vexo Orvel 2"));
  writer.setResolution(72);  // one unit of the painter is one point
  writer.setPageLayout(QPageLayout(QPageSize(kLetter, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
  QPainter painter(&writer);
  painter.setRenderHint(QPainter::Antialiasing);
  drawLayoutPage(painter);
  writer.newPage();
  drawRulesPage(painter);
  if (!painter.end()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(arguments[1]));
    return 1;
  }
  return 0;
}
