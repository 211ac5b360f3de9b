// The G7 panel's buttons: the page switch, and the report export with a host that writes down
// everything it is asked and told, in order, and with the file dialog, the message box and the
// opener of written reports answered or recorded.
#include <cerrno>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <optional>
#include <poppler-qt6.h>
#include <stdexcept>

#include "G7ResultsFixture.h"
#include "controls/FileTypes.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "graphs/DotGainCanvas.h"
#include "io/G7Report.h"
#include "platform/WriteFailure.h"
#include "platform/Errors.h"
#include "platform/ModalQuestions.h"
#include "support/FileSizeLimit.h"

namespace {

// A file that can't be opened gives empty bytes, just as an empty file does, so a comparison with
// expected content fails for a missing file instead of crashing.
QByteArray contentOf(const QString& file) {
  QFile stored(file);
  return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
}

// Every callback the fixture installs appends to one list, so a test compares the order of calls
// as well as their content. A press of the report button runs through the host's answer, the
// dialog and the signals, each leaving its own entry.
class G7ResultsActionsTest : public G7ResultsTest {
protected:
  void SetUp() override {
    G7ResultsTest::SetUp();
    ASSERT_TRUE(mFolder.isValid());
    FileTypes::_Initialize();
    // The sheet has a measurement for every patch, which is what enables the report button. Its
    // notes are the text by which the export test later recognises this job inside the PDF.
    job = measuredSheet();
    job->Notes = QStringLiteral("Press check");
    panel->setPatchSet(job, false);
    panel->getPatchSet = host();
    // The signal's flag is true for a failure. A cancelled dialog also ends with false and is
    // therefore logged as "complete".
    QObject::connect(panel.get(), &G7Results::ReportComplete,
                     [this](bool failed) { happened << (failed ? "failed" : "complete"); });
    G7Results::setReportOpener([this](const QString& file) { happened << "opened " + file; });
    // The save dialog is answered with the path in saveAs, read at the time of the question, so a
    // test may set it after SetUp. Any other question is logged with its kind, title and text and
    // answered with 0.
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      if (question.kind == "save-file") {
        happened << "save dialog proposing " + question.text;
        filters = question.choices;
        return QVariant(saveAs);
      }
      happened << question.kind + " " + question.title + ": " + question.text;
      return QVariant(0);
    });
  }
  void TearDown() override {
    // The opener is set on the class, not on the panel, and its closure points at this fixture. It
    // is replaced by an empty one before the fixture goes, or a later export would call into a
    // destroyed object.
    G7Results::setReportOpener({});
    G7ResultsTest::TearDown();
  }

  QString path(const QString& name) const { return mFolder.filePath(name); }
  // The closure reads hostAnswer when it is called, not when it is made, so a test can change the
  // answer without installing the handler again.
  std::function<std::shared_ptr<PatchSet>()> host() {
    return [this] {
      happened << "asked";
      return hostAnswer;
    };
  }

  std::shared_ptr<PatchSet> job;
  std::shared_ptr<PatchSet> hostAnswer;  // none: the host says no
  QString saveAs;                        // empty: the dialog is cancelled
  QStringList happened;
  // Filled by the latest save dialog and not emptied together with the log, so it can still be
  // read after later cases have cleared that.
  QStringList filters;

private:
  QTemporaryDir mFolder;
};

// The dialog's proposed file name, as logged by the answerer for the measured sheet. The tests
// that reach the dialog expect this entry right after "asked".
const QString kProposed = QStringLiteral("save dialog proposing Vexo Orvel 2 Result.pdf");
// Only the start of the message: the expected entry goes on with a blank line and then the reason,
// which differs with each failure.
const QString kNotSaved = QStringLiteral("message Could not save: There was a problem saving this file");

}  // namespace

TEST_F(G7ResultsActionsTest, TheSwitchTogglesThePagesAndSaysWhichIsOnShow) {
  EXPECT_EQ(panel->PagePanel1()->currentIndex(), 0);
  panel->SimpleButton1()->Press();
  EXPECT_EQ(panel->PagePanel1()->currentIndex(), 1);
  EXPECT_EQ(panel->SimpleButton1()->caption(), "Showing individual patch results. Click to switch to see summary.");
  // A new job leaves the page as it is.
  panel->setPatchSet(measuredSheet(), false);
  EXPECT_EQ(panel->PagePanel1()->currentIndex(), 1);
  panel->SimpleButton1()->Press();
  EXPECT_EQ(panel->PagePanel1()->currentIndex(), 0);
  EXPECT_EQ(panel->SimpleButton1()->caption(), "Showing summary. Click to switch to see individual patch results.");
}

TEST_F(G7ResultsActionsTest, TheReportButtonWorksOnlyForAJobWhosePatchesAreAllMeasured) {
  // The host would agree to every request, so an empty log at the end can only mean that the press
  // never reached it.
  hostAnswer = job;
  auto unmeasured = std::make_shared<PatchSet>();
  unmeasured->addPatch(processPatch(0), false);
  // An empty set and a set with one unmeasured patch both leave the button off; only the last job,
  // with every patch measured, turns it on.
  const QList<std::pair<std::shared_ptr<PatchSet>, bool>> jobs = {
      {std::make_shared<PatchSet>(), false}, {unmeasured, false}, {job, true}};
  for (const auto& [shown, enabled] : jobs) {
    panel->setPatchSet(shown, true);
    EXPECT_EQ(panel->ReportButton()->isEnabled(), enabled);
  }
  // The loop ended on the enabled job, so the unmeasured one has to be shown again before the
  // press on a disabled button is tried.
  panel->setPatchSet(unmeasured, true);
  panel->ReportButton()->Press();
  EXPECT_TRUE(happened.isEmpty());
}

// The three cases stop the export one step later each: before the host is asked, at its refusal,
// and at the dialog, which is cancelled because saveAs is still empty. The signal comes only in
// the last.
TEST_F(G7ResultsActionsTest, ADeclinedOrCancelledExportWritesNothingAndOnlyACancelEndsTheRun) {
  struct Case {
    const char* what;
    bool handler;
    bool hostSaysGo;
    QStringList happened;
  } cases[] = {
      {"no handler", false, false, {}},
      {"declined", true, false, {"asked"}},
      {"cancelled", true, true, {"asked", kProposed, "complete"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    happened.clear();
    hostAnswer = c.hostSaysGo ? job : nullptr;
    // Without a handler the panel's function is empty, and the press has to end quietly instead of
    // calling it.
    panel->getPatchSet = c.handler ? host() : nullptr;
    panel->ReportButton()->Press();
    EXPECT_EQ(happened, c.happened);
  }
  // Only the cancelled case opens the dialog, so these are the choices it offered.
  EXPECT_TRUE(filters.join(' ').contains("*.pdf"));
  EXPECT_TRUE(QDir(path({})).entryList(QDir::Files).isEmpty());
}

// The host returns a different job from the one on the panel. The notes tell them apart in the
// PDF: "Press check" must be there and "Another job" must not, so the returned set serves as a yes
// and not as the source of the report.
TEST_F(G7ResultsActionsTest, AWrittenReportIsOfTheJobOnShowAndOpensAfterTheHostHeardOfIt) {
  auto other = measuredSheet();
  other->Notes = QStringLiteral("Another job");
  hostAnswer = other;  // the go-ahead only
  saveAs = path("Result.pdf");
  panel->ReportButton()->Press();
  EXPECT_EQ(happened, (QStringList{"asked", kProposed, "complete", "opened " + saveAs}));

  // The PDF is parsed from the bytes on disk, so the test covers the finished file. The assertions
  // on the document and the page count stand before each page access, which would otherwise use a
  // null pointer.
  const auto document = Poppler::Document::loadFromData(contentOf(saveAs));
  ASSERT_TRUE(document);
  ASSERT_GT(document->numPages(), 0);
  const QString summary = document->page(0)->text(QRectF());
  EXPECT_TRUE(summary.contains("Press check")) << summary.toStdString();
  EXPECT_FALSE(summary.contains("Another job"));
  ASSERT_GT(document->numPages(), 1);
  EXPECT_EQ(document->page(1)->orientation(), Poppler::Page::Landscape) << "shown upright";
  // "Orange" is the title of the sheet's spot patch, so finding it shows that the second page
  // lists the patches.
  EXPECT_TRUE(document->page(1)->text(QRectF()).contains("Orange"));
}

TEST_F(G7ResultsActionsTest, AReportThatCannotBeWrittenIsToldAfterTheHostHeardAndLeavesTheOldFile) {
  // A plain file takes the place of a folder. Opening "blocker/Result.pdf" then fails with
  // ENOTDIR, whatever rights the user running the test has.
  QFile blocker(path("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The bytes need not form a complete PDF; they are only compared, to show that a failed export
  // neither truncates nor replaces the file already at the target.
  const QByteArray old = "%PDF-1.4 the report of an earlier job";
  QFile earlier(path("Result.pdf"));
  ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
  earlier.write(old);
  earlier.close();
  hostAnswer = job;

  struct Case {
    const char* what;
    QString file;
    rlim_t limit;  // bytes a file may grow to; 0: no limit
    int reason;
  } cases[] = {
      {"a folder that cannot take the file", path("blocker/Result.pdf"), 0, ENOTDIR},
      {"a full disk", path("Result.pdf"), 2000, EFBIG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    happened.clear();
    saveAs = c.file;
    {
      // The limit object lives only as long as the press and is destroyed before the checks below.
      // With a limit of 2000 bytes the write breaks off partway and the reason expected is EFBIG;
      // with 0 no object is made.
      std::optional<FileSizeLimit> full;
      if (c.limit > 0) full.emplace(c.limit);
      panel->ReportButton()->Press();
    }
    // The signal precedes the message box, and no "opened" entry follows, since there is no new
    // report to show.
    EXPECT_EQ(happened, (QStringList{"asked", kProposed, "failed",
                                     kNotSaved + "\n\n" + WriteFailure::describe(c.reason)}));
    EXPECT_EQ(contentOf(path("Result.pdf")), old);
  }
  // The panel is as it was: the user may try again.
  EXPECT_TRUE(panel->ReportButton()->isEnabled());
  EXPECT_EQ(panel->thePatchSet(), job);
}

// A report that fails while it is built, not while it is written, is told as "Could not save" with
// its reason, and the host hears of the end first.
TEST_F(G7ResultsActionsTest, AReportThatCannotBeBuiltIsToldWithItsReason) {
  // The painter itself is made without trouble; the exception comes only when the picture is
  // drawn. The painters are set on the class, so they are put back right after the press, before
  // any check.
  G7Report::setPicturePainters(
      [](const std::shared_ptr<PatchSet>&) -> G7Report::PictureDrawing {
        return [](QPainter&, double) { throw NilObjectException(QStringLiteral("The plot has no profile.")); };
      },
      {}, nullptr);
  hostAnswer = job;
  saveAs = path("Result.pdf");
  panel->ReportButton()->Press();
  G7Report::setPicturePainters({}, {}, nullptr);
  EXPECT_EQ(happened, (QStringList{"asked", kProposed, "failed", kNotSaved + "\n\nThe plot has no profile."}));
  // The target did not exist before, so a failure during building must not leave an empty or
  // partial file there.
  EXPECT_FALSE(QFileInfo::exists(saveAs));
  EXPECT_TRUE(panel->ReportButton()->isEnabled());
}

TEST_F(G7ResultsActionsTest, AnErrorOfTheExportGoesToTheUnhandledErrorHandlerAndEndsTheRun) {
  // Static because a Qt message handler is a plain function pointer: its lambda can't capture, but
  // it can use a static. It is cleared first, as it would keep its lines if the test ran again in
  // the same process.
  static QStringList logged;
  logged.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& message) { logged << message; });
  panel->getPatchSet = [this]() -> std::shared_ptr<PatchSet> {
    happened << "asked";
    throw std::runtime_error("the host failed");
  };
  panel->ReportButton()->Press();
  // The earlier handler is restored before the checks, so that later messages are no longer
  // swallowed by the list.
  qInstallMessageHandler(previous);
  // The exception leaves the host's callback before the dialog: no question, no signal and no
  // message box follow, only the logged error.
  EXPECT_EQ(happened, QStringList{"asked"});
  EXPECT_TRUE(logged.join('\n').contains("the host failed"));
}

TEST_F(G7ResultsActionsTest, TheThreeDButtonIsOfferedAndAPressOnTheChartChangesNothing) {
  panel->resize(1008, 720);
  // The panel has to be on screen, since isVisible is false for children of a window that was
  // never shown.
  showAndWait(*panel);
  EXPECT_TRUE(panel->visualizeButton()->isVisible());
  EXPECT_TRUE(panel->visualizeButton()->isEnabled());
  ASSERT_TRUE(panel->allDotGain()->isVisible());
  const QImage before = panel->grab().toImage();
  // The chart is 150 by 150, so (75, 75) is its centre. Comparing the grabbed pictures pixel for
  // pixel catches any change the click might cause, such as a highlight or a marker.
  QTest::mouseClick(panel->allDotGain(), Qt::LeftButton, {}, QPoint(75, 75));
  EXPECT_EQ(panel->grab().toImage(), before);
  EXPECT_EQ(panel->PagePanel1()->currentIndex(), 0);
  EXPECT_TRUE(happened.isEmpty());
}
