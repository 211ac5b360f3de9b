#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

// The report document: pages of text and lines laid out in points (1/72 inch). The same pages
// become the PDF file and the pictures that printing draws, so paper and file agree.
class MyDynaPDFMBS {
public:
  // Text drawn from its baseline; right-aligned text ends at `at.x()`, and `maxWidth` (when
  // above 0) shortens a longer text with an ellipsis.
  struct Text {
    QPointF at;
    QString text;
    QFont font;
    bool alignRight = false;
    double maxWidth = 0;
  };
  struct Page {
    QSizeF size;  // points
    QList<Text> texts;
    QList<QLineF> lines;
  };

  // Pages are numbered from 1.
  qint64 GetPageCount() const { return mPages.size(); }
  // The page's size in points; an empty size for a number without a page.
  QSizeF pageSize(qint64 page) const;
  // The page drawn into a white picture of width by height pixels; a null picture for a number
  // without a page or an empty size.
  QImage RenderPagePicture(qint64 page, int width, int height) const;
  // The whole document in the PDF format.
  QByteArray PDF() const;

  // For the report that builds the document.
  Page& addPage(const QSizeF& size);
  const QList<Page>& pages() const { return mPages; }

private:
  static void paint(QPainter& painter, const Page& page);

  QList<Page> mPages;
};
