/*
 * Checks a push button by its pixels, its repaints and its signals. Most tests set a caption or a
 * flag, grab the widget as an image and then compare single pixels or look for the extent of a
 * colour, which stands for the drawn text. The fixture makes the button 200 by 80, so its middle
 * is at (100, 40), and the search area of 196 by 76 starting at (2, 2) keeps the outline out of
 * the text search. A test that counts paints must show the button and let it settle first.
 */
#include <QSignalSpy>

#include "controls/SimpleButton.h"
#include "support/ControlsTestSupport.h"

namespace {

class SimpleButtonTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    button.resize(200, 80);
  }
  // Shows the button only when it is hidden, so a test can call this again after changing a
  // property without a second show.
  QImage shown() {
    if (!button.isVisible()) showAndWait(button);
    return button.grab().toImage();
  }

  SimpleButton button;
};

// Runs without the fixture because it needs a button constructed while no theme colours are
// loaded.
TEST(SimpleButtonThemeTest, AButtonMadeBeforeStartUpLoadedTheThemeIsDrawnInItsColours) {
  T7NGUI::resetColors();
  Appearance::setDarkModeOverride(false);
  {
    // The inner block destroys the button before the override and the colours are put back for the
    // next test.
    SimpleButton button;
    button.resize(120, 40);
    button.setCaption("Save");
    const QImage face = button.grab().toImage();
    EXPECT_RGB(pixelAt(face, 10, 20), rgb(254, 254, 254));  // the light face, not a black slab
  }
  Appearance::clearDarkModeOverride();
  T7NGUI::resetColors();
}

TEST_F(SimpleButtonTest, CaptionIsTrimmedAndALetterCaseChangeIsNoChange) {
  showAndWait(button);
  PaintCounter paints(&button);
  // Drains the paints caused by showing the window, so that the counts below belong to the setters
  // alone.
  paints.settle();

  button.setCaption("  Save  ");
  EXPECT_EQ(button.caption(), "Save");
  EXPECT_GT(paints.settle(), 0);

  // The comparison ignores letter case, so the old spelling stays and nothing is repainted. A
  // caller cannot change only the case of a caption.
  button.setCaption("SAVE");
  EXPECT_EQ(button.caption(), "Save");
  EXPECT_EQ(paints.settle(), 0);
}

TEST_F(SimpleButtonTest, SettersRepaintOnlyOnChange) {
  showAndWait(button);
  PaintCounter paints(&button);
  paints.settle();
  // These four values are what a new button already has, which is why none of the calls may cause
  // a paint. Changing a default in the button breaks this test.
  button.setAlignment(SimpleButton::Center);
  button.setBold(true);
  button.setFontSize(18);
  button.setSquare(false);
  EXPECT_EQ(paints.settle(), 0);
  button.setSquare(true);
  EXPECT_GT(paints.settle(), 0);
}

TEST_F(SimpleButtonTest, CaptionLines) {
  struct Case {
    QString caption;
    QStringList lines;
  };
  // Lines are split at a carriage return, a line feed or both, trimmed, and dropped when blank; at
  // most two are kept. A caption with fewer than two such lines gives an empty list, not a list of
  // one: "One" yields nothing, just as "" does.
  const Case cases[] = {
      {"One\rTwo\rThree", {"One", "Two"}},
      {"One\nTwo\nThree", {"One", "Two"}},
      {"One\r\n\r\nTwo", {"One", "Two"}},
      {"One\n \nTwo", {"One", "Two"}},
      {" One \r\n Two ", {"One", "Two"}},
      {"One", {}},
      {"One\n\n   \n", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SimpleButton::captionLines(c.caption), c.lines) << c.caption.toStdString();
}

TEST_F(SimpleButtonTest, TwoLineCaptionDrawsAboveAndBelowTheMiddle) {
  button.setCaption("Top\nBottom");
  const QImage image = shown();
  const QRect text = extentOfColour(image, QRect(2, 2, 196, 76), rgb(1, 1, 1));
  ASSERT_FALSE(text.isNull());
  // With the middle at y = 40, the text must begin above 36 and end below 50, which a single
  // centred line of this size would not do.
  EXPECT_LT(text.top(), 40 - 4);
  EXPECT_GT(text.bottom(), 40 + 10);
}

TEST_F(SimpleButtonTest, SingleLineCaptionIsCentred) {
  button.setCaption("Measure");
  const QImage image = shown();
  const QRect text = extentOfColour(image, QRect(2, 2, 196, 76), rgb(1, 1, 1));
  ASSERT_FALSE(text.isNull());
  EXPECT_NEAR(text.center().x(), 100, 3);
  EXPECT_NEAR(text.center().y(), 40, 4);
}

TEST_F(SimpleButtonTest, FontSizeOfZeroOrLessReadsAndDrawsAtSixteen) {
  button.setFontSize(0);
  EXPECT_EQ(button.fontSize(), 16);
  button.setFontSize(-4);
  EXPECT_EQ(button.fontSize(), 16);

  // The size last set is -4, so this first drawing uses the fallback. An equal text extent after
  // an explicit 16 shows that painting falls back as well as the getter.
  button.setCaption("H");
  button.setBold(false);
  const QRect atSixteen = extentOfColour(shown(), QRect(2, 2, 196, 76), rgb(1, 1, 1));
  button.setFontSize(16);
  const QRect atExplicitSixteen = extentOfColour(button.grab().toImage(), QRect(2, 2, 196, 76), rgb(1, 1, 1));
  EXPECT_EQ(atSixteen, atExplicitSixteen);
}

// A caption that measures nothing, such as a zero-width space, is measured again and logged.
QStringList gLoggedLines;

TEST_F(SimpleButtonTest, CaptionMeasuringZeroWideIsLogged) {
  gLoggedLines.clear();
  // A message handler is a plain function pointer, so the lambda cannot capture anything and has
  // to write to a global list.
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& line) { gLoggedLines.append(line); });
  button.setCaption(QString(QChar(0x200B)));
  shown();
  // Restored before the assertions, since a failing ASSERT leaves the test at once and would keep
  // the handler installed for later tests.
  qInstallMessageHandler(previous);
  ASSERT_GE(gLoggedLines.size(), 2);  // once per paint
  EXPECT_EQ(gLoggedLines.mid(0, 2), (QStringList{"**************************************", "Trying width again = 0"}));
}

TEST_F(SimpleButtonTest, ReleaseAnywhereAfterAPressRaisesPressed) {
  QSignalSpy pressed(&button, &SimpleButton::Pressed);
  showAndWait(button);
  QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(button.isDown);
  EXPECT_EQ(pressed.count(), 0);
  // The point (500, 400) is far outside the 200 by 80 button. The press alone decides: dragging
  // away before the release does not cancel it.
  QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(500, 400));
  EXPECT_EQ(pressed.count(), 1);
  EXPECT_FALSE(button.isDown);
}

TEST_F(SimpleButtonTest, PressDownLooksGrey) {
  button.setCaption("Go");
  showAndWait(button);
  QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
  // The point (20, 10) is on the face, clear of the centred caption and of the outline.
  EXPECT_RGB(pixelAt(button.grab().toImage(), 20, 10), rgb(220, 220, 220));
  QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_RGB(pixelAt(button.grab().toImage(), 20, 10), rgb(254, 254, 254));
}

TEST_F(SimpleButtonTest, PressRaisesPressedOnlyWhenEnabled) {
  QSignalSpy pressed(&button, &SimpleButton::Pressed);
  button.Press();
  EXPECT_EQ(pressed.count(), 1);

  // Both ways in are tried while disabled, the direct call and the mouse, and the count must stay
  // at the 1 from before.
  button.setEnabled(false);
  button.Press();
  showAndWait(button);
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(pressed.count(), 1);
}

TEST_F(SimpleButtonTest, DisabledLooks) {
  button.setCaption("Save");
  button.setEnabled(false);
  QImage image = shown();
  EXPECT_RGB(pixelAt(image, 20, 10), rgb(254, 254, 254));
  // The disabled caption is light grey, and no pixel close to the usual near-black may remain. The
  // face keeps its normal colour.
  EXPECT_FALSE(extentOfColour(image, QRect(2, 2, 196, 76), rgb(220, 220, 220), 10).isNull());
  EXPECT_TRUE(extentOfColour(image, QRect(2, 2, 196, 76), rgb(1, 1, 1), 60).isNull());

  button.isReversed = true;
  button.update();
  image = button.grab().toImage();
  EXPECT_RGB(pixelAt(image, 20, 10), rgb(127, 127, 127));
}

TEST_F(SimpleButtonTest, OutlineFollowsCornersAndIsLeftOutWhenReversed) {
  button.setSquare(true);
  QImage image = shown();
  // A square outline reaches the very corners, while a rounded one misses (0, 0) but still runs
  // along the left edge at (0, 40).
  EXPECT_RGB(pixelAt(image, 0, 0), rgb(1, 1, 1));
  EXPECT_RGB(pixelAt(image, 199, 79), rgb(1, 1, 1));
  EXPECT_RGB(pixelAt(image, 0, 40), rgb(1, 1, 1));

  button.setSquare(false);
  image = button.grab().toImage();
  EXPECT_RGB(pixelAt(image, 0, 40), rgb(1, 1, 1));
  EXPECT_NE(pixelAt(image, 0, 0), rgb(1, 1, 1));

  // Reversed: face in reversedColor (black in light appearance), white caption, no outline.
  button.isReversed = true;
  button.setCaption("Measure");
  image = button.grab().toImage();
  EXPECT_RGB(pixelAt(image, 0, 40), rgb(1, 1, 1));
  EXPECT_RGB(pixelAt(image, 10, 40), rgb(1, 1, 1));
  EXPECT_FALSE(extentOfColour(image, QRect(2, 2, 196, 76), rgb(254, 254, 254), 10).isNull());

  // With neither outline nor reversal, the edge pixel shows the light face itself.
  button.hasOutline = false;
  button.isReversed = false;
  button.update();
  image = button.grab().toImage();
  EXPECT_RGB(pixelAt(image, 0, 40), rgb(254, 254, 254));
}

TEST_F(SimpleButtonTest, OverrideTextColourOfAReversedButton) {
  button.isReversed = true;
  button.overrideColor = true;
  button.overrideTextColor = QColor(255, 0, 0);
  button.setCaption("Stop");
  const QImage image = shown();
  EXPECT_FALSE(extentOfColour(image, QRect(2, 2, 196, 76), rgb(255, 0, 0), 20).isNull());
}

TEST_F(SimpleButtonTest, AnyAlignmentButCentreStartsTwentyPointsFromTheLeft) {
  button.setCaption("Left");
  // Only the centre value is special; these three different numbers all give the same left start.
  for (int alignment : {0, 2, 7}) {
    button.setAlignment(alignment);
    const QImage image = button.isVisible() ? button.grab().toImage() : shown();
    const QRect text = extentOfColour(image, QRect(2, 2, 196, 76), rgb(1, 1, 1));
    ASSERT_FALSE(text.isNull());
    // The few pixels of slack above 20 leave room for the blank space before the first glyph.
    EXPECT_GE(text.left(), 20) << alignment;
    EXPECT_LE(text.left(), 23) << alignment;
  }
}

TEST_F(SimpleButtonTest, OpeningSetsReversedColourOnceBeforeTheOwnerSeesIt) {
  // Starts from a different colour group, so finding the black one in the handler proves that the
  // button assigned it before raising the signal.
  button.reversedColor = T7NGUI::ColorFail();
  std::shared_ptr<const T7NGUI::ColorGroup> seenInOpening;
  int openings = 0;
  QObject::connect(&button, &SimpleButton::Opening, [&] {
    ++openings;
    seenInOpening = button.reversedColor;
  });
  showAndWait(button);
  button.hide();
  button.show();
  EXPECT_EQ(openings, 1);
  // Shared pointers compare by address, so this also needs the theme to hand out the same group
  // object on each call.
  EXPECT_EQ(seenInOpening, T7NGUI::SmartBlack());
}

TEST_F(SimpleButtonTest, DarkAppearance) {
  useDarkAppearance();
  button.setCaption("Save");
  QImage image = shown();
  // Dark appearance swaps the roles: a near-black face with a white outline and caption, and a
  // white face with dark text when reversed.
  EXPECT_RGB(pixelAt(image, 20, 10), rgb(1, 1, 1));
  EXPECT_RGB(pixelAt(image, 0, 40), rgb(255, 255, 255));
  EXPECT_FALSE(extentOfColour(image, QRect(2, 2, 196, 76), rgb(255, 255, 255), 10).isNull());

  button.isReversed = true;
  button.update();
  image = button.grab().toImage();
  EXPECT_RGB(pixelAt(image, 20, 10), rgb(255, 255, 255));
  EXPECT_FALSE(extentOfColour(image, QRect(2, 2, 196, 76), rgb(1, 1, 1), 10).isNull());
}

}  // namespace
