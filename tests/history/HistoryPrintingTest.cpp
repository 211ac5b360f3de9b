// Printing the shown job's report to a PDF file, and resuming the shown job (with the compatible
// jobs of the list) in the QC panel through the main window's hook.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <poppler-qt6.h>

#include "HistoryControlFixture.h"
#include "controls/AppCore.h"
#include "controls/MainGUIHook.h"
#include "controls/SimpleButton.h"
#include "io/G7Report.h"
#include "job_results/ReportPrinting.h"
#include "support/AskedQuestions.h"

namespace {

using PatchSetPtr = HistoryControl::PatchSetPtr;
using Jobs = QList<PatchSetPtr>;

// Printer dialogs and the resume question are answered from `answers` by kind; jobs resumed are
// recorded as the main window would receive them.
class HistoryPrintingTest : public HistoryTest {
protected:
  void SetUp() override {
    HistoryTest::SetUp();
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      questions.append(question);
      return answers.value(question.kind, answer);
    });
    ReportPrinting::PrintToFile = path("printed.pdf");
    MainGUI::setCurrent(history.get());
    MainGUI::setActions({.ContinueMeasurement = [this](const Jobs& jobs) { resumed.append(jobs); }});
  }
  void TearDown() override {
    ReportPrinting::PrintToFile.clear();
    HistoryTest::TearDown();
  }

  // Paper and the process solids, measured unless `measured` is false; `black` swaps yellow for
  // black, which makes the job incompatible with one that has yellow.
  static PatchSetPtr job(const QString& name, bool black = false, bool measured = true) {
    auto set = std::make_shared<PatchSet>();
    set->Name = name;
    const QList<Patch> patches{substratePatch(), processPatch(0), processPatch(1), processPatch(black ? 3 : 2)};
    for (const Patch& patch : patches) set->addPatch(patch, false);
    if (measured) {
      for (int i = 0; i < patches.size(); ++i)
        set->setMeasurement(patches[i], i == 0 ? paper() : ink(i == 3 && black ? 3 : i - 1, 1.0));
    }
    return set;
  }

  int printedPages() const {
    const auto document = Poppler::Document::load(path("printed.pdf"));
    return document ? document->numPages() : 0;
  }
  QStringList kindsAsked() const {
    QStringList kinds;
    for (const auto& asked : questions) kinds << asked.kind;
    return kinds;
  }
  QStringList eventsSent() const {
    QStringList sent;
    for (const auto& [name, parameters] : events) sent << name + ":" + parameters.value(0).second.toString();
    return sent;
  }

  AppCore app;  // holds no page setup until a print makes one
  QHash<QString, QVariant> answers;
  QList<Jobs> resumed;
};

// --- Printing --------------------------------------------------------------------------------------

TEST_F(HistoryPrintingTest, TheShownJobsReportIsPrintedAfterThePageSetupAndThePrintDialog) {
  const PatchSetPtr shown = job("Second");
  history->LoadJobsToHistory({job("First"), shown}, {});
  history->currentRecordIdx = 1;
  answers["QPageSetupDialog"] = true;
  answers["QPrintDialog"] = true;

  EXPECT_TRUE(history->_FilePrint_Action());

  EXPECT_EQ(kindsAsked(), (QStringList{"QPageSetupDialog", "QPrintDialog"}));
  EXPECT_TRUE(app.SavedPrinterSetup().has_value());
  EXPECT_EQ(printedPages(), int(G7Report(shown).GetReportPDF()->GetPageCount()));
}

// A sheet of 40 patches prints as the summary and two data pages: text that can be found on
// every page, the data pages on landscape sheets.
TEST_F(HistoryPrintingTest, APrintedSheetKeepsItsTextAndItsDataPagesAreLandscape) {
  auto shown = std::make_shared<PatchSet>();
  shown->Name = QStringLiteral("Forty");
  for (int i = 1; i <= 40; ++i) {
    const Patch patch = processPatch(i % 4, 10 + i * 2);
    patch->Title = QStringLiteral("Tint %1").arg(i);
    shown->addPatch(patch, false);
    shown->setMeasurement(patch, ink(i % 4, 0.1 + i / 50.0));
  }
  history->LoadJobsToHistory({shown}, {});
  history->currentRecordIdx = 0;
  answers["QPageSetupDialog"] = true;
  answers["QPrintDialog"] = true;
  EXPECT_TRUE(history->_FilePrint_Action());

  const auto document = Poppler::Document::load(path("printed.pdf"));
  ASSERT_TRUE(document);
  ASSERT_EQ(document->numPages(), 3);
  const QString summary = document->page(0)->text(QRectF());
  EXPECT_TRUE(summary.contains("Tolerance") && summary.contains("Primary and overprint")) << summary.toStdString();
  EXPECT_LT(document->page(0)->pageSizeF().width(), document->page(0)->pageSizeF().height());
  QString data;
  for (int page : {1, 2}) {
    const QSizeF size = document->page(page)->pageSizeF();
    EXPECT_GT(size.width(), size.height()) << "page " << page + 1 << " is landscape";
    data += document->page(page)->text(QRectF()) + u' ';
  }
  for (int i = 1; i <= 40; ++i) EXPECT_TRUE(data.contains(QStringLiteral("Tint %1").arg(i))) << i;
}

// A long patch name is printed whole in its cell, clear of the figures beside it.
TEST_F(HistoryPrintingTest, APrintedLongPatchNameStandsWholeApartFromItsFigures) {
  const QString name = QStringLiteral("Orange Warm Process Coated Extra Long Name 2026 1001");  // 52 characters
  auto shown = job("Long");
  shown->getAllPatches().at(1)->Title = name;
  history->LoadJobsToHistory({shown}, {});
  history->currentRecordIdx = 0;
  answers["QPageSetupDialog"] = true;
  answers["QPrintDialog"] = true;
  ASSERT_TRUE(history->_FilePrint_Action());
  const auto document = Poppler::Document::load(path("printed.pdf"));
  ASSERT_TRUE(document && document->numPages() >= 2);
  // The words of the name lie in the name column, left of every figure of their row.
  const auto page = document->page(1);
  const QSizeF size = page->pageSizeF();
  QStringList inName;
  double nameRight = 0, figuresLeft = size.width();
  bool header = true;  // the column's title "Name" comes first
  for (const auto& word : page->textList()) {
    const QRectF box = word->boundingBox();
    if (header && word->text() == "Name") {
      header = false;
    } else if (name.split(u' ').contains(word->text())) {
      inName << word->text();
      nameRight = std::max(nameRight, box.right());
    } else if (QRegularExpression(QStringLiteral("^-?[0-9]+[.,][0-9]+$")).match(word->text()).hasMatch()) {
      figuresLeft = std::min(figuresLeft, box.left());
    }
  }
  EXPECT_EQ(inName.join(u' ').toStdString(), name.toStdString());
  EXPECT_LT(nameRight, figuresLeft);
}

// On a sheet smaller than the report's pages, the report is laid out again so that its smallest
// names print at the size they print at on a sheet of the page's own size.
TEST_F(HistoryPrintingTest, ALongNamePrintsAsLargeOnASmallerSheet) {
  auto shown = job("Long");
  shown->getAllPatches().at(1)->Title = QStringLiteral("Orange Warm Process Coated Extra Long Name 2026 1001");
  history->LoadJobsToHistory({shown}, {});
  history->currentRecordIdx = 0;
  answers["QPrintDialog"] = true;
  const auto printedHeight = [&](const QPageLayout& sheet) {
    app.SavedPrinterSetup() = sheet;
    history->_FilePrint_Action();
    const auto document = Poppler::Document::load(path("printed.pdf"));
    if (!document || document->numPages() < 2) return 0.0;
    for (const auto& word : document->page(1)->textList())
      if (word->text() == "Orange") return word->boundingBox().height();
    return 0.0;
  };
  const double onLetter = printedHeight(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
  const double onA4 = printedHeight(
      QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18), QPageLayout::Point));
  ASSERT_GT(onLetter, 0);
  EXPECT_GE(onA4, onLetter * 0.99);
}

// Without a complete job on show nothing is built or asked; off show the choice is left to the
// panel on show.
TEST_F(HistoryPrintingTest, PrintingWithoutAPrintableJobDoesNothing) {
  struct Case {
    const char* name;
    Jobs jobs;
    qint64 index;
    bool showing;
    bool handled;
  };
  const QList<Case> cases{
      {"not complete", {job("Half", false, false)}, 0, true, true},
      {"index past the list (a shortcut)", {job("Only")}, 3, true, true},
      {"no job chosen", {job("Only")}, -1, true, true},
      {"nothing found", {}, 0, true, true},
      {"panel not on show", {job("Only")}, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history->LoadJobsToHistory(c.jobs, {});
    history->currentRecordIdx = c.index;
    history->isShowing = c.showing;
    EXPECT_EQ(history->doPrint(), c.handled);
  }
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_FALSE(QFile::exists(path("printed.pdf")));
}

// Qt's own dialog would refuse such a file with a box of its own, titled "Print", without a
// reason, as soon as OK is pressed: ours tells it first and leaves the dialog open for another
// name. Through the OK button, as the operator presses it.
TEST_F(HistoryPrintingTest, ThePrintDialogTellsWhyItsFileCannotBeWritten) {
  ASSERT_TRUE(QDir(path("")).mkpath("taken.pdf"));
  history->LoadJobsToHistory({job("Shown")}, {});
  history->currentRecordIdx = 0;
  ReportPrinting::PrintToFile = path("taken.pdf");
  bool refusedAndOpen = false;
  QString qtBox;
  ModalQuestions::setAnswerer([&](const ModalQuestions::Question& question) -> QVariant {
    questions.append(question);
    if (question.kind == "QPageSetupDialog") return true;
    if (question.kind != "QPrintDialog") return {};
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      auto* file = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("filename")) : nullptr;
      QPushButton* ok = nullptr;
      for (auto* buttons : dialog ? dialog->findChildren<QDialogButtonBox*>() : QList<QDialogButtonBox*>())
        if (buttons->window() == dialog && buttons->button(QDialogButtonBox::Ok)) ok = buttons->button(QDialogButtonBox::Ok);
      if (!file || !file->isEnabled() || !ok) {
        ADD_FAILURE() << "no file field or OK button";
        if (dialog) dialog->reject();
        return;
      }
      // Qt's own box, should it come, is noted and closed, so that the test goes on to fail.
      QTimer::singleShot(300, dialog, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          qtBox = box->windowTitle() + " / " + box->text();
          box->reject();
        }
      });
      QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
      refusedAndOpen = dialog->isVisible() && dialog->result() != QDialog::Accepted;
      dialog->reject();
    });
    return question.showModal();
  });
  history->_FilePrint_Action();
  EXPECT_TRUE(refusedAndOpen);
  EXPECT_TRUE(qtBox.isEmpty()) << qtBox.toStdString();
  const QString told = AskedQuestions::messages(questions);
  EXPECT_TRUE(told.startsWith("Could not save / ") && told.contains("A folder of that name is in the way"))
      << told.toStdString();
}

// --- Resuming --------------------------------------------------------------------------------------

// Five results, three of them (the shown one included) on the same bar: the question counts them,
// All hands the three over in result order, Selected only the shown one; either way the event
// counts three. A cancel hands over nothing and counts nothing.
TEST_F(HistoryPrintingTest, ResumeOffersTheCompatibleResultsOrTheSelectionAlone) {
  const Jobs jobs{job("A"), job("B", true), job("C"), job("D", true), job("E")};
  struct Case {
    const char* name;
    int choice;
    QList<int> handedOver;
    QStringList events;
  };
  const QList<Case> cases{
      {"All", 2, {0, 2, 4}, {"resume_job:3"}},
      {"Selected", 1, {2}, {"resume_job:3"}},
      {"Cancel", -1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history->LoadJobsToHistory(jobs, {});
    history->currentRecordIdx = 2;
    questions.clear();
    events.clear();
    resumed.clear();
    answers["T7NMessageBoxThreeWay"] = c.choice;

    history->ResumeMeasurementButton()->Press();

    ASSERT_EQ(kindsAsked(), QStringList{"T7NMessageBoxThreeWay"});
    EXPECT_EQ(questions.first().title, "Resume options");
    EXPECT_TRUE(questions.first().text.endsWith("compatible results or only the selection?\n\n3 of 5 will be loaded."));
    EXPECT_EQ(questions.first().choices.mid(0, 2), (QStringList{"All", "Selected"}));
    Jobs expected;
    for (const int i : c.handedOver) expected << jobs[i];
    EXPECT_EQ(resumed, c.handedOver.isEmpty() ? QList<Jobs>{} : QList<Jobs>{expected});
    EXPECT_EQ(eventsSent(), c.events);
  }
}

TEST_F(HistoryPrintingTest, ResumeAsksWithoutCountsWhenAllFitAndNothingForOneResult) {
  answers["T7NMessageBoxThreeWay"] = 2;
  history->LoadJobsToHistory({job("A"), job("B")}, {});
  history->currentRecordIdx = 1;
  EXPECT_TRUE(history->_FileResumemeasurements_Action());
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions.first().text,
            "Do you want to resume and load the history of all results or only the selection?");

  questions.clear();
  events.clear();
  resumed.clear();
  const PatchSetPtr only = job("Only");
  history->LoadJobsToHistory({only}, {});
  EXPECT_TRUE(history->_FileResumemeasurements_Action());
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_EQ(resumed, QList<Jobs>{Jobs{only}});
  EXPECT_EQ(eventsSent(), (QStringList{"resume_job:1", "resume:History"}));
}

TEST_F(HistoryPrintingTest, ResumeWithoutAShownJobDisablesTheButtonAndStillCountsTheMenuChoice) {
  struct Case {
    const char* name;
    Jobs jobs;
    qint64 index;
  };
  const QList<Case> cases{
      {"no job chosen", {job("A")}, -1},
      {"index past the list", {job("A")}, 1},
      {"nothing found", {}, 0},
      {"a job that cannot be read", {nullptr}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history->LoadJobsToHistory(c.jobs, {});
    history->currentRecordIdx = c.index;
    history->ResumeMeasurementButton()->setEnabled(true);
    events.clear();
    EXPECT_TRUE(history->_FileResumemeasurements_Action());
    EXPECT_FALSE(history->ResumeMeasurementButton()->isEnabled());
    EXPECT_EQ(eventsSent(), QStringList{"resume:History"});
  }
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_TRUE(resumed.isEmpty());
}

}  // namespace
