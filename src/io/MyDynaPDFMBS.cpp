#include "io/MyDynaPDFMBS.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFMatrix.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "io/PdfPictures.h"
#include "edition/OEMControl.h"
#include "platform/Errors.h"
#include "platform/Fonts.h"
#include "platform/SafeFile.h"
#include "platform/ShapedText.h"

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

// Why a template is refused, and what to do.
const char* const kUnreadableTemplate =
    "The file is not a PDF document, or it is damaged. Choose another PDF file as the report template.";
const char* const kLockedTemplate =
    "The PDF file is protected by a password. Save a copy without a password and choose that copy.";
const char* const kUnprintableTemplate =
    "The PDF file's owner does not allow it to be printed. Save a copy that may be printed, or choose another PDF "
    "file as the report template.";
const char* const kTemplateWithoutPage = "The PDF file has no page. Choose a PDF file with the template as its first page.";
const char* const kTemplateOutOfSize =
    "The first page of the PDF file is smaller than 1 inch or larger than 200 inches on a side. Choose a PDF file "
    "whose first page has the size of a sheet of paper.";

void refuse(QString* reason, const char* text) {
  if (reason) *reason = QString::fromUtf8(text);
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

// Turns the page's drawing clockwise by `degrees` (90, 180 or 270) onto a sheet of the turned
// size, and marks the page to be shown turned back, so that viewers show the drawing upright
// while a printer prints the sheet as it lies.
void turnOntoSheet(QPDF& pdf, QPDFPageObjectHelper& page, int degrees) {
  const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
  const double radians = degrees * M_PI / 180;
  const double c = std::round(std::cos(radians));
  const double s = std::round(std::sin(radians));
  // x' = c x + s y, y' = -s x + c y, then moved so that the turned box starts at the origin.
  QPDFMatrix turn(c, -s, s, c, 0, 0);
  const QPDFObjectHandle::Rectangle turned = turn.transformRectangle(box);
  turn = QPDFMatrix(c, -s, s, c, -turned.llx, -turned.lly);
  page.addPageContents(pdf.newStream("q " + turn.unparse() + " cm\n"), true);
  page.addPageContents(pdf.newStream("\nQ\n"), false);
  QPDFObjectHandle pageObject = page.getObjectHandle();
  pageObject.replaceKey("/MediaBox",
                        QPDFObjectHandle::newFromRectangle({0, 0, turned.urx - turned.llx, turned.ury - turned.lly}));
  pageObject.replaceKey("/Rotate", QPDFObjectHandle::newInteger((360 - degrees) % 360));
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

// Puts the painter in the transform unless it is in it already.
void drawIn(QPainter& painter, const QTransform& transform) {
  if (painter.worldTransform() != transform) painter.setWorldTransform(transform);
}

}  // namespace

struct MyDynaPDFMBS::Imported {
  std::unique_ptr<QPDF> pdf;
};


MyDynaPDFMBS::MyDynaPDFMBS(WorkPool* pool) : mPool(pool) {}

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
  mPages.clear();
  mPendingPictures.clear();
  mTextWidths.clear();
  mFonts.clear();
  Template = -1;
}

void MyDynaPDFMBS::Append() { mPageOpen = false; }

MyDynaPDFMBS::Graphics MyDynaPDFMBS::PageGraphics() {
  if (!mWriter || !mFinished.isEmpty()) throw UnsupportedOperationException(QStringLiteral("The report is not open."));
  if (!mPageOpen) {
    if (!mPages.isEmpty()) paintOntoWriter(mPages.size() - 1);
    mPages.append(Page{mNextPageSize});
    mPageOpen = true;
  }
  return Graphics(this, mPages.last().size);
}

void MyDynaPDFMBS::paintOntoWriter(qsizetype index) {
  Page& page = mPages[index];
  mWriter->setPageLayout(layoutOf(page.size));
  if (index == 0) {
    if (!mPainter.begin(mWriter.get())) throw IOException(QStringLiteral("The report could not be started."));
  } else {
    mWriter->newPage();
  }
  mPainter.setRenderHint(QPainter::Antialiasing);
  for (const Step& step : page.steps) step(mPainter, QTransform());
  page.painted = true;
}

void MyDynaPDFMBS::SetOrientationEx(qint64 page, int degrees) {
  if (page >= 1 && page <= mPages.size()) mPages[page - 1].turn = ((degrees / 90 * 90 % 360) + 360) % 360;
}

void MyDynaPDFMBS::paint(const Step& step) {
  if (mPageOpen) mPages.last().steps.append(step);
}

void MyDynaPDFMBS::paintOnPage(const std::function<void(QPainter&)>& draw) {
  paint([draw](QPainter& painter, const QTransform& page) {
    drawIn(painter, page);
    draw(painter);
  });
}

QSizeF MyDynaPDFMBS::DrawnSize(qint64 page) const {
  return page >= 1 && page <= mPages.size() ? mPages.at(page - 1).size : QSizeF();
}

QByteArray MyDynaPDFMBS::TemplateUnder(qint64 page, QRectF* target) const {
  if (page < 1 || page > mPages.size() || !mPages.at(page - 1).placement) return {};
  const Placement& placement = *mPages.at(page - 1).placement;
  if (target) *target = placement.target;
  return mImported.at(placement.handle);
}

void MyDynaPDFMBS::Repaint(qint64 page, QPainter& painter) const {
  if (page < 1 || page > mPages.size()) return;
  painter.save();
  const QTransform onPainter = painter.worldTransform();
  for (const Step& step : mPages.at(page - 1).steps) step(painter, onPainter);
  painter.restore();
}

bool MyDynaPDFMBS::OpenImportFile(const QString& file, QString* reason) {
  mImportFile.reset();
  try {
    auto pdf = newQpdf();
    pdf->processFile(QFile::encodeName(file).constData());
    // A file locked by its owner's password alone opens without one; the report is printed, so
    // one its owner does not let print is no template. One that may be printed is taken as any.
    if (!pdf->allowPrintLowRes()) {
      refuse(reason, kUnprintableTemplate);
      return false;
    }
    mImportFile = std::make_unique<Imported>(Imported{std::move(pdf)});
    return true;
  } catch (const QPDFExc& failure) {
    refuse(reason, failure.getErrorCode() == qpdf_e_password ? kLockedTemplate : kUnreadableTemplate);
  } catch (const std::exception&) {
    refuse(reason, kUnreadableTemplate);  // not a PDF, damaged or truncated
  }
  return false;
}

int MyDynaPDFMBS::ImportPage(int page, QString* reason) {
  if (!mImportFile) {
    refuse(reason, kUnreadableTemplate);
    return -1;
  }
  try {
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*mImportFile->pdf).getAllPages();
    if (page < 1 || size_t(page) > pages.size()) {
      refuse(reason, kTemplateWithoutPage);
      return -1;
    }
    QPDFPageObjectHelper source = pages.at(size_t(page - 1));
    QPDFObjectHandle form = source.getFormXObjectForPage(true);
    const QSizeF size = formSize(form);
    if (!acceptableSide(size.width()) || !acceptableSide(size.height())) {
      refuse(reason, kTemplateOutOfSize);
      return -1;
    }
    // Copied out whole now, so that every part of it has been read once it is accepted, and
    // shown on a page of its own for the printer.
    const auto copy = newQpdf();
    copy->emptyPDF();
    QPDFObjectHandle copied = copy->copyForeignObject(form);
    copy->getRoot().replaceKey(kTemplateKey, copied);
    QPDFObjectHandle pageObject = copy->makeIndirectObject(QPDFObjectHandle::newDictionary());
    pageObject.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    pageObject.replaceKey("/MediaBox", QPDFObjectHandle::newFromRectangle({0, 0, size.width(), size.height()}));
    pageObject.replaceKey("/Contents", copy->newStream(""));
    QPDFPageDocumentHelper(*copy).addPage(QPDFPageObjectHelper(pageObject), false);
    QPDFPageObjectHelper shown(pageObject);
    underlay(*copy, shown, copied, QRectF(QPointF(0, 0), size));
    mImported.append(written(*copy));
    mImportedSizes.append(size);
    return int(mImported.size() - 1);
  } catch (const std::exception&) {
    refuse(reason, kUnreadableTemplate);
    return -1;
  }
}

QString MyDynaPDFMBS::TemplateFault(const QString& file) {
  MyDynaPDFMBS probe;
  QString reason;
  if (!probe.OpenImportFile(file, &reason) || probe.ImportPage(1, &reason) < 0) return reason;
  return {};
}

double MyDynaPDFMBS::GetTemplWidth(int handle) const { return mImportedSizes.value(handle).width(); }
double MyDynaPDFMBS::GetTemplHeight(int handle) const { return mImportedSizes.value(handle).height(); }

void MyDynaPDFMBS::PlaceTemplateEx(int handle, double x, double y, double width, double height) {
  if (handle < 0 || handle >= mImported.size() || !mPageOpen) return;
  mPages.last().placement = Placement{handle, QRectF(x, y, width, height)};
}


void MyDynaPDFMBS::InsertImage(const QImage& picture, const QRectF& target) {
  if (picture.isNull() || !mPageOpen || target.isEmpty()) return;
  paintOnPage([picture = PdfPictures::placed(picture, target, mResolution), target](QPainter& painter) {
    painter.drawImage(target, picture);
  });
}

void MyDynaPDFMBS::InsertImage(const PendingPicture& picture, const QRectF& target) {
  if (!picture.valid() || !mPageOpen || target.isEmpty()) return;
  auto pending = std::make_shared<PdfPictures::Pending>(picture, target, mResolution, mPool);
  // One not begun on a pool is left to the close: waited for on a helper, it would be drawn
  // there, and its drawing may read what belongs to this thread.
  if (picture.onPool()) pending->startEncoding();
  mPendingPictures.append(pending);
  const QPaintDevice* writer = mWriter.get();
  paintOnPage([pending, target, writer, mark = PdfPictures::standIn(int(mPendingPictures.size() - 1))](QPainter& painter) {
    if (painter.device() != writer) {
      const QImage shown = pending->shown();
      if (!shown.isNull()) painter.drawImage(target, shown);
      return;
    }
    // Lossless, so that the file holds the stand-in's pixels as they are.
    const bool lossless = painter.testRenderHint(QPainter::LosslessImageRendering);
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(target, mark);
    painter.setRenderHint(QPainter::LosslessImageRendering, lossless);
  });
}

void MyDynaPDFMBS::placePendingPictures(QPDF& pdf) const {
  if (mPendingPictures.isEmpty()) return;
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    const int number = PdfPictures::standInNumber(object);
    if (number >= 0 && number < mPendingPictures.size())
      PdfPictures::replaceStandIn(pdf, object, mPendingPictures.at(number)->encoding());
  }
}

std::unique_ptr<QPDF> MyDynaPDFMBS::finishedWithQpdf(const QByteArray& painted) const {
  auto pdf = newQpdf();
  pdf->processMemoryFile("report", painted.constData(), size_t(painted.size()));
  QPDFPageDocumentHelper document(*pdf);
  std::vector<QPDFPageObjectHelper> pages = document.getAllPages();
  for (size_t i = 0; i < pages.size() && qsizetype(i) < mPages.size(); ++i) {
    const Page& drawn = mPages.at(qsizetype(i));
    QPDFPageObjectHelper& page = pages.at(i);
    setExactSize(page, drawn.size);
    if (drawn.placement) {
      const QByteArray& imported = mImported.at(drawn.placement->handle);
      const auto source = newQpdf();
      source->processMemoryFile("template", imported.constData(), size_t(imported.size()));
      underlay(*pdf, page, pdf->copyForeignObject(source->getRoot().getKey(kTemplateKey)), drawn.placement->target);
    }
    if (drawn.turn != 0) turnOntoSheet(*pdf, page, drawn.turn);
  }
  return pdf;
}

bool MyDynaPDFMBS::CloseFile(QString* error) {
  if (!mWriter || !mFinished.isEmpty()) throw UnsupportedOperationException(QStringLiteral("The report is not open."));
  if (!mPages.isEmpty() && !mPages.last().painted) paintOntoWriter(mPages.size() - 1);
  // The pictures drawn only when waited for are drawn now, and encoded while the writer embeds
  // the fonts.
  for (const auto& pending : mPendingPictures) pending->startEncoding();
  if (mPainter.isActive()) mPainter.end();
  mBuffer.close();
  mPageOpen = false;
  const auto unfinished = [](const std::exception& failure) {
    return IOException(QStringLiteral("The report could not be finished: %1").arg(QString::fromLocal8Bit(failure.what())));
  };
  std::unique_ptr<QPDF> pdf;
  try {
    pdf = finishedWithQpdf(mPainted);
  } catch (const std::exception& failure) {
    throw unfinished(failure);
  }
  // What a picture's drawing raised is raised as it stands.
  for (const auto& pending : mPendingPictures) pending->encoding();
  try {
    placePendingPictures(*pdf);
    mFinished = written(*pdf);
  } catch (const std::exception& failure) {
    throw unfinished(failure);
  }
  mPainted.clear();
  return mFile.isEmpty() || SafeFile::write(mFile, mFinished, error);
}

// --- Graphics ---------------------------------------------------------------------------------------

MyDynaPDFMBS::Graphics::Graphics(MyDynaPDFMBS* document, const QSizeF& size) : mDocument(document), mSize(size) {}

const Fonts::ScaledFont& MyDynaPDFMBS::unhintedFont(const QString& face, double size) {
  const auto key = std::make_pair(face, size);
  auto found = mFonts.find(key);
  // Unhinted, so that a text measures on the page what it measures here; at the page's own
  // sizes, never raised to what a smaller-drawn screen needs.
  if (found == mFonts.end())
    found = mFonts.emplace(key, Fonts::ScaledFont(face, size, QFont::PreferNoHinting, Fonts::Surface::Paper)).first;
  return found->second;
}

double MyDynaPDFMBS::textWidth(const Fonts::ScaledFont& font, const QString& text) {
  const auto key = std::make_pair(&font, text);
  auto found = mTextWidths.constFind(key);
  if (found == mTextWidths.constEnd()) found = mTextWidths.insert(key, font.horizontalAdvance(text));
  return *found;
}

const Fonts::ScaledFont& MyDynaPDFMBS::Graphics::currentFont() const {
  // The heavy face the layouts name is not installed: its bold sister stands in.
  const bool black = mFace.compare(QStringLiteral("Arial Black"), Qt::CaseInsensitive) == 0;
  return mDocument->unhintedFont(black ? QStringLiteral("Arial Bold") : mFace, mFontSize);
}

void MyDynaPDFMBS::Graphics::setFont(const QString& face, double size) {
  mFace = face;
  mFontSize = size;
}
void MyDynaPDFMBS::Graphics::setFontName(const QString& face) { mFace = face; }
void MyDynaPDFMBS::Graphics::setFontSize(double size) { mFontSize = size; }
void MyDynaPDFMBS::Graphics::setColor(const QColor& colour) { mColour = colour; }
void MyDynaPDFMBS::Graphics::setPenSize(double width) { mPenSize = width; }

QPen MyDynaPDFMBS::Graphics::pen() const {
  QPen pen(mColour, mPenSize);
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

double MyDynaPDFMBS::Graphics::TextWidth(const QString& text) const {
  return mDocument->textWidth(currentFont(), text);
}

void MyDynaPDFMBS::Graphics::DrawText(const QString& text, double x, double y) {
  // Drawn in the whole-sized font scaled down, as Fonts::ScaledFont draws, in the page's
  // transform scaled: the texts of one size share it, so the painter changes it only where the
  // size does. From the kept shapes, as drawText would: shaping the data pages' cells afresh was
  // most of what drawing them cost, and their titles, dashes and ink values repeat.
  mDocument->paint([font = currentFont().wholeFont(), scale = currentFont().scale(), colour = mColour, text, x,
                    y](QPainter& painter, const QTransform& page) {
    drawIn(painter, QTransform::fromScale(scale, scale) * page);
    painter.setPen(colour);
    // Set afresh, the painter's font looks its glyphs up afresh, and most texts keep the font
    // of the one before.
    if (painter.font() != font) painter.setFont(font);
    ShapedText::draw(painter, text, x / scale, y / scale);
  });
}

void MyDynaPDFMBS::Graphics::DrawShortenedText(const QString& text, double x, double y, double width) {
  const Fonts::ScaledFont& font = currentFont();
  const QFontMetricsF metrics(font.wholeFont());
  DrawText(metrics.elidedText(text, Qt::ElideRight, std::max(0.0, width) / font.scale()), x, y);
}

QList<std::pair<int, int>> MyDynaPDFMBS::Graphics::lineRanges(const QString& flowing, double width) const {
  // Laid out in the whole-sized font, whose measures are the text's scaled up.
  const Fonts::ScaledFont& font = currentFont();
  QTextLayout layout(flowing, font.wholeFont());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QList<std::pair<int, int>> lines;  // start, length
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width / font.scale());
    lines.append({line.textStart(), line.textLength()});
  }
  layout.endLayout();
  return lines;
}

namespace {

QString flowingText(const QString& text) {
  QString flowing = text;
  return flowing.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator)).replace(u'\n', QChar::LineSeparator);
}

QString shownLine(const QString& flowing, const std::pair<int, int>& range) {
  return flowing.mid(range.first, range.second).remove(QChar::LineSeparator).trimmed();
}

}  // namespace

namespace {

// Whether the line ends inside a word, which goes on on the next line.
bool endsInsideAWord(const QString& flowing, const std::pair<int, int>& line) {
  const int end = line.first + line.second;
  return end > 0 && end < flowing.size() && flowing.at(end - 1).isLetterOrNumber() && flowing.at(end).isLetterOrNumber();
}

bool breaksInsideAWord(const QString& flowing, const QList<std::pair<int, int>>& lines) {
  return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return endsInsideAWord(flowing, line); });
}

}  // namespace

QStringList MyDynaPDFMBS::Graphics::WrappedLines(const QString& text, double width) const {
  const QString flowing = flowingText(text);
  QList<std::pair<int, int>> ranges = lineRanges(flowing, width);
  // A word broken across lines ends its line with a hyphen, as print does, so those lines are
  // laid out again with room for one.
  const bool hyphenated = breaksInsideAWord(flowing, ranges);
  if (hyphenated) ranges = lineRanges(flowing, width - TextWidth(QStringLiteral("-")));
  QStringList lines;
  for (qsizetype i = 0; i < ranges.size(); ++i) {
    QString line = shownLine(flowing, ranges.at(i));
    if (hyphenated && endsInsideAWord(flowing, ranges.at(i))) line += u'-';
    lines << line;
  }
  return lines;
}

double MyDynaPDFMBS::Graphics::LineSpacing() const {
  const Fonts::ScaledFont& font = currentFont();
  return QFontMetricsF(font.wholeFont()).lineSpacing() * font.scale();
}

double MyDynaPDFMBS::Graphics::Ascent() const {
  const Fonts::ScaledFont& font = currentFont();
  return QFontMetricsF(font.wholeFont()).ascent() * font.scale();
}

void MyDynaPDFMBS::Graphics::DrawWrappedText(const QString& text, double x, double y, double width,
                                             double lastBaseline) {
  if (y > lastBaseline) return;
  const QString flowing = flowingText(text);
  const Fonts::ScaledFont& font = currentFont();
  const double wholeWidth = width / font.scale();
  const QFontMetricsF metrics(font.wholeFont());
  const QList<std::pair<int, int>> lines = lineRanges(flowing, width);

  const double spacing = metrics.lineSpacing() * font.scale();
  double baseline = y;
  for (qsizetype i = 0; i < lines.size(); ++i, baseline += spacing) {
    const bool more = i + 1 < lines.size();
    if (more && baseline + spacing > lastBaseline) {
      const QString rest = flowing.mid(lines.at(i).first).replace(QChar::LineSeparator, u' ').simplified();
      DrawText(metrics.elidedText(rest + QChar(0x2026), Qt::ElideRight, wholeWidth), x, baseline);
      return;
    }
    DrawText(shownLine(flowing, lines.at(i)), x, baseline);
  }
}

void MyDynaPDFMBS::Graphics::DrawLine(double x1, double y1, double x2, double y2) {
  mDocument->paintOnPage([pen = pen(), from = QPointF(x1, y1), to = QPointF(x2, y2)](QPainter& painter) {
    painter.setPen(pen);
    painter.drawLine(from, to);
  });
}

void MyDynaPDFMBS::Graphics::DrawRect(double x, double y, double width, double height) {
  mDocument->paintOnPage([pen = pen(), rect = QRectF(x, y, width, height)](QPainter& painter) {
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
  });
}

void MyDynaPDFMBS::Graphics::FillRect(double x, double y, double width, double height, const QColor& colour) {
  mDocument->paintOnPage(
      [rect = QRectF(x, y, width, height), colour](QPainter& painter) { painter.fillRect(rect, colour); });
}

void MyDynaPDFMBS::Graphics::DrawPicture(const QImage& picture, const QRectF& target) {
  mDocument->paintOnPage([picture, target](QPainter& painter) { painter.drawImage(target, picture); });
}
