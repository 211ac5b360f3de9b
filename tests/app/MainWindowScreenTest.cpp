// The main window on screens of several sizes: where the screen is smaller than the window's
// design, the whole interface is drawn smaller so that every control an operator needs is in
// view without scrolling; where it is larger, the window is laid out as designed.
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "MainGUIFixture.h"
#include "colour/CMLab.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "colour_views/LibraryColors.h"
#include "colour_views/SpotLibraryListBox.h"
#include "controls/Canvas.h"
#include "controls/CanvasButton.h"
#include "colour_views/MeasurementButton.h"
#include "controls/PagePanel.h"
#include "controls/ScaledContentView.h"
#include "controls/SimpleButton.h"
#include "history/HistoryControl.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/InterfaceScale.h"
#include "qc/ColorTool.h"
#include "support/ChildProgram.h"
#include "support/ElidedNames.h"
#include "support/LibraryColourRows.h"
#include "support/InstrumentTestSupport.h"
#include "support/ReadableTexts.h"
#include "support/ScaledDrawing.h"
#include "visualiser/Visualizer3D.h"

namespace {

// Set by the run on a screen of a given size, which the screen must then have.
constexpr const char* kExpectedScreen = "ORVEL_TEST_EXPECTED_SCREEN";

// Where a control shows on the screen: at the interface's scale, smaller than its own size.
QRect shownRect(const QWidget* widget) {
  const QPoint topLeft = ScaledContentView::mapToGlobal(*widget, QPoint(0, 0));
  const QPoint bottomRight = ScaledContentView::mapToGlobal(*widget, QPoint(widget->width(), widget->height()));
  return QRect(topLeft, bottomRight - QPoint(1, 1));
}

}  // namespace

using MainWindowScreenTest = MainGUITest;

// Run by MainWindowScreenSizes on screens of chosen sizes: the offscreen screen of the other runs
// is smaller than the smallest scale can fit.
TEST_F(MainWindowScreenTest, OpensWithinTheScreenWithEveryControlInView) {
  if (qEnvironmentVariableIsEmpty(kExpectedScreen)) GTEST_SKIP() << "run on chosen screens only";
  Shell::MainGUI& gui = make();
  const QRect available = gui.screen()->availableGeometry();
  if (const QByteArray expected = qgetenv(kExpectedScreen); !expected.isEmpty()) {
    // In the screen's own pixels, which the interface's scale turns into fewer layout pixels.
    const QSizeF physical = QSizeF(gui.screen()->geometry().size()) * gui.screen()->devicePixelRatio();
    const QList<QByteArray> sides = expected.split('x');
    ASSERT_NEAR(physical.width(), sides.value(0).toDouble(), 2.0);
    ASSERT_NEAR(physical.height(), sides.value(1).toDouble(), 2.0);
  }
  // The frame is known once the window is up; the window keeps to the screen with it.
  EXPECT_TRUE(eventually([&] { return available.contains(gui.frameGeometry()); }))
      << "frame " << gui.frameGeometry().width() << " x " << gui.frameGeometry().height() << " in "
      << available.width() << " x " << available.height();
  EXPECT_TRUE(available.contains(shownRect(gui.menuBar())));

  auto* scroller = qobject_cast<QAbstractScrollArea*>(gui.centralWidget());
  ASSERT_TRUE(scroller);
  auto* qc = static_cast<ColorTool*>(gui.tools[Shell::MainGUI::QCPage]);
  auto* history = static_cast<HistoryControl*>(gui.tools[2]);
  struct Control {
    QString name;
    QWidget* control;
  };
  QList<Control> controls = {{"instrument status", gui.DeviceStatus},
                             {"account", gui.AccountIcon},
                             {"help", gui.HelpIcon},
                             {"Measure", qc->MeasurementButton1()},
                             {"Save", qc->PrimarySaveButton()},
                             {"Add to color bar", qc->addToColorBarButton()}};
  for (int index = 0; index < 6; ++index) controls.append({QString("navigation %1").arg(index), gui.NavigationButton(index)});
  const QRect viewport = shownRect(scroller->viewport());
  // Each control as the screen shows it: in view, and drawn whole at the interface's scale, once
  // the window has drawn what changed.
  const auto expectShownWhole = [&](const Control& each) {
    const QRect seen = shownRect(each.control);
    EXPECT_TRUE(viewport.contains(seen) && available.contains(seen)) << each.name.toStdString();
    double difference = 0;
    EXPECT_TRUE(eventually([&] {
      const QImage shown = gui.screen()->grabWindow(gui.winId()).toImage();
      difference = differenceFromOwnDrawing(shown, seen.translated(-gui.mapToGlobal(QPoint(0, 0))), *each.control);
      return difference < 20.0;
    }, 2000)) << each.name.toStdString() << " differs by " << difference;
  };
  for (const Control& each : controls) expectShownWhole(each);
  gui.ToolTab->setCurrentIndex(2);
  expectShownWhole({"Modify search filters", history->ModifyFIlterButton()});
  EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible() || scroller->verticalScrollBar()->isVisible());
  EXPECT_EQ(gui.content()->size(), QSize(1440, 850));
  const double scale = InterfaceScale::forScreen(gui.screen());
  EXPECT_NEAR(double(shownRect(gui.content()).width()) / 1440, scale, 0.01);
  // Every text of every panel is drawn at 9 screen pixels or more, the smallest ones too.
  for (int page = 0; page < 6; ++page) {
    gui.ToolTab->setCurrentIndex(page);
    QApplication::processEvents();
    ReadableTexts::TextRecorder recorder(gui.content()->size());
    gui.content()->render(&recorder);
    double smallest = 100;
    QString which;
    for (const ReadableTexts::DrawnText& text : recorder.texts()) {
      if (text.drawnSize >= smallest) continue;
      smallest = text.drawnSize;
      which = text.text;
    }
    EXPECT_GE(smallest * scale, InterfaceScale::kSmallestDrawnText - 0.01)
        << "panel " << page << ": \"" << which.toStdString() << "\" at " << smallest * scale << " px";
  }
  if (scale == 1.0) {
    // Room enough: the window as laid out, centred.
    EXPECT_EQ(gui.size(), QSize(1440, 850 + gui.menuBar()->height()));
    EXPECT_LE((gui.frameGeometry().center() - available.center()).manhattanLength(), 2);
  }
}

// A window manager may hand back a size and place it remembered that the screen cannot hold,
// as the window opens.
TEST_F(MainWindowScreenTest, ARememberedGeometryLargerThanTheScreenOpensInsideIt) {
  Shell::MainGUI& gui = make(false);
  const QRect available = gui.screen()->availableGeometry();
  gui.setGeometry(QRect(available.topLeft() + QPoint(40, 30), available.size() + QSize(300, 200)));
  gui.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&gui));
  EXPECT_TRUE(eventually([&] { return available.contains(gui.frameGeometry()); }));
}

TEST_F(MainWindowScreenTest, TheVisualiserOpensInsideTheScreen) {
  if (qEnvironmentVariableIsEmpty(kExpectedScreen)) GTEST_SKIP() << "run on chosen screens only";
  Visualizer3D window(QList<std::shared_ptr<CMColor>>{}, QStringLiteral("Scene"));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QRect available = window.screen()->availableGeometry();
  EXPECT_TRUE(eventually([&] { return available.contains(window.frameGeometry()); }))
      << window.frameGeometry().height() << " in " << available.height();
}

// The builder's "Color references" list in the window as fitted to the screen, with the font
// the program draws with there: a short name is drawn whole, names that differ at their end stay
// apart when cut, and each row's tooltip is the whole name.
TEST_F(MainWindowScreenTest, TheBuildersColourReferencesDrawNamesWholeWhereTheyFit) {
  if (qEnvironmentVariableIsEmpty(kExpectedScreen)) GTEST_SKIP() << "run on chosen screens only";
  const QList<ElidedNames::Row> rows = LibraryColourRows::namesToTellApart();
  SpotColorLibrary::reset();
  SpotColorLibrary::Init();
  const auto inks = SpotColorLibrary::createLibrary(QStringLiteral("Inks"));
  ASSERT_TRUE(inks);
  for (const auto& row : rows) {
    auto colour = std::make_shared<CMLab>(62.0, 48.0, 70.0, QStringLiteral("D50"), QStringLiteral("2"));
    colour->name = row.name;
    ASSERT_TRUE(inks->addColor(colour));
  }
  Shell::MainGUI& gui = make();
  auto* qc = static_cast<ColorTool*>(gui.tools[Shell::MainGUI::QCPage]);
  QTest::mouseClick(qc->addToColorBarButton(), Qt::LeftButton);
  ColorBarBuilder* builder = qc->ColorBarBuilder1();
  builder->AdditionType()->setCurrentRow(int(ColorBarBuilder::kLibraryRow));
  const auto found = builder->libraryList()->findItems(QStringLiteral("Inks"), Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  builder->libraryList()->setCurrentItem(found.first());
  LibraryColors* list = builder->ColorList();
  ASSERT_TRUE(eventually([&] { return list->isVisible() && list->RowCount() == rows.size(); }));
  ElidedNames::expectReadable(*list, rows, [&](QPaintDevice& device) { LibraryColourRows::draw(*list, rows.size(), device); });
}

// A small laptop's 1280 x 720, a laptop's 1366 x 768, a 1440 x 900 and a 1920 x 1080 display,
// each an offscreen screen of that size given to a run of the tests above and of the main
// window's screenshots, which fits the interface to it as the program does. 1280 x 720 draws it
// at 0.78, where the layouts' smallest texts would fall below 9 px, and the screenshots' checks
// find the texts and outlines that the smaller drawing would make too faint, in both appearances.
TEST(MainWindowScreenSizes, TheWindowFitsALaptopScreenAndALargeOneAlike) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const QSize screen : {QSize(1280, 720), QSize(1366, 768), QSize(1440, 900), QSize(1920, 1080)}) {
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
    QProcessEnvironment environment = testCopyEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
    environment.insert("ORVEL_TEST_FIT_TO_SCREEN", "1");
    environment.insert(kExpectedScreen, size);
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=MainWindowScreenTest.*:Appearances/MainGUIScreenshots.*"});
    ASSERT_TRUE(run.waitForFinished(240000));
    const QString output = QString::fromUtf8(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 10 tests")) << output.toStdString();
  }
}
