// The main window on screens of several sizes: it opens within the screen, and on one smaller
// than the window's opening size its content scrolls, so that nothing an operator needs is out
// of reach.
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "MainGUIFixture.h"
#include "controls/Canvas.h"
#include "controls/CanvasButton.h"
#include "controls/MeasurementButton.h"
#include "controls/SimpleButton.h"
#include "support/InstrumentTestSupport.h"
#include "qc/ColorTool.h"

namespace {

// Set by the run on a screen of a given size, which the screen must then have.
constexpr const char* kExpectedScreen = "ORVEL_TEST_EXPECTED_SCREEN";

QRect globalRect(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

}  // namespace

using MainWindowScreenTest = MainGUITest;

// Holds on whatever screen the test runs; MainWindowScreenSizes runs it on chosen ones.
TEST_F(MainWindowScreenTest, OpensWithinTheScreenWithEveryControlWithinReach) {
  Shell::MainGUI& gui = make();
  const QRect available = gui.screen()->availableGeometry();
  if (const QByteArray expected = qgetenv(kExpectedScreen); !expected.isEmpty()) {
    ASSERT_EQ(QString("%1x%2").arg(available.width()).arg(available.height()), QString::fromLatin1(expected));
  }
  // The frame is known once the window is up; the window keeps to the screen with it.
  EXPECT_TRUE(eventually([&] { return available.contains(gui.frameGeometry()); }))
      << "frame " << gui.frameGeometry().x() << ", " << gui.frameGeometry().y() << " in " << available.width();
  EXPECT_TRUE(available.contains(globalRect(gui.menuBar())));

  auto* scroller = qobject_cast<QScrollArea*>(gui.centralWidget());
  ASSERT_TRUE(scroller);
  auto* qc = static_cast<ColorTool*>(gui.tools[Shell::MainGUI::QCPage]);
  const struct {
    const char* name;
    QWidget* control;
  } controls[] = {{"navigation to the QC panel", gui.NavigationButton(0)},
                  {"navigation to the settings", gui.NavigationButton(5)},
                  {"instrument status", gui.DeviceStatus},
                  {"Measure", qc->MeasurementButton1()},
                  {"Save", qc->PrimarySaveButton()}};
  for (const auto& each : controls) {
    scroller->ensureWidgetVisible(each.control, 0, 0);
    QApplication::processEvents();
    const QRect seen = globalRect(each.control);
    EXPECT_TRUE(globalRect(scroller->viewport()).contains(seen) && available.contains(seen)) << each.name;
  }

  const QMargins frame(gui.geometry().left() - gui.frameGeometry().left(), gui.geometry().top() - gui.frameGeometry().top(),
                       gui.frameGeometry().right() - gui.geometry().right(),
                       gui.frameGeometry().bottom() - gui.geometry().bottom());
  const QSize opening(1440, 850 + gui.menuBar()->height());
  const QSize room = available.size().shrunkBy(frame);
  if (room.width() >= opening.width() && room.height() >= opening.height()) {
    // Room enough: the window as laid out, centred, nothing to scroll.
    EXPECT_EQ(gui.size(), opening);
    EXPECT_EQ(gui.minimumSize(), opening);
    EXPECT_EQ(gui.content()->size(), QSize(1440, 850));
    EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible() || scroller->verticalScrollBar()->isVisible());
    EXPECT_LE((gui.frameGeometry().center() - available.center()).manhattanLength(), 2);
  } else {
    // The window takes what the screen offers, and may not be made smaller than that.
    EXPECT_EQ(gui.frameGeometry().size(), available.size().boundedTo(opening.grownBy(frame)));
    EXPECT_EQ(gui.minimumSize(), gui.size());
    EXPECT_EQ(gui.content()->size(), QSize(1440, 850));
  }
}

// A laptop's 1366 x 768 and a 1920 x 1080 display, each an offscreen screen of that size given
// to a run of the test above.
TEST(MainWindowScreenSizes, TheWindowFitsALaptopScreenAndALargeOneAlike) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const QSize screen : {QSize(1366, 768), QSize(1920, 1080)}) {
    const QString size = QString("%1x%2").arg(screen.width()).arg(screen.height());
    SCOPED_TRACE(size.toStdString());
    QFile config(folder.filePath(size + ".json"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QString(R"({"windowFrameMargins": true, "screens": [{"name": "display", "x": 0, "y": 0,
                             "width": %1, "height": %2, "logicalDpi": 96, "logicalBpi": 96, "dpr": 1}]})")
                     .arg(screen.width())
                     .arg(screen.height())
                     .toUtf8());
    config.close();
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
    environment.insert(kExpectedScreen, size);
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=MainWindowScreenTest.OpensWithinTheScreenWithEveryControlWithinReach"});
    ASSERT_TRUE(run.waitForFinished(240000));
    const QString output = QString::fromUtf8(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
  }
}
