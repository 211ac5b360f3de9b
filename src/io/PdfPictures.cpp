#include "io/PdfPictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace PdfPictures {

namespace {

// Qt's PDF writer encodes the colours of a picture at this JPEG quality.
constexpr int kJpegQuality = 94;

bool opaque(const QImage& picture) {
  if (!picture.hasAlphaChannel()) return true;
  const QImage argb = picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_ARGB32_Premultiplied
                          ? picture
                          : picture.convertToFormat(QImage::Format_ARGB32);
  const int width = argb.width();
  for (int y = 0; y < argb.height(); ++y) {
    const QRgb* pixel = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    if (std::any_of(pixel, pixel + width, [](QRgb p) { return qAlpha(p) != 255; })) return false;
  }
  return true;
}

// Rows of a picture whose colours are read at once on the pool; fewer are not worth a thread.
constexpr qsizetype kFewestRowsAShare = 128;

// The colours of an opaque picture, three bytes a pixel, read in shares of rows on the pool: on
// one thread, that and the test that every pixel is opaque were a third of encoding the printed
// plot, the longest step of a report. Null when a pixel is not opaque, or the picture is not of
// four bytes a pixel, as Qt's painters paint: the caller converts it then.
QImage opaqueColours(const QImage& picture, WorkPool* pool) {
  const QImage::Format format = picture.format();
  if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_ARGB32 && format != QImage::Format_RGB32)
    return {};
  const int width = picture.width();
  QImage colours(picture.size(), QImage::Format_RGB888);
  uchar* const bytes = colours.bits();  // taken here: bits() on a share's thread would detach
  const qsizetype shares = WorkPool::sharesOn(pool, picture.height(), kFewestRowsAShare);
  std::atomic<bool> seeThrough = false;
  WorkPool::runOn(pool, shares, [&](qsizetype share) {
    const int top = int(share * picture.height() / shares);
    const int bottom = int((share + 1) * picture.height() / shares);
    for (int y = top; y < bottom && !seeThrough.load(std::memory_order_relaxed); ++y) {
      const QRgb* pixel = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
      uchar* out = bytes + qsizetype(y) * colours.bytesPerLine();
      quint32 alpha = 0xff;
      // Premultiplied or not, an opaque pixel holds its colours as they are.
      for (int x = 0; x < width; ++x, out += 3) {
        const QRgb p = pixel[x];
        alpha &= qAlpha(p);
        out[0] = uchar(qRed(p));
        out[1] = uchar(qGreen(p));
        out[2] = uchar(qBlue(p));
      }
      if (alpha != 0xff && format != QImage::Format_RGB32) seeThrough = true;
    }
  });
  return seeThrough ? QImage() : colours;
}

}  // namespace

// The picture encoded as Qt's PDF writer encodes one, so that it looks in the file as if the
// writer had drawn it: the colours of its straight (not premultiplied) pixels as a JPEG of the
// writer's quality, and beside them its alpha as a soft mask where it is not opaque. The writer
// makes a mask of one bit a pixel of an alpha of only 0 and 255; the soft mask shows the same.
Encoded encoded(const QImage& shown, WorkPool* pool) {
  Encoded picture{shown};
  if (shown.isNull()) {
    // Nothing to show: a transparent pixel stands in the stand-in's place.
    picture.colours = QByteArray(3, char(255));
    picture.alpha = QByteArray(1, 0);
    return picture;
  }
  QImage colours = opaqueColours(shown, pool);
  const bool seeThrough = colours.isNull() && !opaque(shown);
  // Premultiplied or not, an opaque pixel holds the same colours.
  const QImage straight = seeThrough ? shown.convertToFormat(QImage::Format_ARGB32) : shown;
  // Three bytes a pixel, which the JPEG encoder reads faster than four, to the same bytes.
  if (colours.isNull()) colours = straight.convertToFormat(QImage::Format_RGB888);
  {
    QBuffer buffer(&picture.colours);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    picture.jpeg = writer.write(colours);
  }
  if (!picture.jpeg) {
    const qsizetype row = qsizetype(colours.width()) * 3;
    picture.colours.clear();
    picture.colours.reserve(row * colours.height());
    for (int y = 0; y < colours.height(); ++y)
      picture.colours.append(reinterpret_cast<const char*>(colours.constScanLine(y)), row);
  }
  if (seeThrough) {
    picture.alpha.resize(qsizetype(straight.width()) * straight.height());
    char* alpha = picture.alpha.data();
    for (int y = 0; y < straight.height(); ++y) {
      const QRgb* pixel = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
      alpha = std::transform(pixel, pixel + straight.width(), alpha, [](QRgb p) { return char(qAlpha(p)); });
    }
  }
  return picture;
}

// What a pending picture is painted as on the writer, written losslessly, so that it is found
// again in the file: two pixels, the first a mark and the second the picture's number.
static const QRgb kStandInMark = qRgb('O', 'R', 'V');

QImage standIn(int number) {
  QImage picture(2, 1, QImage::Format_RGB32);
  picture.setPixel(0, 0, kStandInMark);
  picture.setPixel(1, 0, qRgb((number >> 16) & 0xff, (number >> 8) & 0xff, number & 0xff));
  return picture;
}

// The number of the stand-in the image is, or -1 for any other image.
int standInNumber(QPDFObjectHandle image) {
  if (!image.isStream()) return -1;
  QPDFObjectHandle dictionary = image.getDict();
  const auto integer = [&](const char* key) {
    QPDFObjectHandle value = dictionary.getKey(key);
    return value.isInteger() ? value.getIntValue() : -1;
  };
  const auto named = [&](const char* key, const char* name) {
    QPDFObjectHandle value = dictionary.getKey(key);
    return value.isName() && value.getName() == name;
  };
  // Qt writes a lossless picture deflated; a template's images are never read here.
  if (!named("/Subtype", "/Image") || !named("/Filter", "/FlateDecode") || integer("/Width") != 2 ||
      integer("/Height") != 1 || integer("/BitsPerComponent") != 8)
    return -1;
  std::shared_ptr<Buffer> data;
  try {
    data = image.getStreamData(qpdf_dl_generalized);
  } catch (const std::exception&) {
    return -1;
  }
  if (data->getSize() != 6) return -1;
  const unsigned char* bytes = data->getBuffer();
  if (qRgb(bytes[0], bytes[1], bytes[2]) != kStandInMark) return -1;
  return (bytes[3] << 16) | (bytes[4] << 8) | bytes[5];
}

// Makes the stand-in the encoded picture, keeping the object that the pages name.
void replaceStandIn(QPDF& pdf, QPDFObjectHandle standIn, const Encoded& picture) {
  const int width = picture.shown.isNull() ? 1 : picture.shown.width();
  const int height = picture.shown.isNull() ? 1 : picture.shown.height();
  const auto imageDictionary = [&](QPDFObjectHandle dictionary, const char* colourSpace) {
    for (const char* key : {"/Decode", "/DecodeParms", "/Mask", "/SMask", "/Interpolate"}) dictionary.removeKey(key);
    dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
    dictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
    dictionary.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    dictionary.replaceKey("/ColorSpace", QPDFObjectHandle::newName(colourSpace));
  };
  // Unfiltered data is compressed when the document is written.
  standIn.replaceStreamData(picture.colours.toStdString(),
                            picture.jpeg ? QPDFObjectHandle::newName("/DCTDecode") : QPDFObjectHandle::newNull(),
                            QPDFObjectHandle::newNull());
  imageDictionary(standIn.getDict(), "/DeviceRGB");
  if (picture.alpha.isEmpty()) return;
  QPDFObjectHandle mask = pdf.newStream(picture.alpha.toStdString());
  imageDictionary(mask.getDict(), "/DeviceGray");
  standIn.getDict().replaceKey("/SMask", mask);
}

QImage placed(const QImage& picture, const QRectF& target, int resolution) {
  const QSize densest(int(std::ceil(target.width() / 72 * resolution)), int(std::ceil(target.height() / 72 * resolution)));
  return picture.width() > densest.width() || picture.height() > densest.height()
             ? picture.scaled(densest.boundedTo(picture.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
             : picture;
}

Pending::Pending(Drawing drawing, const QRectF& target, int resolution, WorkPool* pool)
    : mDrawing(std::move(drawing)), mTarget(target), mResolution(resolution), mPool(pool) {}

void Pending::startEncoding() {
  if (mEncoding.valid()) return;
  if (!mDrawing.onPool()) mDrawing.get();
  mEncoding = WorkPool::Later<Encoded>(
      mPool, [drawn = mDrawing, target = mTarget, resolution = mResolution, pool = mPool] {
        return encoded(placed(drawn.get(), target, resolution), pool);
      });
}

const Encoded& Pending::encoding() const { return mEncoding.get(); }

QImage Pending::shown() const { return mEncoding.valid() ? mEncoding.get().shown : placed(mDrawing.get(), mTarget, mResolution); }

}  // namespace PdfPictures
