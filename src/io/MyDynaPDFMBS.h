#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>

// The report document. Pages are painted in points (1/72 inch), origin at the top-left corner,
// through one QPainter on one PDF writer into memory. Two things Qt's writer cannot do are done
// when the document is closed: a page of another PDF (the user's report template) is placed
// under a page as a form XObject, and finished pages are turned (their /Rotate).
//
// Use: CreateNewPDF, then for each page Append, its size, PageGraphics and drawing; last
// CloseFile. A page is begun by PageGraphics, so an Append that is never drawn on leaves no page.
class MyDynaPDFMBS {
public:
  class Graphics;

  MyDynaPDFMBS();
  ~MyDynaPDFMBS();
  MyDynaPDFMBS(const MyDynaPDFMBS&) = delete;
  MyDynaPDFMBS& operator=(const MyDynaPDFMBS&) = delete;

  // A new document, written to `file` by CloseFile; an empty file keeps it in memory.
  void CreateNewPDF(const QString& file);
  // Pictures denser than this (pixels per inch on the page) are scaled down to it when inserted.
  void SetResolution(int dotsPerInch) { mResolution = dotsPerInch; }

  // Opens a new page of the last size given (US Letter at first); it begins with PageGraphics.
  void Append();
  void SetPageWidth(double points) { mNextPageSize.setWidth(points); }
  void SetPageHeight(double points) { mNextPageSize.setHeight(points); }
  // The graphics of the open page, begun here when it is not yet.
  Graphics PageGraphics();
  // Pages begun so far.
  qint64 GetPageCount() const { return mPageCount; }
  // Turns a page by a multiple of 90 degrees (negative: counter-clockwise) when the document
  // is closed.
  void SetOrientationEx(qint64 page, int degrees);

  // The template pages of a PDF file. False when the file cannot be read as a PDF without a
  // password (damaged, truncated, encrypted, not a PDF at all).
  bool OpenImportFile(const QString& file);
  // The handle of page `page` (from 1) of the open import file, fully read; -1 when the page is
  // missing or cannot be read, or when its page box is under 72 or over 14,400 points a side.
  int ImportPage(int page);
  // The size of an imported page in points, its rotation taken into account; 0 for no page.
  double GetTemplWidth(int handle) const;
  double GetTemplHeight(int handle) const;
  // Places the imported page under the open page's content, its top-left corner at (x, y),
  // scaled to width by height.
  void PlaceTemplateEx(int handle, double x, double y, double width, double height);

  // Draws a picture on the open page into the rectangle, no denser than the resolution.
  void InsertImage(const QImage& picture, const QRectF& target);

  // Finishes the document; with a file, writes it there through a temporary file renamed over
  // it when complete. False, with any older file at the path as it was and `error` saying why,
  // when writing failed. A finished document takes no more pages.
  bool CloseFile(QString* error = nullptr);
  // The finished document in the PDF format; empty before CloseFile.
  QByteArray PDF() const { return mFinished; }

  // The handle of the imported template page, -1 for none ("template" is a keyword of C++).
  int Template = -1;

private:
  struct Imported;
  struct Placement {
    int handle;
    QRectF target;  // top-down page coordinates
  };

  QByteArray finishWithQpdf(const QByteArray& painted) const;

  QString mFile;
  int mResolution = 300;
  QSizeF mNextPageSize{612, 792};
  QSizeF mPageSize;  // of the page being painted
  bool mPageOpen = false;
  qint64 mPageCount = 0;
  QByteArray mPainted;
  QBuffer mBuffer{&mPainted};
  std::unique_ptr<QPdfWriter> mWriter;
  QPainter mPainter;
  QHash<qint64, QSizeF> mExactSizes;    // page number to the size asked for
  QHash<qint64, int> mTurns;            // page number to degrees
  QHash<qint64, Placement> mPlacements;  // page number to the template under it
  std::unique_ptr<Imported> mImportFile;
  QList<QByteArray> mImported;  // by handle: a one-page PDF holding the page as a form
  QList<QSizeF> mImportedSizes;
  QByteArray mFinished;
};

// The drawing state of one page, as the report's drawing steps expect it: a face name and size,
// one colour for text and lines, and a pen width, each kept until set again. Texts stand on
// their baseline. Valid while its document is painting that page.
class MyDynaPDFMBS::Graphics {
public:
  Graphics(QPainter* painter, const QSizeF& size);

  double Width() const { return mSize.width(); }
  double Height() const { return mSize.height(); }

  // "Arial", "Arial Bold", "Arial Black", "Arial Narrow", "Courier New Bold".
  void setFont(const QString& face, double size);
  void setFontName(const QString& face);
  void setFontSize(double size);
  QString fontName() const { return mFace; }
  void setColor(const QColor& colour);
  QColor color() const { return mColour; }
  void setPenSize(double width);
  double penSize() const { return mPenSize; }

  double TextWidth(const QString& text) const;
  void DrawText(const QString& text, double x, double y);
  // Shortened with an ellipsis to at most `width` points.
  void DrawShortenedText(const QString& text, double x, double y, double width);
  // Wrapped into lines of at most `width` points, the first line on baseline y; lines whose
  // baseline would fall below `lastBaseline` are left out, the last one shown then ending in an
  // ellipsis; nothing when even the first falls below it.
  void DrawWrappedText(const QString& text, double x, double y, double width, double lastBaseline);
  void DrawLine(double x1, double y1, double x2, double y2);
  void DrawRect(double x, double y, double width, double height);
  void FillRect(double x, double y, double width, double height, const QColor& colour);
  // The whole picture stretched over the rectangle.
  void DrawPicture(const QImage& picture, const QRectF& target);

  // The font of a face name at a size in points, as the report draws it.
  static QFont font(const QString& face, double size);

private:
  void applyFont();
  void applyPen();
  QFont currentFont() const { return font(mFace, mFontSize); }

  QPainter* mPainter;
  QSizeF mSize;
  QString mFace = QStringLiteral("Arial");
  double mFontSize = 12;
  QColor mColour = Qt::black;
  double mPenSize = 1;
};
