/*
 * Checks a single-line field and a multi-line area, each a framed widget around an inner Qt editor
 * that the tests reach through theText. Keys are sent to the inner editor, and the tests then look
 * at three things: the text, the signals of the outer widget and whether the key travelled on to
 * the parent window. The main difference between the two is Return, which the field turns into a
 * signal and the area into a new line. Tests that type show the window as active and set the focus
 * first.
 */
#include <QDialog>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>

#include "controls/OrvelTextArea.h"
#include "controls/OrvelTextField.h"
#include "support/ControlsTestSupport.h"
#include "support/ReadableTexts.h"

namespace {

// A window that counts the keys that reach it from its children.
class KeyCountingWindow : public QWidget {
public:
  int keys = 0;

protected:
  // The base class is not called, so the event stays accepted and the count is the only effect.
  void keyPressEvent(QKeyEvent*) override { ++keys; }
};

class OrvelTextFieldTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    window.resize(400, 100);
    // The window owns the field as its child and deletes it, so the raw pointer must not be
    // deleted here.
    field = new OrvelTextField(&window);
    field->move(10, 10);
  }
  // Builds the key event by hand so that a test can choose the text it carries, for instance a
  // line feed for Control+J. It goes straight to the inner editor, whatever has the focus.
  void sendKey(int key, const QString& text, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(field->theText, &press);
  }

  KeyCountingWindow window;
  OrvelTextField* field = nullptr;
};

TEST_F(OrvelTextFieldTest, InnerFieldKeepsItsInsetWhenResized) {
  EXPECT_EQ(field->size(), QSize(300, 30));
  // The inner editor keeps 2 pixels free on each side: 300 - 4 = 296 and 30 - 4 = 26. After the
  // resize it is 350 - 4 = 346 by 40 - 4 = 36.
  EXPECT_EQ(field->theText->geometry(), QRect(2, 2, 296, 26));
  showAndWait(window);
  field->resize(350, 40);
  EXPECT_EQ(field->theText->geometry(), QRect(2, 2, 346, 36));
}

TEST_F(OrvelTextFieldTest, ConfirmationKeysRaiseEnterPressedAndAreSwallowed) {
  QSignalSpy enter(field, &OrvelTextField::enterPressed);
  showActive(window);
  field->theText->setFocus();
  QTest::keyClicks(field->theText, "Cyan");
  QTest::keyClick(field->theText, Qt::Key_Return);
  QTest::keyClick(field->theText, Qt::Key_Enter);
  // Confirmation is recognised by the line feed in the event, too, and not just by the Return and
  // Enter keys. That makes three signals, with no character added to the text.
  sendKey(Qt::Key_J, "\n", Qt::ControlModifier);
  EXPECT_EQ(enter.count(), 3);
  EXPECT_EQ(field->getText(), "Cyan");
  EXPECT_EQ(window.keys, 0);

  // Any other character code, 3 included, reaches the field and raises nothing.
  sendKey(Qt::Key_C, QString(QChar(3)), Qt::ControlModifier);
  EXPECT_EQ(enter.count(), 3);
}

// A panel around the field may act on any key (the QC panel measures): what the line edit leaves
// stops at the field, except Escape in a dialog, which closes it.
TEST_F(OrvelTextFieldTest, KeysTheEditorLeavesStopAtTheFieldAndEscapeStillClosesADialog) {
  showActive(window);
  field->theText->setFocus();
  // Qt passes a key that a widget ignores on to its parent. Each of these would reach the counting
  // window if the field let it through.
  for (const int key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Left, Qt::Key_Up, Qt::Key_Backspace, Qt::Key_Escape,
                        Qt::Key_F1})
    sendKey(key, QString());
  EXPECT_EQ(window.keys, 0);

  QDialog dialog;
  auto* inDialog = new OrvelTextField(&dialog);
  showActive(dialog);
  inDialog->theText->setFocus();
  // Escape is the exception: it has to get past the field to the dialog, whose own handling
  // rejects and closes it.
  QTest::keyClick(inDialog->theText, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(OrvelTextFieldTest, ReturnIsSwallowedWithoutAListener) {
  showActive(window);
  field->theText->setFocus();
  // No one is connected to the signal here, so swallowing Return must not depend on whether
  // anybody listens.
  QTest::keyClick(field->theText, Qt::Key_Return);
  EXPECT_EQ(window.keys, 0);
}

TEST_F(OrvelTextFieldTest, EveryTextChangeRaisesTextChangedOnce) {
  QSignalSpy changed(field, &OrvelTextField::TextChanged);
  showActive(window);
  field->theText->setFocus();
  // One signal per typed character gives 2, and replacing the whole text from code adds just one
  // more.
  QTest::keyClicks(field->theText, "ab");
  EXPECT_EQ(changed.count(), 2);
  field->setText("Magenta");
  EXPECT_EQ(changed.count(), 3);
}

TEST_F(OrvelTextFieldTest, TextHasNoCharacterLimit) {
  // This makes 5 x 10000 = 50000 characters, more than the 32767 a QLineEdit accepts by default,
  // so a field left at that default would cut the text.
  const QString names = QString("Cyan,").repeated(10000);
  field->setText(names);
  EXPECT_EQ(field->getText(), names);
}

TEST_F(OrvelTextFieldTest, PassThroughOperations) {
  field->readOnly(true);
  EXPECT_TRUE(field->Readonly());
  EXPECT_TRUE(field->theText->isReadOnly());
  field->readOnly(false);

  field->SetPassword(true);
  field->setText("secret");
  // The password mode hides only what is displayed; getText still returns the real characters.
  EXPECT_NE(field->theText->displayText(), "secret");
  EXPECT_EQ(field->getText(), "secret");

  field->SetAlignment(OrvelTextField::Center);
  EXPECT_TRUE(field->theText->alignment() & Qt::AlignHCenter);

  field->setHintText("Search");
  EXPECT_EQ(field->HintText(), "Search");
  EXPECT_EQ(field->theText->placeholderText(), "Search");
  field->setAllowsSpellChecking(false);
  EXPECT_FALSE(field->AllowsSpellChecking());

  EXPECT_EQ(field->theText->font().pixelSize(), 18);
  // The weight is part of the font name given, and the size is in pixels, not points.
  field->setFont("Arial Bold", 14);
  EXPECT_TRUE(field->theText->font().bold());
  EXPECT_EQ(field->theText->font().pixelSize(), 14);
}

TEST_F(OrvelTextFieldTest, AddCommaSeparatedTextIfUnique) {
  struct Case {
    QString field, given, result;
  };
  // A text is added only if the field does not contain it already, ignoring letter case.
  // Containing is enough: "Dark Red" already holds "red", but "Red" does not hold "dark red", so
  // that one is appended. The given text is trimmed, the field's own blanks are kept, and a comma
  // is put between them unless the field is empty or ends with one.
  const Case cases[] = {
      {"", " Cyan ", "Cyan"},
      {"Cyan, Magenta", "magenta", "Cyan, Magenta"},
      {"Dark Red", "red", "Dark Red"},
      {"Red", "dark red", "Red,dark red"},
      {"Cyan", "Yellow", "Cyan,Yellow"},
      {"Cyan,", "Yellow", "Cyan,Yellow"},
      {"Cyan ", "Yellow", "Cyan ,Yellow"},
      {"Cyan, ,", "Yellow", "Cyan, ,Yellow"},
      {"Cyan", "   ", "Cyan"},
  };
  for (const Case& c : cases) {
    field->setText(c.field);
    // Created after setText, so that loading the field is not counted and only the addition is.
    QSignalSpy changed(field, &OrvelTextField::TextChanged);
    field->AddCommaSeparatedTextIfUnique(c.given);
    EXPECT_EQ(field->getText(), c.result) << c.field.toStdString() << " + " << c.given.toStdString();
    EXPECT_EQ(changed.count(), c.result == c.field ? 0 : 1);
  }
}

TEST_F(OrvelTextFieldTest, ThemeColoursInBothAppearances) {
  struct Case {
    bool dark;
    QColor background, text;
  };
  for (const Case& c : {Case{false, rgb(254, 254, 254), rgb(1, 1, 1)}, Case{true, rgb(1, 1, 1), rgb(255, 255, 255)}}) {
    Appearance::setDarkModeOverride(c.dark);
    // Made after the override is set, so each pass has a field that starts out in its own
    // appearance.
    OrvelTextField shown;
    shown.setText("WWW");
    showAndWait(shown);
    const QImage image = shown.grab().toImage();
    // The frame is the same grey in both appearances. The background is read at x = 250, well to
    // the right of the three letters.
    EXPECT_RGB(pixelAt(image, 0, 15), rgb(124, 124, 124));
    EXPECT_RGB(pixelAt(image, 150, 0), rgb(124, 124, 124));
    EXPECT_RGB(pixelAt(image, 250, 15), c.background);
    EXPECT_FALSE(extentOfColour(image, QRect(2, 2, 60, 26), c.text, 30).isNull());
  }
}

class OrvelTextAreaTest : public ControlsTest {};

TEST_F(OrvelTextAreaTest, ReturnStartsANewLineAndRaisesTextChanged) {
  OrvelTextArea area;
  QSignalSpy changed(&area, &OrvelTextArea::TextChanged);
  showActive(area);
  area.theText->setFocus();
  QTest::keyClicks(area.theText, "a");
  QTest::keyClick(area.theText, Qt::Key_Return);
  QTest::keyClicks(area.theText, "b");
  EXPECT_EQ(area.getText(), "a\nb");
  // Two letters and the line break between them are three changes.
  EXPECT_EQ(changed.count(), 3);
  area.setText("Note");
  EXPECT_EQ(changed.count(), 4);
}

TEST_F(OrvelTextAreaTest, LineFeedsAndControlReturnStartANewLine) {
  QWidget window;
  auto* area = new OrvelTextArea(&window);
  showActive(window);
  area->theText->setFocus();
  // Returns whether the event was accepted, because a key left unaccepted would travel on to the
  // parent window.
  const auto send = [&](int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(area->theText, &press);
    return press.isAccepted();
  };
  QTest::keyClicks(area->theText, "a");
  // Control+J carries a line feed, the next two keys a carriage return. All of them must end up as
  // one "\n" in the text.
  EXPECT_TRUE(send(Qt::Key_J, Qt::ControlModifier, "\n"));
  QTest::keyClicks(area->theText, "b");
  EXPECT_TRUE(send(Qt::Key_M, Qt::ControlModifier, "\r"));
  QTest::keyClicks(area->theText, "c");
  EXPECT_TRUE(send(Qt::Key_Return, Qt::ControlModifier, "\r"));
  QTest::keyClicks(area->theText, "d");
  EXPECT_EQ(area->getText(), "a\nb\nc\nd");
}

TEST_F(OrvelTextAreaTest, SettingTheSameTextIsNoChange) {
  OrvelTextArea area;
  QSignalSpy changed(&area, &OrvelTextArea::TextChanged);
  area.setText("Note");
  // The same text again raises nothing, which spares listeners a change that did not happen.
  area.setText("Note");
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(area.getText(), "Note");
}

TEST_F(OrvelTextAreaTest, NoScrollBarHoweverLongTheText) {
  OrvelTextArea area;
  area.resize(200, 60);
  // Fifty lines overflow the height of 60 and the run of 500 letters has no place to break, so
  // both scroll bars would have a reason to appear.
  area.setText(QString("line\n").repeated(50) + QString("x").repeated(500));
  showAndWait(area);
  EXPECT_FALSE(area.theText->verticalScrollBar()->isVisible());
  EXPECT_FALSE(area.theText->horizontalScrollBar()->isVisible());
}

TEST_F(OrvelTextAreaTest, PassThroughOperations) {
  OrvelTextArea area;
  area.readOnly(true);
  EXPECT_TRUE(area.Readonly());
  EXPECT_TRUE(area.theText->isReadOnly());
  area.setFont("Arial", 10);
  EXPECT_EQ(area.theText->font().pixelSize(), 10);
  // An area that was never resized has the same 300 by 30 start size and 2 pixel inset as the
  // field.
  EXPECT_EQ(area.theText->geometry(), QRect(2, 2, 296, 26));
}

// Typed text takes the appearance's text colour, black on the light background and the dark
// appearance's light text on the dark one: a grey just reaching 4.5:1 read as a hint.
TEST_F(OrvelTextAreaTest, TypedTextTakesTheAppearancesTextColour) {
  for (const bool dark : {false, true}) {
    Appearance::setDarkModeOverride(dark);
    OrvelTextArea area;
    area.resize(300, 60);
    area.setText("WWW");
    showAndWait(area);
    const QImage image = area.grab().toImage();
    const QColor background = dark ? rgb(47, 47, 47) : rgb(242, 242, 242);
    EXPECT_RGB(pixelAt(image, 0, 30), rgb(124, 124, 124));
    EXPECT_RGB(pixelAt(image, 250, 40), background);
    const QColor text = area.theText->palette().color(QPalette::Text);
    // The palette must hold the theme's own text colour, and the last check below finds that
    // colour in the drawn letters, so a style that overrides the palette would be noticed.
    EXPECT_RGB(text, T7NGUI::themeColor(T7NGUI::SmartBlack()));
    EXPECT_GE(ReadableTexts::contrastRatio(text, background), 7.0);
    EXPECT_FALSE(extentOfColour(image, QRect(2, 2, 80, 30), text, 20).isNull()) << dark;
  }
}

}  // namespace
