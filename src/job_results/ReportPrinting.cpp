#include "job_results/ReportPrinting.h"

#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <poppler-qt6.h>

#include "controls/AppCore.h"
#include "io/G7Report.h"
#include "platform/ModalQuestions.h"
#include "platform/WriteFailure.h"
#include "storage/T7NApp.h"
#include "texts/Translations.h"

namespace ReportPrinting {
namespace {

// A template is rendered at the printer's resolution within these bounds: a letter page at
// 1,200 dots per inch would be a picture of more than 500 megabytes, and no print shows more;
// a coarser one would blur its text.
constexpr double kCoarsestRendering = 300;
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

// A print to a file that cannot be written, told as every failed write is.
void tellUnwritable(int systemError) {
  T7NApp::T7NMessageBox(Translations::kCouldNotSave(),
                        WriteFailure::withReason(Translations::kProblemSavingFile(), WriteFailure::describe(systemError)));
}

// Qt's own print dialog refuses a file it cannot write with a box of its own, titled "Print" and
// without the system's reason; this one looks first and says why as the rest of the program does.
// It keeps Qt's class name, under which the dialog is asked.
class ReportPrintDialog final : public QPrintDialog {
 public:
  using QPrintDialog::QPrintDialog;

  void accept() override {
    // The file field is enabled only while printing to a file is chosen.
    const auto* file = findChild<QLineEdit*>(QStringLiteral("filename"));
    if (file && file->isEnabled() && !file->text().isEmpty()) {
      if (const int error = WriteFailure::probe(file->text())) {
        tellUnwritable(error);
        return;
      }
    }
    QPrintDialog::accept();
  }
};

bool wide(const QSizeF& size) { return size.width() > size.height(); }

QPageLayout::Orientation turned(QPageLayout::Orientation orientation) {
  return orientation == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The page's template as a picture dense enough for the printer, drawn over `target` (points)
// of a page printed at `scale` printer dots per point.
void drawTemplate(const QByteArray& pdf, const QRectF& target, double scale, int printerResolution,
                  QPainter& painter) {
  const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
  const std::unique_ptr<Poppler::Page> page = document && document->numPages() > 0 ? document->page(0) : nullptr;
  if (!page || page->pageSizeF().isEmpty()) return;
  document->setRenderHint(Poppler::Document::Antialiasing);
  document->setRenderHint(Poppler::Document::TextAntialiasing);
  const double density =
      std::clamp(double(std::max(1, printerResolution)), kCoarsestRendering, kFinestRendering) / std::max(1, printerResolution);
  const QImage picture = page->renderToImage(72.0 * scale * density * target.width() / page->pageSizeF().width(),
                                             72.0 * scale * density * target.height() / page->pageSizeF().height());
  if (!picture.isNull()) painter.drawImage(target, picture);
}

// Draws the page fitted to the sheet by its own size and centred on it.
void drawPage(const MyDynaPDFMBS& report, qint64 number, QPrinter& printer, QPainter& painter) {
  const QSizeF size = report.DrawnSize(number);
  const double sheetWidth = printer.width();
  const double sheetHeight = printer.height();
  const double scale = std::min(sheetWidth / size.width(), sheetHeight / size.height());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate((sheetWidth - size.width() * scale) / 2, (sheetHeight - size.height() * scale) / 2);
  painter.scale(scale, scale);
  QRectF target;
  const QByteArray templatePdf = report.TemplateUnder(number, &target);
  if (!templatePdf.isEmpty()) drawTemplate(templatePdf, target, scale, printer.resolution(), painter);
  report.Repaint(number, painter);
  painter.restore();
}

}  // namespace

bool drawPages(const MyDynaPDFMBS& report, QPrinter& printer) {
  const QSizeF first = report.DrawnSize(1);
  const QPageLayout::Orientation setUp = printer.pageLayout().orientation();
  QPainter painter;
  for (qint64 number = 1; number <= report.GetPageCount(); ++number) {
    const QSizeF size = report.DrawnSize(number);
    if (size.isEmpty()) continue;
    // A landscape page goes on a sheet turned the other way than the first page's, so that it
    // prints as large, and is shown upright where the print is viewed.
    printer.setPageOrientation(wide(size) == wide(first) ? setUp : turned(setUp));
    if (painter.isActive()) printer.newPage();
    else if (!painter.begin(&printer)) return false;
    drawPage(report, number, printer, painter);
  }
  return painter.isActive();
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
  if (showPrintDialog && !askPrinterDialog<ReportPrintDialog>(printer, parent)) return false;
  return drawPages(report, printer);
}

}  // namespace ReportPrinting
