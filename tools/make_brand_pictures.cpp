// Draws the brand marks of the connection window into resources/ as PNG files: the brand's name
// set in a plain face on a transparent ground, in the brand's colour. They are our own
// drawings, not the makers' logos.
//
// Build and run once, from the top of the source tree:
//   g++ -std=c++20 -fPIC tools/make_brand_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/brands
//   QT_QPA_PLATFORM=offscreen /tmp/brands resources
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

namespace {

// One mark: the words in `lines` stacked and centred, large enough to stay sharp when reduced.
void drawMark(const QString& file, const QStringList& lines, const QColor& ink, int weight) {
  QFont face(QStringLiteral("Liberation Sans"));
  face.setPixelSize(48);
  face.setWeight(QFont::Weight(weight));
  const QFontMetricsF metrics(face);
  double width = 0;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  const double lineHeight = metrics.ascent() + metrics.descent();
  QImage image(int(width) + 8, int(lineHeight * lines.size()) + 8, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(face);
  painter.setPen(ink);
  for (int i = 0; i < lines.size(); ++i) {
    const double x = (image.width() - metrics.horizontalAdvance(lines[i])) / 2;
    painter.drawText(QPointF(x, 4 + metrics.ascent() + i * lineHeight), lines[i]);
  }
  painter.end();
  image.save(file);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources");
  drawMark(folder + "/VexoBrand.png", {QStringLiteral("VEXO")}, QColor(20, 20, 20), QFont::Black);
  drawMark(folder + "/xriteinc.png", {QStringLiteral("X-Rite")}, QColor(210, 30, 40), QFont::Bold);
  drawMark(folder + "/konicaminolta.png", {QStringLiteral("KONICA"), QStringLiteral("MINOLTA")}, QColor(0, 60, 150),
           QFont::Bold);
  return 0;
}
