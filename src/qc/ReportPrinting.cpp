#include "qc/ReportPrinting.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <poppler-qt6.h>

#include "controls/App.h"
#include "io/G7Report.h"
#include "platform/ModalQuestions.h"

namespace ReportPrinting {
namespace {

// Pages are rendered at the printer's resolution, but never finer than this: a letter page at
// 1,200 dots per inch would be a picture of more than 500 megabytes, and no print shows more.
constexpr double kFinestRendering = 600;

// A modal dialog on the printer, asked as a modal question of the dialog's class name: true when
// the operator accepted it.
template <typename Dialog>
bool askPrinterDialog(QPrinter& printer, QWidget* parent) {
  const QString kind = QString::fromLatin1(Dialog::staticMetaObject.className());
  return ModalQuestions::ask({kind, {}, {}, {}, [&] {
                                Dialog dialog(&printer, parent);
                                return QVariant(dialog.exec() == QDialog::Accepted);
                              }})
      .toBool();
}

// Draws one page fitted to the sheet by its own size, so that a turned page keeps its
// proportions, and centred on it; false when it gave no picture.
bool drawPage(Poppler::Page& page, const QSizeF& box, QPrinter& printer, QPainter& painter) {
  const double sheetWidth = printer.width();
  const double sheetHeight = printer.height();
  const double scale = std::min(sheetWidth / box.width(), sheetHeight / box.height());
  const QSize printed(int(box.width() * scale), int(box.height() * scale));
  if (printed.isEmpty()) return false;
  const double rendering = std::min(1.0, kFinestRendering / std::max(1, printer.resolution()));
  const QImage picture = page.renderToImage(72.0 * rendering * printed.width() / box.width(),
                                            72.0 * rendering * printed.height() / box.height());
  if (picture.isNull()) return false;
  const QPointF topLeft(sheetWidth / 2 - printed.width() / 2.0, sheetHeight / 2 - printed.height() / 2.0);
  painter.drawImage(QRectF(topLeft, QSizeF(printed)), picture, picture.rect());
  return true;
}

}  // namespace

bool drawPages(const MyDynaPDFMBS& report, QPrinter& printer) {
  const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(report.PDF());
  if (!document || document->numPages() == 0) return false;
  document->setRenderHint(Poppler::Document::Antialiasing);
  document->setRenderHint(Poppler::Document::TextAntialiasing);
  QPainter painter;
  bool drawn = false;
  bool sheetUsed = false;  // the current sheet holds a page
  for (int i = 0; i < document->numPages(); ++i) {
    const std::unique_ptr<Poppler::Page> page = document->page(i);
    if (!page) continue;
    const QSizeF box = page->pageSizeF();  // points, the crop box or else the media box, turned
    if (box.isEmpty()) continue;
    if (!painter.isActive() && !painter.begin(&printer)) return false;
    // A page that gives no picture is skipped and leaves its sheet to the next one, so that no
    // blank sheet comes out.
    if (sheetUsed) printer.newPage();
    sheetUsed = drawPage(*page, box, printer, painter);
    drawn = drawn || sheetUsed;
  }
  return drawn;
}

bool printReport(const MyDynaPDFMBS& report, bool showPrintDialog, QWidget* parent) {
  // No limit on the resolution: the printer's own.
  QPrinter printer(QPrinter::PrinterResolution);
  if (!PrintToFile.isEmpty()) printer.setOutputFileName(PrintToFile);
  AppCore* app = AppCore::current();
  std::optional<QPageLayout> setup = app ? app->SavedPrinterSetup() : std::nullopt;
  if (!setup) {
    if (!askPrinterDialog<QPageSetupDialog>(printer, parent)) return false;
    setup = printer.pageLayout();
    if (app) app->SavedPrinterSetup() = setup;
  }
  printer.setPageLayout(*setup);
  if (showPrintDialog && !askPrinterDialog<QPrintDialog>(printer, parent)) return false;
  return drawPages(report, printer);
}

}  // namespace ReportPrinting
