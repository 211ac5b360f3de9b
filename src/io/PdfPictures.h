#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include "platform/WorkPool.h"

class QPDF;
class QPDFObjectHandle;

// The pictures of the report document, apart from its pages: how a picture is scaled to the
// report's resolution and encoded as Qt's PDF writer encodes one, and the stand-in a picture
// still being drawn is painted as, whose place it takes when the document is finished.
namespace PdfPictures {

// A picture as an image of the file holds it: its colours, JPEG-encoded unless no encoder could
// be loaded, and its alpha, one byte a pixel, where any pixel is not opaque.
struct Encoded {
  QImage shown{};  // as placed on the page, for Repaint
  QByteArray colours{};
  bool jpeg = false;
  QByteArray alpha{};
};

// The picture no denser than the resolution on the target.
QImage placed(const QImage& picture, const QRectF& target, int resolution);
// The picture encoded as Qt's PDF writer encodes one; its pixels are read on `pool` when given.
Encoded encoded(const QImage& shown, WorkPool* pool = nullptr);

// What a pending picture is painted as on the writer: two pixels that name its number.
QImage standIn(int number);
// The number of the stand-in the image is, or -1 for any other image.
int standInNumber(QPDFObjectHandle image);
// Makes the stand-in the encoded picture, keeping the object that the pages name.
void replaceStandIn(QPDF& pdf, QPDFObjectHandle standIn, const Encoded& picture);

// A picture inserted while it was still being drawn, and its encoding, begun on the pool as soon
// as the picture may be waited for there.
class Pending {
public:
  // A picture that may still be being drawn.
  using Drawing = WorkPool::Later<QImage>;

  // `pool` encodes the picture; without one it is encoded on the thread that asks for it.
  Pending(Drawing drawing, const QRectF& target, int resolution, WorkPool* pool);

  // Begins the encoding once; a drawing not begun on the pool is made here, on the caller's
  // thread, as it may read what belongs to this thread.
  void startEncoding();
  // Waits for the encoding begun, raising what the drawing raised.
  const Encoded& encoding() const;
  // The picture as placed on the page.
  QImage shown() const;

private:
  Drawing mDrawing;
  QRectF mTarget;
  int mResolution;
  WorkPool* mPool;
  WorkPool::Later<Encoded> mEncoding{};
};

}  // namespace PdfPictures
