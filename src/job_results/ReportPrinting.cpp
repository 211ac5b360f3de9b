#include "job_results/ReportPrinting.h"

#include <QDialogButtonBox>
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
#include "preferences/Preferences.h"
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
// without the system's reason, and it does so when OK is pressed, before accept() runs. This one
// takes that press first and tells why as the rest of the program does, leaving the dialog open
// for another name; a file it finds writable goes on to Qt's checks (the question before an
// existing file is replaced). It keeps Qt's class name, under which the dialog is asked.
class ReportPrintDialog final : public QPrintDialog {
 public:
  ReportPrintDialog(QPrinter* printer, QWidget* parent) : QPrintDialog(printer, parent) {
    for (QDialogButtonBox* buttons : findChildren<QDialogButtonBox*>()) {
      if (buttons->window() != this) continue;  // one of a properties dialog within
      // Without Qt's check to take over (another Qt), accept() below still tells first.
      if (QObject::disconnect(buttons, SIGNAL(accepted()), this, SLOT(_q_checkFields())))
        connect(buttons, &QDialogButtonBox::accepted, this, &ReportPrintDialog::checkFileFirst);
    }
  }

  void accept() override {
    if (tellIfUnwritable()) return;
    QPrintDialog::accept();
  }

 private:
  void checkFileFirst() {
    if (tellIfUnwritable()) return;
    QMetaObject::invokeMethod(this, "_q_checkFields");
  }

  // The file field is enabled only while printing to a file is chosen.
  bool tellIfUnwritable() {
    const auto* file = findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!file || !file->isEnabled() || file->text().isEmpty()) return false;
    const int error = WriteFailure::probe(file->text());
    if (error) tellUnwritable(error);
    return error != 0;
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

// Lays the sheet as drawPages does for a page of this size.
void turnFor(const QSizeF& size, const QSizeF& first, QPageLayout::Orientation setUp, QPrinter& printer) {
  printer.setPageOrientation(wide(size) == wide(first) ? setUp : turned(setUp));
}

// Printer dots per point at which a page of this size fits the sheet.
double fittingScale(const QSizeF& size, const QPrinter& printer) {
  return std::min(printer.width() / size.width(), printer.height() / size.height());
}

// Draws the page fitted to the sheet by its own size and centred on it.
void drawPage(const MyDynaPDFMBS& report, qint64 number, QPrinter& printer, QPainter& painter) {
  const QSizeF size = report.DrawnSize(number);
  const double sheetWidth = printer.width();
  const double sheetHeight = printer.height();
  const double scale = fittingScale(size, printer);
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
    turnFor(size, first, setUp, printer);
    if (painter.isActive()) printer.newPage();
    else if (!painter.begin(&printer)) return false;
    drawPage(report, number, printer, painter);
  }
  return painter.isActive();
}

double printedScale(const MyDynaPDFMBS& report, QPrinter& printer) {
  const QSizeF first = report.DrawnSize(1);
  const QPageLayout::Orientation setUp = printer.pageLayout().orientation();
  double smallest = 1;
  for (qint64 number = 1; number <= report.GetPageCount(); ++number) {
    const QSizeF size = report.DrawnSize(number);
    if (size.isEmpty()) continue;
    turnFor(size, first, setUp, printer);
    smallest = std::min(smallest, fittingScale(size, printer) * 72.0 / std::max(1, printer.resolution()));
  }
  printer.setPageOrientation(setUp);
  return smallest;
}

Rebuild rebuildingReportOf(const std::shared_ptr<PatchSet>& job) {
  if (!job) return {};
  return [job](double scale) {
    G7Report report(job);
    report.PrintScale = scale;
    return report.GetReportPDF();
  };
}

std::shared_ptr<MyDynaPDFMBS> forSheets(const std::shared_ptr<MyDynaPDFMBS>& report, QPrinter& printer,
                                        const Rebuild& rebuild) {
  if (!report || !rebuild) return report;
  // A page is laid out for the floor sizes at its own size; printed smaller, it is laid out again.
  const double scale = printedScale(*report, printer);
  if (scale >= 1) return report;
  const std::shared_ptr<MyDynaPDFMBS> again = rebuild(scale);
  return again ? again : report;
}

bool printReport(const std::shared_ptr<MyDynaPDFMBS>& given, bool showPrintDialog, QWidget* parent,
                 const Rebuild& rebuild) {
  if (!given) return false;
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
  return drawPages(*forSheets(given, printer, rebuild), printer);
}

}  // namespace ReportPrinting
