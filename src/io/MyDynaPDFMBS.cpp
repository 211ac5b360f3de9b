#include "io/MyDynaPDFMBS.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "io/OEMControl.h"

namespace {

// A page wider than high is a portrait sheet turned on its side.
QPageLayout layoutOf(const QSizeF& size) {
  const bool landscape = size.width() > size.height();
  const QSizeF portrait = landscape ? size.transposed() : size;
  return QPageLayout(QPageSize(portrait, QPageSize::Point), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF());
}

}  // namespace

QSizeF MyDynaPDFMBS::pageSize(qint64 page) const {
  return page >= 1 && page <= mPages.size() ? mPages.at(page - 1).size : QSizeF();
}

MyDynaPDFMBS::Page& MyDynaPDFMBS::addPage(const QSizeF& size) {
  mPages.append(Page{size, {}, {}});
  return mPages.last();
}

void MyDynaPDFMBS::paint(QPainter& painter, const Page& page) {
  painter.setPen(QPen(Qt::black, 0.5));
  for (const QLineF& line : page.lines) painter.drawLine(line);
  for (const Text& item : page.texts) {
    painter.setFont(item.font);
    const QFontMetricsF metrics(item.font);
    const QString text = item.maxWidth > 0 ? metrics.elidedText(item.text, Qt::ElideRight, item.maxWidth) : item.text;
    const double x = item.alignRight ? item.at.x() - metrics.horizontalAdvance(text) : item.at.x();
    painter.drawText(QPointF(x, item.at.y()), text);
  }
}

QImage MyDynaPDFMBS::RenderPagePicture(qint64 page, int width, int height) const {
  const QSizeF size = pageSize(page);
  if (size.isEmpty() || width <= 0 || height <= 0) return {};
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(width / size.width(), height / size.height());
  paint(painter, mPages.at(page - 1));
  return picture;
}

QByteArray MyDynaPDFMBS::PDF() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(72);  // one unit of the painter is one point of the page
    writer.setCreator(OEMControl::GetAppTitle());
    QPainter painter;
    for (qsizetype i = 0; i < mPages.size(); ++i) {
      const Page& page = mPages.at(i);
      writer.setPageLayout(layoutOf(page.size));
      if (i == 0)
        painter.begin(&writer);
      else
        writer.newPage();
      paint(painter, page);
    }
    if (painter.isActive()) painter.end();
  }
  return bytes;
}
