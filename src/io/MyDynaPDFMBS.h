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
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/Fonts.h"
#include "platform/WorkPool.h"

class QPDF;
namespace PdfPictures {
class Pending;
}

// The report document. Pages are painted in points (1/72 inch), origin at the top-left corner,
// through one QPainter on one PDF writer into memory. Two things Qt's writer cannot do are done
// when the document is closed: a page of another PDF (the user's report template) is placed
// under a page as a form XObject, and pages are turned onto their sheet (see SetOrientationEx).
// Each page's drawing is also kept, so that a printer gets the same drawing, text and lines as
// they are, rather than a picture of the page.
//
// A page is painted onto the writer when the next one begins, or when the document is closed. A
// picture still being drawn elsewhere does not hold its page back: the page is painted with a
// stand-in, the picture is encoded on a worker as Qt's writer encodes one, and it takes the
// stand-in's place when the document is finished. So a picture drawn on another thread is drawn
// and encoded while the pages after it are laid out and the writer embeds the fonts.
//
// Use: CreateNewPDF, then for each page Append, its size, PageGraphics and drawing; last
// CloseFile. A page is begun by PageGraphics, so an Append that is never drawn on leaves no page.
class MyDynaPDFMBS {
public:
  class Graphics;
  // A picture that may still be being drawn; one that is not valid is no picture.
  using PendingPicture = WorkPool::Later<QImage>;

  // `pool` encodes the pictures inserted while being drawn; without one the close encodes them.
  explicit MyDynaPDFMBS(WorkPool* pool = nullptr);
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
  qint64 GetPageCount() const { return mPages.size(); }
  // Turns a page's drawing by a multiple of 90 degrees (negative: counter-clockwise) onto its
  // sheet when the document is closed, and marks the page with the opposite turn (its /Rotate),
  // so that a viewer shows the drawing upright: a page drawn wider than high and turned by -90
  // is a portrait sheet that viewers show as a landscape page.
  void SetOrientationEx(qint64 page, int degrees);

  // The template pages of a PDF file. False when the file cannot be read as a PDF without a
  // password (damaged, truncated, encrypted, not a PDF at all), with `reason` saying which and
  // what to do.
  bool OpenImportFile(const QString& file, QString* reason = nullptr);
  // The handle of page `page` (from 1) of the open import file, fully read; -1 when the page is
  // missing or cannot be read, or when its page box is under 72 or over 14,400 points a side,
  // with `reason` saying which.
  int ImportPage(int page, QString* reason = nullptr);
  // Why the file cannot stand as the report template, by the checks a report makes of it
  // (OpenImportFile, then ImportPage of its first page); empty when it can.
  static QString TemplateFault(const QString& file);
  // The size of an imported page in points, its rotation taken into account; 0 for no page.
  double GetTemplWidth(int handle) const;
  double GetTemplHeight(int handle) const;
  // Places the imported page under the open page's content, its top-left corner at (x, y),
  // scaled to width by height.
  void PlaceTemplateEx(int handle, double x, double y, double width, double height);

  // Draws a picture on the open page into the rectangle, no denser than the resolution.
  void InsertImage(const QImage& picture, const QRectF& target);
  // The same for a picture still being drawn: the document's close waits for it, and raises what
  // its drawing raised. One not begun on a pool is drawn on this thread at the close.
  void InsertImage(const PendingPicture& picture, const QRectF& target);

  // Paints the last page, then finishes the document; with a file, writes it there
  // through a temporary file renamed over it when complete. False, with any older file at the
  // path as it was and `error` saying why, when writing failed. A finished document takes no
  // more pages.
  bool CloseFile(QString* error = nullptr);
  // The finished document in the PDF format; empty before CloseFile.
  QByteArray PDF() const { return mFinished; }

  // For painting the pages again on another device, pages numbered from 1. The size of a page
  // as it was drawn, before any turn (empty for no page).
  QSizeF DrawnSize(qint64 page) const;
  // The template under a page as a PDF of one page of its own, and where that page lies on
  // the drawn page; empty without a template.
  QByteArray TemplateUnder(qint64 page, QRectF* target) const;
  // Paints the page's own drawing, its template left out, in points from the painter's origin.
  void Repaint(qint64 page, QPainter& painter) const;

  // The handle of the imported template page, -1 for none ("template" is a keyword of C++).
  int Template = -1;

private:
  struct Imported;
  struct Placement {
    int handle;
    QRectF target;  // top-down page coordinates
  };
  // One step of a page's drawing, given the transform that puts the page's points on the
  // painter. A step sets the transform it draws in when the painter is not in it already, and
  // leaves it so: Qt's PDF writer writes its whole graphics state again at every change of
  // transform, and a text is drawn in a transform of its own.
  using Step = std::function<void(QPainter& painter, const QTransform& page)>;
  struct Page {
    QSizeF size;  // as asked for: Qt's writer rounds page sizes to whole points
    int turn = 0;  // degrees
    std::optional<Placement> placement{};
    QList<Step> steps{};  // its drawing, in order
    bool painted = false;
  };

  // Keeps the step on the open page, for its painting and for Repaint.
  void paint(const Step& step);
  // The same for a drawing in the page's points.
  void paintOnPage(const std::function<void(QPainter&)>& draw);
  // Paints the page onto the writer, as its next page.
  void paintOntoWriter(qsizetype page);
  // The unhinted font of a face at a size, made once per document: a report sets a few faces
  // thousands of times, and a font made afresh looks its glyphs up afresh for every text.
  const Fonts::ScaledFont& unhintedFont(const QString& face, double size);
  // The width of the text in one of those fonts, measured once per document: a data page
  // measures every cell to right-align it, and the tables repeat most of their texts (titles,
  // dashes, tints, ink percentages) from row to row and page to page.
  double textWidth(const Fonts::ScaledFont& font, const QString& text);
  // The painted document as qpdf holds it, with the templates under their pages and the pages
  // turned, and then with the pending pictures in the places of their stand-ins.
  std::unique_ptr<QPDF> finishedWithQpdf(const QByteArray& painted) const;
  void placePendingPictures(QPDF& pdf) const;

  WorkPool* mPool;
  QString mFile;
  int mResolution = 300;
  QSizeF mNextPageSize{612, 792};
  bool mPageOpen = false;
  QList<Page> mPages;
  // The pictures still being drawn when they were inserted, by the number of their stand-in.
  QList<std::shared_ptr<PdfPictures::Pending>> mPendingPictures;
  QByteArray mPainted;
  QBuffer mBuffer{&mPainted};
  std::unique_ptr<QPdfWriter> mWriter;
  QPainter mPainter;
  std::unique_ptr<Imported> mImportFile;
  // By handle: a one-page PDF showing the page, its form also kept under the catalogue.
  QList<QByteArray> mImported;
  QList<QSizeF> mImportedSizes;
  QByteArray mFinished;
  std::map<std::pair<QString, double>, Fonts::ScaledFont> mFonts;
  QHash<std::pair<const Fonts::ScaledFont*, QString>, double> mTextWidths;
};

// The drawing state of one page, as the report's drawing steps expect it: a face name and size,
// one colour for text and lines, and a pen width, each kept until set again. Texts stand on
// their baseline, at their size to the fraction of a point. Valid while its document is
// painting that page.
class MyDynaPDFMBS::Graphics {
public:
  Graphics(MyDynaPDFMBS* document, const QSizeF& size);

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
  // The lines DrawWrappedText makes of the text, each as drawn.
  QStringList WrappedLines(const QString& text, double width) const;
  // From one baseline to the next, and from the baseline up to the top of the tallest letter.
  double LineSpacing() const;
  double Ascent() const;
  void DrawLine(double x1, double y1, double x2, double y2);
  void DrawRect(double x, double y, double width, double height);
  void FillRect(double x, double y, double width, double height, const QColor& colour);
  // The whole picture stretched over the rectangle.
  void DrawPicture(const QImage& picture, const QRectF& target);

private:
  // The font of the face at a whole multiple of the size, and the scale that brings it back down:
  // Qt loads fonts at whole sizes only.
  const Fonts::ScaledFont& currentFont() const;
  QPen pen() const;
  // Where each line of a wrapped text starts in it, and how long it is.
  QList<std::pair<int, int>> lineRanges(const QString& flowing, double width) const;

  MyDynaPDFMBS* mDocument;
  QSizeF mSize;
  QString mFace = QStringLiteral("Arial");
  double mFontSize = 12;
  QColor mColour = Qt::black;
  double mPenSize = 1;
};
