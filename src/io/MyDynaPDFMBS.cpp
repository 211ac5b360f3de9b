#include "io/MyDynaPDFMBS.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QTextLayout>
#include <cmath>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFMatrix.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "io/OEMControl.h"
#include "platform/Errors.h"
#include "platform/Fonts.h"
#include "platform/SafeFile.h"

namespace {

// PDF's own limits on a page side, in points; a template outside them is not a page to build on.
constexpr double kSmallestSide = 72;
constexpr double kLargestSide = 14400;
// The key of the one-page copy of an imported page under the copy's catalogue.
const char* const kTemplateKey = "/OrvelTemplate";

// A page wider than high is a portrait sheet turned on its side. Qt keeps whole points.
QPageLayout layoutOf(const QSizeF& size) {
  const bool landscape = size.width() > size.height();
  const QSizeF portrait = landscape ? size.transposed() : size;
  return QPageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch),
                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

std::unique_ptr<QPDF> newQpdf() {
  auto pdf = std::make_unique<QPDF>();
  pdf->setSuppressWarnings(true);
  // A damaged file is refused rather than guessed at: the report must not stand on half a page.
  pdf->setAttemptRecovery(false);
  return pdf;
}

QByteArray written(QPDF& pdf) {
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  // Qt's streams are compressed already: copy them as they are.
  writer.setDecodeLevel(qpdf_dl_none);
  writer.write();
  const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
  return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

// The size a form XObject takes on a page: its box through its matrix (the page's rotation).
QSizeF formSize(QPDFObjectHandle form) {
  QPDFObjectHandle dictionary = form.getDict();
  const QPDFObjectHandle::Rectangle box = dictionary.getKey("/BBox").getArrayAsRectangle();
  QPDFObjectHandle matrix = dictionary.getKey("/Matrix");
  const QPDFObjectHandle::Rectangle placed =
      matrix.isArray() ? QPDFMatrix(matrix.getArrayAsMatrix()).transformRectangle(box) : box;
  return {placed.urx - placed.llx, placed.ury - placed.lly};
}

bool acceptableSide(double side) { return std::isfinite(side) && side >= kSmallestSide && side <= kLargestSide; }

// The page keeps Qt's top edge, where its drawing starts, and gets the exact size asked for:
// Qt's writer rounds page sizes to whole points.
void setExactSize(QPDFPageObjectHelper& page, const QSizeF& size) {
  const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
  const double top = box.ury;
  page.getObjectHandle().replaceKey(
      "/MediaBox", QPDFObjectHandle::newFromRectangle({box.llx, top - size.height(), box.llx + size.width(), top}));
}

// Puts the form under the page's content, filling `target` (top-down page coordinates).
void underlay(QPDF& pdf, QPDFPageObjectHelper& page, QPDFObjectHandle form, const QRectF& target) {
  QPDFObjectHandle pageObject = page.getObjectHandle();
  // Qt shares one resource dictionary among its pages: this page gets its own.
  QPDFObjectHandle resources = pageObject.getKey("/Resources");
  resources = resources.isDictionary() ? resources.shallowCopy() : QPDFObjectHandle::newDictionary();
  QPDFObjectHandle xobjects = resources.getKey("/XObject");
  xobjects = xobjects.isDictionary() ? xobjects.shallowCopy() : QPDFObjectHandle::newDictionary();
  int suffix = 1;
  const std::string name = resources.getUniqueResourceName("/Tpl", suffix);
  xobjects.replaceKey(name, form);
  resources.replaceKey("/XObject", xobjects);
  pageObject.replaceKey("/Resources", resources);

  const double top = page.getMediaBox().getArrayAsRectangle().ury;
  const QPDFObjectHandle::Rectangle rect(target.left(), top - target.bottom(), target.right(), top - target.top());
  const std::string placing = page.placeFormXObject(form, name, rect, false, true, true);
  page.addPageContents(pdf.newStream(placing), true);
}

}  // namespace

struct MyDynaPDFMBS::Imported {
  std::unique_ptr<QPDF> pdf;
};

MyDynaPDFMBS::MyDynaPDFMBS() = default;

MyDynaPDFMBS::~MyDynaPDFMBS() {
  if (mPainter.isActive()) mPainter.end();
}

void MyDynaPDFMBS::CreateNewPDF(const QString& file) {
  if (mPainter.isActive()) mPainter.end();
  mFile = file;
  mPainted.clear();
  mFinished.clear();
  mBuffer.close();
  mBuffer.open(QIODevice::WriteOnly);
  mWriter = std::make_unique<QPdfWriter>(&mBuffer);
  mWriter->setResolution(72);  // one unit of the painter is one point of the page
  mWriter->setCreator(OEMControl::GetAppTitle());
  mPageOpen = false;
  mPageCount = 0;
  mTurns.clear();
  mPlacements.clear();
  Template = -1;
}

void MyDynaPDFMBS::Append() { mPageOpen = false; }

MyDynaPDFMBS::Graphics MyDynaPDFMBS::PageGraphics() {
  if (!mWriter || !mFinished.isEmpty()) throw UnsupportedOperationException(QStringLiteral("The report is not open."));
  if (!mPageOpen) {
    mWriter->setPageLayout(layoutOf(mNextPageSize));
    if (mPageCount == 0) {
      if (!mPainter.begin(mWriter.get())) throw IOException(QStringLiteral("The report could not be started."));
    } else {
      mWriter->newPage();
    }
    mPainter.setRenderHint(QPainter::Antialiasing);
    mPageSize = mNextPageSize;
    mExactSizes.insert(++mPageCount, mPageSize);
    mPageOpen = true;
  }
  return Graphics(&mPainter, mPageSize);
}

void MyDynaPDFMBS::SetOrientationEx(qint64 page, int degrees) { mTurns.insert(page, ((degrees % 360) + 360) % 360); }

bool MyDynaPDFMBS::OpenImportFile(const QString& file) {
  mImportFile.reset();
  try {
    auto pdf = newQpdf();
    pdf->processFile(QFile::encodeName(file).constData());
    mImportFile = std::make_unique<Imported>(Imported{std::move(pdf)});
    return true;
  } catch (const std::exception&) {
    return false;  // not a PDF, damaged or truncated, or locked by a password
  }
}

int MyDynaPDFMBS::ImportPage(int page) {
  if (!mImportFile) return -1;
  try {
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*mImportFile->pdf).getAllPages();
    if (page < 1 || size_t(page) > pages.size()) return -1;
    QPDFPageObjectHelper source = pages.at(size_t(page - 1));
    QPDFObjectHandle form = source.getFormXObjectForPage(true);
    const QSizeF size = formSize(form);
    if (!acceptableSide(size.width()) || !acceptableSide(size.height())) return -1;
    // Copied out whole now, so that every part of it has been read once it is accepted.
    const auto copy = newQpdf();
    copy->emptyPDF();
    copy->getRoot().replaceKey(kTemplateKey, copy->copyForeignObject(form));
    mImported.append(written(*copy));
    mImportedSizes.append(size);
    return int(mImported.size() - 1);
  } catch (const std::exception&) {
    return -1;
  }
}

double MyDynaPDFMBS::GetTemplWidth(int handle) const { return mImportedSizes.value(handle).width(); }
double MyDynaPDFMBS::GetTemplHeight(int handle) const { return mImportedSizes.value(handle).height(); }

void MyDynaPDFMBS::PlaceTemplateEx(int handle, double x, double y, double width, double height) {
  if (handle < 0 || handle >= mImported.size() || !mPageOpen) return;
  mPlacements.insert(mPageCount, Placement{handle, QRectF(x, y, width, height)});
}

void MyDynaPDFMBS::InsertImage(const QImage& picture, const QRectF& target) {
  if (picture.isNull() || !mPageOpen || target.isEmpty()) return;
  const QSize densest(int(std::ceil(target.width() / 72 * mResolution)), int(std::ceil(target.height() / 72 * mResolution)));
  const QImage placed = picture.width() > densest.width() || picture.height() > densest.height()
                            ? picture.scaled(densest.boundedTo(picture.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            : picture;
  mPainter.drawImage(target, placed);
}

QByteArray MyDynaPDFMBS::finishWithQpdf(const QByteArray& painted) const {
  const auto pdf = newQpdf();
  pdf->processMemoryFile("report", painted.constData(), size_t(painted.size()));
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*pdf).getAllPages();
  for (size_t i = 0; i < pages.size(); ++i) {
    const qint64 number = qint64(i + 1);
    QPDFPageObjectHelper& page = pages.at(i);
    setExactSize(page, mExactSizes.value(number));
    if (mPlacements.contains(number)) {
      const Placement placement = mPlacements.value(number);
      const QByteArray& imported = mImported.at(placement.handle);
      const auto source = newQpdf();
      source->processMemoryFile("template", imported.constData(), size_t(imported.size()));
      underlay(*pdf, page, pdf->copyForeignObject(source->getRoot().getKey(kTemplateKey)), placement.target);
    }
    if (mTurns.contains(number)) page.getObjectHandle().replaceKey("/Rotate", QPDFObjectHandle::newInteger(mTurns.value(number)));
  }
  return written(*pdf);
}

bool MyDynaPDFMBS::CloseFile(QString* error) {
  if (!mWriter || !mFinished.isEmpty()) throw UnsupportedOperationException(QStringLiteral("The report is not open."));
  if (mPainter.isActive()) mPainter.end();
  mBuffer.close();
  mPageOpen = false;
  try {
    mFinished = finishWithQpdf(mPainted);
  } catch (const std::exception& failure) {
    throw IOException(QStringLiteral("The report could not be finished: %1").arg(QString::fromLocal8Bit(failure.what())));
  }
  mPainted.clear();
  return mFile.isEmpty() || SafeFile::write(mFile, mFinished, error);
}

// --- Graphics ---------------------------------------------------------------------------------------

MyDynaPDFMBS::Graphics::Graphics(QPainter* painter, const QSizeF& size) : mPainter(painter), mSize(size) {}

QFont MyDynaPDFMBS::Graphics::font(const QString& face, double size) {
  // The heavy face the layouts name is not installed: its bold sister stands in.
  const bool black = face.compare(QStringLiteral("Arial Black"), Qt::CaseInsensitive) == 0;
  QFont result = Fonts::font(black ? QStringLiteral("Arial Bold") : face, size);
  result.setPointSizeF(size);  // on the 72-unit page a point is a unit, half points kept
  // Unhinted, so that a text measures on the page what it measures here.
  result.setHintingPreference(QFont::PreferNoHinting);
  return result;
}

void MyDynaPDFMBS::Graphics::setFont(const QString& face, double size) {
  mFace = face;
  mFontSize = size;
}
void MyDynaPDFMBS::Graphics::setFontName(const QString& face) { mFace = face; }
void MyDynaPDFMBS::Graphics::setFontSize(double size) { mFontSize = size; }
void MyDynaPDFMBS::Graphics::setColor(const QColor& colour) { mColour = colour; }
void MyDynaPDFMBS::Graphics::setPenSize(double width) { mPenSize = width; }

void MyDynaPDFMBS::Graphics::applyFont() {
  mPainter->setFont(currentFont());
  mPainter->setPen(mColour);
}

void MyDynaPDFMBS::Graphics::applyPen() {
  QPen pen(mColour, mPenSize);
  pen.setCapStyle(Qt::FlatCap);
  mPainter->setPen(pen);
  mPainter->setBrush(Qt::NoBrush);
}

double MyDynaPDFMBS::Graphics::TextWidth(const QString& text) const {
  return QFontMetricsF(currentFont(), mPainter->device()).horizontalAdvance(text);
}

void MyDynaPDFMBS::Graphics::DrawText(const QString& text, double x, double y) {
  applyFont();
  mPainter->drawText(QPointF(x, y), text);
}

void MyDynaPDFMBS::Graphics::DrawShortenedText(const QString& text, double x, double y, double width) {
  const QFontMetricsF metrics(currentFont(), mPainter->device());
  DrawText(metrics.elidedText(text, Qt::ElideRight, std::max(0.0, width)), x, y);
}

void MyDynaPDFMBS::Graphics::DrawWrappedText(const QString& text, double x, double y, double width,
                                             double lastBaseline) {
  if (y > lastBaseline) return;
  QString flowing = text;
  flowing.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator)).replace(u'\n', QChar::LineSeparator);
  const QFont textFont = currentFont();
  const QFontMetricsF metrics(textFont, mPainter->device());
  QTextLayout layout(flowing, textFont, mPainter->device());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QList<std::pair<int, int>> lines;  // start, length
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    lines.append({line.textStart(), line.textLength()});
  }
  layout.endLayout();

  applyFont();
  double baseline = y;
  for (qsizetype i = 0; i < lines.size(); ++i, baseline += metrics.lineSpacing()) {
    const bool more = i + 1 < lines.size();
    if (more && baseline + metrics.lineSpacing() > lastBaseline) {
      const QString rest = flowing.mid(lines.at(i).first).replace(QChar::LineSeparator, u' ').simplified();
      mPainter->drawText(QPointF(x, baseline), metrics.elidedText(rest + QChar(0x2026), Qt::ElideRight, width));
      return;
    }
    QString shown = flowing.mid(lines.at(i).first, lines.at(i).second);
    shown.remove(QChar::LineSeparator);
    mPainter->drawText(QPointF(x, baseline), shown.trimmed());
  }
}

void MyDynaPDFMBS::Graphics::DrawLine(double x1, double y1, double x2, double y2) {
  applyPen();
  mPainter->drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void MyDynaPDFMBS::Graphics::DrawRect(double x, double y, double width, double height) {
  applyPen();
  mPainter->drawRect(QRectF(x, y, width, height));
}

void MyDynaPDFMBS::Graphics::FillRect(double x, double y, double width, double height, const QColor& colour) {
  mPainter->fillRect(QRectF(x, y, width, height), colour);
}

void MyDynaPDFMBS::Graphics::DrawPicture(const QImage& picture, const QRectF& target) {
  mPainter->drawImage(target, picture);
}
