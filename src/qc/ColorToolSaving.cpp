// Saving the measured job, printing and the PDF report, hot-folder output and the panel's
// standard saving messages.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>
#include <algorithm>
#include <functional>
#include <poppler-qt6.h>

#include "colour/T7NCMGrading.h"
#include "controls/App.h"
#include "controls/ColorBar.h"
#include "controls/PagePanel.h"
#include "dialogs/T7NExtensionsDialogs.h"
#include "dialogs/T7NMessageBox.h"
#include "dialogs/T7NNameBox.h"
#include "io/Exporter.h"
#include "io/G7Report.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Folders.h"
#include "platform/GA4.h"
#include "platform/ModalQuestions.h"
#include "qc/ColorMeasurementDashboard.h"
#include "qc/ColorTool.h"
#include "storage/T7NApp.h"
#include "texts/Translations.h"

namespace {

const QString kHotFolderName = QStringLiteral("Vexo Orvel Output");

// The job name as one file-name component, so that a hot-folder file always lands in the folder
// itself: separators and control characters become "_", and "." or ".." is left out.
QString fileNameComponent(const QString& name) {
  QString component = name;
  for (QChar& c : component) {
    if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control) c = u'_';
  }
  return component == QLatin1String(".") || component == QLatin1String("..") ? QString() : component;
}

// Writes the text under a temporary name in the folder, then renames it to the first free name
// of `candidate` (0, 2, 3, ...), never over an existing file. Failures leave no file behind.
void writeNewFile(const QString& folder, const QString& text, const std::function<QString(int)>& candidate) {
  QTemporaryFile part(QDir(folder).filePath(QStringLiteral(".hot-XXXXXX.part")));
  if (!part.open()) return;
  const QByteArray bytes = text.toUtf8();
  if (part.write(bytes) != bytes.size() || !part.flush()) return;
  const QString partName = part.fileName();
  for (int counter = 0;; counter = counter == 0 ? 2 : counter + 1) {
    const QString target = QDir(folder).filePath(candidate(counter));
    if (QFile::rename(partName, target)) {
      part.setAutoRemove(false);
      return;
    }
    if (!QFileInfo::exists(target)) return;  // refused for another reason: no retry
  }
}

// Pages are rendered at the printer's resolution, but never finer than this: a letter page at
// 1,200 dots per inch would be a picture of more than 500 megabytes, and no print shows more.
constexpr double kFinestRendering = 600;

}  // namespace

bool ColorTool::drawPages(const MyDynaPDFMBS& report, QPrinter& printer) {
  const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(report.PDF());
  if (!document || document->numPages() == 0) return false;
  document->setRenderHint(Poppler::Document::Antialiasing);
  document->setRenderHint(Poppler::Document::TextAntialiasing);
  QPainter painter;
  if (!painter.begin(&printer)) return false;

  const double printableWidth = printer.width();
  const double printableHeight = printer.height();
  const double rendering = std::min(1.0, kFinestRendering / std::max(1, printer.resolution()));
  QSize printed;
  bool drawn = false;
  for (int i = 0; i < document->numPages(); ++i) {
    const std::unique_ptr<Poppler::Page> page = document->page(i);
    if (!page) continue;
    const QSizeF box = page->pageSizeF();  // points, the crop box or else the media box, turned
    if (i == 0) {
      const double scale = std::min(printableWidth / box.width(), printableHeight / box.height());
      printed = QSize(int(box.width() * scale), int(box.height() * scale));
    }
    if (printed.isEmpty() || box.isEmpty()) continue;
    const QImage picture = page->renderToImage(72.0 * rendering * printed.width() / box.width(),
                                               72.0 * rendering * printed.height() / box.height());
    if (picture.isNull()) continue;
    const QPointF topLeft(printableWidth / 2 - printed.width() / 2.0, printableHeight / 2 - printed.height() / 2.0);
    painter.drawImage(QRectF(topLeft, QSizeF(printed)), picture, picture.rect());
    drawn = true;
    if (i < document->numPages() - 1) printer.newPage();
  }
  return drawn;
}

namespace {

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

}  // namespace

// --- Saving ---------------------------------------------------------------------------------------

bool ColorTool::canSave() { return canOfferSave(); }

bool ColorTool::canOfferSave() {
  const PatchSetPtr bar = mTheColorBar->patches;
  return bar && bar->complete();
}

ColorTool::PatchSetPtr ColorTool::storeJob(const PatchSetPtr& bar) {
  if (!bar || bar->count() == 0) {
    NoDataMessage();
    return nullptr;
  }
  if (!bar->complete()) {
    incompleteMessage();
    return nullptr;
  }
  bar->setMetadata(mColorMeasurementDashboard1->getMetadata());
  bar->Notes = mColorMeasurementDashboard1->getComment();
  bar->Name = mColorMeasurementDashboard1->getJobName();
  const PatchSetPtr job = T7NApp::saveMeasuredJob(bar);
  if (!job) ProblemSavingMessage();
  return job;
}

void ColorTool::rememberStoredJob(const PatchSetPtr& job, const PatchSetPtr& bar) {
  recent.append(job);
  bar->UpdateVersion = -1;
  mStoredBar = bar;
  mStoredVersion = bar->UpdateVersion;
}

bool ColorTool::hasUnsavedMeasurements() const {
  const PatchSetPtr& bar = mTheColorBar->patches;
  if (!bar || (bar == mStoredBar.lock() && bar->UpdateVersion == mStoredVersion)) return false;
  const auto patches = bar->getAllPatches();
  return std::any_of(patches.begin(), patches.end(), [](const Patch& patch) { return patch && patch->SampleValue(); });
}

// Discarding is the step that loses data, so it is the one to confirm: a box closed without a
// choice saves.
void ColorTool::saveOrDiscardBeforeQuit() {
  if (!hasUnsavedMeasurements()) return;
  const bool discard = T7NExtensions::Confirm(Translations::kUnsavedMeasurements(), false, Translations::kDiscard(),
                                              Translations::kSave());
  if (!discard) PrimarySaveButton_Pressed();
}

bool ColorTool::doSave() {
  PatchSetPtr job;
  try {
    const PatchSetPtr bar = mTheColorBar->GetPatchSet();
    job = storeJob(bar);
    if (!job) return false;
    // Kept first: the steps after it may fail, and the job is in the history by now.
    rememberStoredJob(job, bar);
    const QString result = T7NCM::DEResultToString(job->getOveralStatus()).trimmed().toLower();
    SaveToHot(job);
    GA4::AddEvent(QStringLiteral("job_saved"), {{QStringLiteral("qc_result"), result}});
    checkCanGraph();
    if (mPagePanel2->currentIndex() == 1) tryShowGraph();
    return true;
  } catch (const std::exception& error) {
    AppCore::Event_UnhandledException(error);
    return job != nullptr;
  }
}

void ColorTool::doSaveColorBar() {
  const PatchSetPtr bar = mTheColorBar->GetPatchSet();
  if (bar->count() == 0) {
    T7NApp::T7NMessageBox(Translations::kCannotSave(), Translations::kColorBarDataNotDefined());
    return;
  }
  bar->setMetadata(mColorMeasurementDashboard1->getMetadata());
  QStringList namesInUse;
  for (const PatchSetPtr& stored : T7NApp::ColorBarList()) namesInUse.append(stored->Name);
  const QString name =
      T7NNameBox::GetName(Translations::kSaveColorBarPrompt(), Translations::kColorBarUniqueName(), {}, namesInUse);
  if (T7NNameBox::Cancelled()) return;
  bar->Name = name;
  if (!T7NApp::addColorBar(bar)) {
    ProblemSavingColorBarMessage();
    return;
  }
  mPagePanel1->setCurrentIndex(0);
  GA4::AddEvent(QStringLiteral("save"), {{QStringLiteral("name"), QStringLiteral("color bar template")}});
}

// --- Printing and the PDF report ------------------------------------------------------------------

std::shared_ptr<MyDynaPDFMBS> ColorTool::doSaveGetPDF() {
  const PatchSetPtr bar = mTheColorBar->GetPatchSet();
  const PatchSetPtr job = storeJob(bar);
  if (!job) return nullptr;
  rememberStoredJob(job, bar);
  checkCanGraph();
  // The bar's own set, which storing has just stamped with the save time.
  const auto report = G7Report(bar).GetReportPDF();
  if (!report) NoDataMessage();
  return report;
}

bool ColorTool::doPrint(bool showPrintDialog) {
  if (!isShowing) return false;
  if (!canSave()) return true;
  const auto report = doSaveGetPDF();
  if (!report) return true;
  ClearPatchesForNewJob();
  SavedMessage();
  printReport(*report, showPrintDialog);
  return true;
}

bool ColorTool::printSavedJob(bool showPrintDialog) {
  try {
    const auto report = G7Report(mTheColorBar->GetPatchSet()).GetReportPDF();
    return report && printReport(*report, showPrintDialog);
  } catch (const std::exception& error) {
    AppCore::Event_UnhandledException(error);
    return false;
  }
}

bool ColorTool::printReport(const MyDynaPDFMBS& report, bool showPrintDialog) {
  // No limit on the resolution: the printer's own.
  QPrinter printer(QPrinter::PrinterResolution);
  if (!PrintToFile.isEmpty()) printer.setOutputFileName(PrintToFile);
  AppCore* app = AppCore::current();
  std::optional<QPageLayout> setup = app ? app->SavedPrinterSetup() : std::nullopt;
  if (!setup) {
    if (!askPrinterDialog<QPageSetupDialog>(printer, this)) return false;
    setup = printer.pageLayout();
    if (app) app->SavedPrinterSetup() = setup;
  }
  printer.setPageLayout(*setup);
  if (showPrintDialog && !askPrinterDialog<QPrintDialog>(printer, this)) return false;
  return drawPages(report, printer);
}

// --- Hot folder -----------------------------------------------------------------------------------

void ColorTool::SaveToHot(const PatchSetPtr& job) {
  if (!job || job->count() == 0) return;
  try {
    const QFileInfo folder(QDir(Folders::desktop()).filePath(kHotFolderName));
    if (!folder.isDir()) return;
    const QString text = Exporter::patchesToText(job->getAllPatches(), Exporter::ExportTypes::CSV);
    if (text.trimmed().isEmpty()) return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy_M_d-H_m_s"));
    const QString base = fileNameComponent(job->Name) + stamp;
    writeNewFile(folder.absoluteFilePath(), text, [&](int counter) {
      return counter == 0 ? base + QStringLiteral(".csv")
                          : QString::number(counter) + base.trimmed() + QStringLiteral(".csv");
    });
  } catch (const std::exception&) {
    // The hot folder never disturbs saving.
  }
}

// --- Messages -------------------------------------------------------------------------------------

void ColorTool::NoDataMessage() {
  T7NApp::T7NMessageBox(Translations::kNoData(), Translations::kNoColorBarDataToSave());
}

void ColorTool::incompleteMessage() {
  T7NApp::T7NMessageBox(Translations::kIncomoplete(), Translations::kMeasureAllPatches());
}

void ColorTool::ProblemSavingMessage() {
  T7NApp::T7NMessageBox(Translations::kCouldNotSave(), Translations::kProblemSavingMeasurements());
}

void ColorTool::ProblemSavingColorBarMessage() {
  T7NMessageBox::ShowPlain(Translations::kProblemSavingColorBar());
}

void ColorTool::SavedMessage() {
  T7NApp::T7NMessageBox(Translations::kSaved(), Translations::kMeasurementsSavedToDatabase() +
                                                    QStringLiteral("\n\n") + Translations::kContinueMeasuring());
}
