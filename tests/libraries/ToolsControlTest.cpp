/*
 * Drives the whole tools panel as a user would, by clicking its options, and watches which of the
 * three tools answers. An option's number is also its page's index, and the page on show decides
 * where a reading goes and which comparison is copied. Screens and messages are collected by the
 * fixture in lists that the tests compare as a whole. The fixture shows the panel before a test
 * begins, since the clicks and sizes depend on it.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "ToolsFixture.h"
#include "controls/CanvasButton.h"
#include "colour_views/MeasurementButton.h"
#include "controls/PagePanel.h"
#include "libraries/CMYKLookupControl.h"
#include "libraries/LibraryLookupControl.h"
#include "libraries/MeasurementCompare.h"
#include "libraries/QuickCompareContainer.h"
#include "libraries/ToolsControl.h"
#include "model/ColorBarPatchDefinition.h"
#include "texts/Translations.h"

namespace {

class ToolsControlTest : public ToolsTest {
protected:
  void SetUp() override {
    ToolsTest::SetUp();
    startColourScience();
    panel.show();
  }

  // Sends a real mouse click to the option, a little inside its corner, so the option's own click
  // handling is tested too.
  void tap(int option) { QTest::mouseClick(panel.Option(option), Qt::LeftButton, {}, QPoint(20, 20)); }
  QList<bool> selected() const {
    return {panel.Option(0)->getSelected(), panel.Option(1)->getSelected(), panel.Option(2)->getSelected()};
  }

  ToolsControl panel{portal};
};

TEST_F(ToolsControlTest, EachOptionShowsItsToolAndReportsItsScreen) {
  EXPECT_EQ(panel.PagePanel1()->currentIndex(), ToolsControl::LibraryLookup);
  EXPECT_EQ(selected(), QList<bool>({true, false, false}));
  EXPECT_EQ(panel.Option(0)->getTitle(), Translations::kLibraryLookup());
  EXPECT_EQ(panel.Option(1)->getTitle(), Translations::kCMYKCalculator());
  EXPECT_EQ(panel.Option(2)->getTitle(), Translations::kQuickCompare());

  const struct {
    int option;
    const char* screen;
    // Quick Compare is listed twice in a row: tapping the option already on show keeps it selected
    // and still reports its screen.
    QList<bool> selected;
  } cases[] = {{ToolsControl::QuickCompare, "Quick Check", {false, false, true}},
               {ToolsControl::QuickCompare, "Quick Check", {false, false, true}},
               {ToolsControl::CMYKCalculator, "CMYK Calculator", {false, true, false}},
               {ToolsControl::LibraryLookup, "Library Lookup", {true, false, false}}};
  for (const auto& row : cases) {
    screens.clear();
    tap(row.option);
    EXPECT_EQ(panel.PagePanel1()->currentIndex(), row.option);
    EXPECT_EQ(selected(), row.selected);
    EXPECT_EQ(screens, QStringList({QString::fromUtf8(row.screen)}));
  }
}

// Whichever tool's page was on show when the button was pressed, the reading goes to the tool on
// show when it arrives, and to no other.
TEST_F(ToolsControlTest, AReadingReachesTheToolOnShowOnly) {
  panel.MeasurementButton1->Tap();
  tap(ToolsControl::CMYKCalculator);
  // The press still counts as this panel's request after the page has changed, because the button
  // belongs to the panel and not to a tool.
  EXPECT_TRUE(panel.RequestedMeasurement());
  panel.SetMeasurement(reading({grey(0.4)}));
  EXPECT_TRUE(panel.CMYKLookupControl1()->MeasurementSpectral);
  EXPECT_FALSE(panel.QuickCompareContainer1()->Patch);

  tap(ToolsControl::QuickCompare);
  const auto sample = teal();
  panel.SetMeasurement(reading({sample}));
  EXPECT_TRUE(panel.QuickCompareContainer1()->Patch);
  // The lookup left behind must not take the new reading as well.
  EXPECT_NE(panel.CMYKLookupControl1()->MeasurementSpectral, sample);

  // A scan is no reading for Quick Compare: it neither replaces the reference nor becomes the
  // sample.
  panel.SetScan({reading({grey(0.2)})});
  EXPECT_EQ(panel.QuickCompareContainer1()->Patch->ReferenceValue(), sample);
  EXPECT_FALSE(panel.QuickCompareContainer1()->Patch->SampleValue());
}

TEST_F(ToolsControlTest, CopyPutsTheComparisonPictureOfTheToolOnShowOnTheClipboard) {
  tap(ToolsControl::QuickCompare);
  panel.SetMeasurement(reading({grey(0.4)}));
  // Emptied first, so that a picture found afterwards can only come from this click.
  QGuiApplication::clipboard()->clear();
  panel.ButtonCopyResult()->click();
  // Messages are recorded as title and text joined by a bar; this one has no title.
  EXPECT_EQ(messages, QStringList({"|" + Translations::kCopied()}));
  const QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_FALSE(copied.isNull());
  EXPECT_EQ(copied.size(), panel.QuickCompareContainer1()->MeasurementCompare1()->toImage().size());
}

TEST_F(ToolsControlTest, MeasuringWithoutAnInstrumentAsksForOne) {
  panel.MeasurementButton1->Tap();
  EXPECT_EQ(messages, QStringList({Translations::kNoDevice() + "|" + Translations::kConnectToADevice()}));
}

TEST_F(ToolsControlTest, TheToolsFillTheirPagesAndFollowThePanel) {
  for (QWidget* tool : std::initializer_list<QWidget*>{panel.LibraryLookupControl1(), panel.CMYKLookupControl1(),
                                                       panel.QuickCompareContainer1()})
    EXPECT_EQ(tool->geometry(), QRect(0, 0, 1420, 647));
  panel.resize(1540, 851);
  // The pages reach the panel's right edge, 20 + 1520 = 1540, and have grown from 1420 x 647 by
  // 100 x 50.
  EXPECT_EQ(panel.PagePanel1()->geometry(), QRect(20, 62, 1520, 697));
  // Qt sizes a hidden page when it is shown, so the calculator is brought up before its size is
  // read.
  tap(ToolsControl::CMYKCalculator);
  EXPECT_EQ(panel.CMYKLookupControl1()->size(), QSize(1520, 697));
  // The copy button stays 20 from the right edge: 1434 + 86 = 1520 in a panel 1540 wide.
  EXPECT_EQ(panel.ButtonCopyResult()->geometry(), QRect(1434, 20, 86, 22));
  EXPECT_EQ(panel.Option(2)->geometry(), QRect(404, 10, 180, 40));
}

}  // namespace
