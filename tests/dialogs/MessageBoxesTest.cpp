// The message, confirmation and three-way boxes and the download notice, driven for real inside their modal runs.
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "controls/MainGUIHook.h"
#include "edition/OEMControl.h"
#include "controls/SimpleButton.h"
#include "controls/T7NExtensionsWindows.h"
#include "dialogs/DialogFrame.h"
#include "dialogs/DownloadAvailable.h"
#include "dialogs/T7NExtensionsDialogs.h"
#include "dialogs/T7NMessageBox.h"
#include "dialogs/T7NMessageBoxConfirm.h"
#include "dialogs/T7NMessageBoxThreeWay.h"
#include "platform/GA4.h"
#include "platform/ModalQuestions.h"
#include "support/ControlsTestSupport.h"
#include "support/ModalDialogs.h"

namespace {

// Not every test opens the main window: those that call openMainWindow() check placement and
// ownership relative to it, the others see the boxes without one. Answers come either from
// duringNextModal, which works on the real box, or from a ModalQuestions answerer, which replies
// with a value in its place.
class MessageBoxesTest : public ControlsTest {
protected:
  // A main window away from the display's corner, as the boxes find it.
  void openMainWindow() {
    // The offset from the corner makes a box centred over this window land elsewhere than one
    // centred on the display or left at the origin.
    mainWindow.setGeometry(150, 80, 600, 500);
    showAndWait(mainWindow);
    MainGUI::setCurrent(&mainWindow);
  }
  static QPoint centredOver(const QWidget& over, const QSize& size) {
    // The halves are taken as doubles and cut to whole pixels at the end. For a box of 304 by 282
    // over the main window, x is 150 + 300 - 152 = 298 and y is 80 + 250 - 141 = 189.
    const QRect frame = over.geometry();
    return QPoint(int(frame.left() + frame.width() / 2.0 - size.width() / 2.0),
                  int(frame.top() + frame.height() / 2.0 - size.height() / 2.0));
  }

  QWidget mainWindow;
};

// --- Message box -------------------------------------------------------------------------------

TEST_F(MessageBoxesTest, MessageBoxShowsItsTextsAndClosesWithOk) {
  openMainWindow();
  // The expectations sit in a callback, so they would pass unnoticed if no box ever opened; this
  // flag proves that the callback ran.
  bool seen = false;
  // The callback has to be registered before Present, because Present holds the test until the box
  // closes.
  duringNextModal<T7NMessageBox>([&](T7NMessageBox& box) {
    seen = true;
    EXPECT_EQ(box.size(), QSize(304, 282));
    EXPECT_EQ(box.windowHandle()->transientParent(), mainWindow.windowHandle());
    EXPECT_EQ(box.pos(), centredOver(mainWindow, box.size()));
    EXPECT_EQ(box.TheTitle->text(), "Saved");
    // The message keeps its outer blanks, while the link text below loses them.
    EXPECT_EQ(box.theMessage->text(), " The job was saved.\nIt is in the history. ");
    EXPECT_EQ(box.TheLink->text(), "Open the history");
    EXPECT_TRUE(box.TheLink->font().underline());
    EXPECT_EQ(box.SimpleButton1->caption(), "OK");
    // The click is what ends the modal run and lets Present return.
    QTest::mouseClick(box.SimpleButton1, Qt::LeftButton);
  });
  T7NMessageBox::Present("Saved", " The job was saved.\nIt is in the history. ", "  Open the history ", "");
  EXPECT_TRUE(seen);
}

// A name without a blank wider than the message's lines wraps instead of being cut at both edges;
// what the box reads is the message itself.
TEST_F(MessageBoxesTest, AWordWiderThanTheMessageWrapsWithinIt) {
  // 174 characters without a blank, so wrapping at words alone finds no place to break the name.
  const QString name = QString("Long") + QString(170, QChar('x'));
  const QString message = QString("The QC job \u201C%1\u201D was not sent to the portal.").arg(name);
  T7NMessageBox box("Not sent to the portal", message, "", "");
  const QFontMetricsF metrics(box.theMessage->font());
  // The great height leaves the width as the only limit, so the measured rectangle tells whether a
  // line sticks out sideways.
  const QRectF lines(0, 0, box.theMessage->width(), 10000);
  // Checks the fixture first: if the raw message already fitted in this font, the next expectation
  // would hold without any wrapping by the box.
  ASSERT_GT(metrics.boundingRect(lines, Qt::TextWordWrap, message).width(), lines.width()) << "the fixture overflows";
  EXPECT_LE(metrics.boundingRect(lines, Qt::TextWordWrap, box.theMessage->text()).width(), lines.width());
  // Zero width spaces are the only characters the box may add. They give the text places to break
  // without showing, and taking them out must give back the message exactly.
  EXPECT_EQ(box.theMessage->text().remove(QChar(0x200B)), message);
  // A message of ordinary words stays as it was given.
  T7NMessageBox plain("Saved", "The job was saved.", "", "");
  EXPECT_EQ(plain.theMessage->text(), "The job was saved.");
}

// Every box's title bar says something, on one line: a title with a line break or control
// characters would show box glyphs there, and none would show "Untitled".
// A long message (two paths and what to do) is shown whole: the box grows to hold its last line,
// with the link below it and the button below both. A short one keeps the box's own size.
TEST_F(MessageBoxesTest, ALongMessageIsShownToItsLastLine) {
  const QString path =
      "/home/press-room-operator/.local/share/Vexo Orvel 2/portal/workspaces/north-press-hall-2/offline-snapshot.json";
  // Both %1 markers are filled by the single arg call, so the long path appears twice and the
  // message needs more lines than the standard box offers.
  const QString message = QString("The offline copy of the workspace \"%1\" could not be read. It was kept as "
                                  "\"%1.damaged\". The program works offline with the jobs and libraries kept on "
                                  "this computer; the workspace is back once the portal answers.")
                              .arg(path);
  // Runs the layout without and with a link, since the link takes a strip from the message's own
  // rectangle.
  for (const QString& link : {QString(), QString("Open the folder")}) {
    SCOPED_TRACE(link.toStdString());
    T7NMessageBox box("Damaged", message, link, link.isEmpty() ? "" : "https://example.com");
    const QRect text = box.theMessage->geometry();
    EXPECT_GT(box.height(), 282) << "the message is longer than the box's own place";
    // Only the part of the rectangle above the link counts as room for text. It must be at least
    // the height the wrapped message needs at that width.
    EXPECT_GE(text.height() - (link.isEmpty() ? 0 : box.TheLink->height()), box.theMessage->heightForWidth(text.width()));
    if (!link.isEmpty()) EXPECT_GE(box.TheLink->geometry().bottom(), text.bottom() - box.TheLink->height() + 1);
    EXPECT_LE(text.bottom(), box.SimpleButton1->geometry().top());
    EXPECT_LE(box.SimpleButton1->geometry().bottom(), box.height());
  }
  T7NMessageBox plain("Saved", "The job was saved.", "", "");
  EXPECT_EQ(plain.size(), QSize(304, 282));
}

TEST_F(MessageBoxesTest, EveryBoxCarriesATitleOnOneLine) {
  const QString program = QGuiApplication::applicationDisplayName();
  // An empty program name would let the blank titles below match an empty window title and prove
  // nothing.
  ASSERT_FALSE(program.isEmpty());
  const struct {
    QString given, shown;
  } titles[] = {{"", program}, {"  \n\t ", program}, {"Export\nlibrary", "Export library"},
                {QString("Job\x01 not\u2028saved."), "Job not saved."}, {"Confirm", "Confirm"}};
  for (const auto& title : titles) {
    SCOPED_TRACE(title.given.toStdString());
    EXPECT_EQ(T7NExtensions::WindowTitle(title.given), title.shown);
    T7NMessageBoxConfirm confirmation(title.given, "Go on?");
    EXPECT_EQ(confirmation.windowTitle(), title.shown);
  }
  // These boxes show the given title inside and keep the program's name for the window title,
  // unlike the confirmation above, which puts its given title in the title bar.
  T7NMessageBox untitled("", "The server could not be reached.", "", "");
  T7NMessageBox titled("Saved", "The job was saved.", "", "");
  T7NMessageBoxThreeWay threeWay("Which patch?", "Two patches match.", "First", "Second");
  for (QDialog* box : std::initializer_list<QDialog*>{&untitled, &titled, &threeWay})
    EXPECT_EQ(box->windowTitle(), program) << box->metaObject()->className();
  // Inside the box too, a message says who speaks.
  EXPECT_EQ(untitled.TheTitle->text(), program);
  EXPECT_EQ(titled.TheTitle->text(), "Saved");
}

// An edition page whose address this copy lacks says so in plain words, rather than doing nothing
// or asking for a setting the operator cannot reach.
TEST_F(MessageBoxesTest, AnEditionPageWithoutAnAddressSaysSoInPlainWords) {
  // The recorder stands in for the browser. Handlers are registered for the whole process and
  // point at this local object, so they have to be unset before the test ends.
  UrlRecorder browser;
  for (const char* scheme : {"http", "https"}) QDesktopServices::setUrlHandler(scheme, &browser, "open");
  QList<ModalQuestions::Question> asked;
  ModalQuestions::setAnswerer([&](const ModalQuestions::Question& question) {
    asked << question;
    return QVariant(0);
  });
  // An address of blanks counts as none and leads to the message. The second call has an address
  // and goes straight to the browser, which is why just one question is expected.
  DialogFrame::openEditionPage("  ", "The help page");
  DialogFrame::openEditionPage("https://example.test/help", "The help page");
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].kind, "message");
  EXPECT_EQ(asked[0].text, "The help page has no web address in this copy of Vexo Orvel 2. Ask whoever installed the "
                           "program where to find it.");
  EXPECT_EQ(browser.opened, QStringList{"https://example.test/help"});
  for (const char* scheme : {"http", "https"}) QDesktopServices::unsetUrlHandler(scheme);
}

// With nothing to show a page or a file (no browser, no viewer; the offscreen platform starts
// none), a box says so, shows the address whole and copies it on request.
TEST_F(MessageBoxesTest, ALinkThatNothingOpensShowsItsAddressToCopy) {
  // One row holds the opening call, the address expected on screen, the start of the sentence, the
  // caption of the copying button and whether that button is chosen.
  struct Case {
    const char* name;
    std::function<void()> open;
    QString address;
    QString said;
    QString copyCaption;
    bool copy;
  };
  const QString report = QDir::temp().filePath("Vexo Orvel Results.pdf");
  const QList<Case> cases = {
      {"a web page, copied", [] { DialogFrame::openWebAddress("https://portal.orvel.test/account", "The account page"); },
       "https://portal.orvel.test/account", "No web browser could be started to show the account page.",
       "Copy address", true},
      {"a web page, left", [] { DialogFrame::openWebAddress(" https://example.test/help ", "The help page"); },
       "https://example.test/help", "No web browser could be started to show the help page.", "Copy address", false},
      {"a report", [&report] { DialogFrame::openFile(report, "The report"); }, report,
       "No program could be started to show the report.", "Copy path", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A known text in the clipboard shows that declining leaves it alone; without it, text left by
    // the previous case could pass for a copy.
    QGuiApplication::clipboard()->setText("before");
    QList<ModalQuestions::Question> asked;
    ModalQuestions::setAnswerer([&](const ModalQuestions::Question& question) {
      asked << question;
      // True answers as the confirming button, which copies; false answers as the other one.
      return QVariant(c.copy);
    });
    c.open();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, "T7NMessageBoxConfirm");
    EXPECT_TRUE(asked[0].text.startsWith(c.said)) << asked[0].text.toStdString();
    // The address stands in a paragraph of its own, and trimmed: the second case passes it with a
    // blank at either end.
    EXPECT_TRUE(asked[0].text.contains("\n\n" + c.address + "\n\n")) << asked[0].text.toStdString();
    // The declining caption comes first and the confirming one second, so "OK" here only closes
    // the box and the copy caption does the work.
    EXPECT_EQ(asked[0].choices, (QStringList{"OK", c.copyCaption}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copy ? c.address : QString("before"));
  }
}

// A box belongs to the window it opens over, so that the window manager keeps that window in
// front of the main window: a modal window in front, else the main window, else none.
TEST_F(MessageBoxesTest, MessageBoxBelongsToTheWindowItOpensOver) {
  // A guarded pointer, so it turns null instead of dangling if the window it names is destroyed.
  QPointer<QWindow> owner;
  const auto present = [&] {
    owner = nullptr;
    duringNextModal<T7NMessageBox>([&](T7NMessageBox& box) {
      owner = box.windowHandle()->transientParent();
      EXPECT_EQ(box.parentWidget(), nullptr) << "never owned, so never deleted with its window";
      box.SimpleButton1->Press();
    });
    T7NMessageBox::Present("Title", "Message");
  };
  // The three rounds build on each other: first no window at all, then the main window, then a
  // modal window on top of it. The last round shows that the modal window wins although the main
  // window is still open.
  present();
  EXPECT_EQ(owner, nullptr);
  openMainWindow();
  present();
  EXPECT_EQ(owner, mainWindow.windowHandle());
  QWidget modal;
  modal.setWindowModality(Qt::ApplicationModal);
  showAndWait(modal);
  present();
  EXPECT_EQ(owner, modal.windowHandle());
}

// Links open only as web addresses, trimmed; a press on the link strip released anywhere opens.
TEST_F(MessageBoxesTest, LinkOpensOnlyWebAddresses) {
  // Schemes that must be refused get a handler too, so a wrongly opened file or script address
  // would be recorded and fail the test rather than start a program.
  UrlRecorder browser;
  for (const char* scheme : {"http", "https", "file", "mailto", "javascript"})
    QDesktopServices::setUrlHandler(scheme, &browser, "open");
  struct Case {
    QString linkText, address, opened;
  };
  // Refused are blank addresses, schemes other than http and https, and an address with no scheme
  // at all. The link text plays no part in the decision, and a blank within an accepted address is
  // encoded as %20.
  const QList<Case> cases = {
      {"", "", ""},
      {"Help", "   ", ""},
      {"", "https://example.test/help", "https://example.test/help"},
      {" Help ", "  http://example.test/a b ", "http://example.test/a%20b"},
      {"Help", "file:///etc/passwd", ""},
      {"Help", "mailto:someone@example.test", ""},
      {"Help", "javascript:alert(1)", ""},
      {"Help", "example.test/help", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address.toStdString());
    browser.opened.clear();
    T7NMessageBox box("Title", "Message", c.linkText, c.address);
    showAndWait(box);
    // The press falls inside the link strip and the release far outside it, so the opening cannot
    // depend on where the pointer ends up.
    QTest::mousePress(box.TheLink, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(box.TheLink, Qt::LeftButton, {}, QPoint(-40, -100));  // released outside
    EXPECT_EQ(browser.opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
    // Following the link does not close the box.
    EXPECT_TRUE(box.isVisible());
  }
  for (const char* scheme : {"http", "https", "file", "mailto", "javascript"}) QDesktopServices::unsetUrlHandler(scheme);
}

TEST_F(MessageBoxesTest, FrameFollowsTheAppearance) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    // Set before the box is built, so the colours it takes while being constructed already belong
    // to this appearance.
    Appearance::setDarkModeOverride(dark);
    T7NMessageBox box("Title", "", "", "");
    showAndWait(box);
    const QImage picture = box.grab().toImage();
    // The two names describe the light appearance: "white" is the ground and "black" the ink, and
    // in the dark one they trade places. The values are not all pure, for example 254 for the
    // light ground and 1 for the light ink.
    const QColor white = dark ? rgb(1, 1, 1) : rgb(254, 254, 254), black = dark ? rgb(255, 255, 255) : rgb(1, 1, 1);
    EXPECT_RGB(pixelAt(picture, 0, 0), black);      // border
    // Column 303 is the last one of a box 304 wide, so this samples the right border and the check
    // before it the corner.
    EXPECT_RGB(pixelAt(picture, 303, 120), black);  // border
    EXPECT_RGB(pixelAt(picture, 10, 120), white);   // background
    EXPECT_RGB(pixelAt(picture, 10, 260), black);   // the reversed OK button
    EXPECT_RGB(box.TheTitle->palette().color(QPalette::WindowText), black);
    EXPECT_RGB(box.TheLink->palette().color(QPalette::WindowText), black);
  }
}

// --- Confirmation box --------------------------------------------------------------------------

TEST_F(MessageBoxesTest, ConfirmAsksWithTheRightTextsAndReportsTheButton) {
  // Which button is pressed decides the result whatever the captions say: with "Discard" and
  // "Save", confirming means "Discard".
  struct Case {
    bool canBeUndone;
    bool pressOk;
    QString confirmCaption, cancelCaption;  // empty: OK and Cancel
  };
  for (const Case& c : {Case{true, true, {}, {}}, Case{false, false, {}, {}},
                        Case{false, true, "Discard", "Save"}, Case{false, false, "Discard", "Save"}}) {
    duringNextModal<T7NMessageBoxConfirm>([&](T7NMessageBoxConfirm& box) {
      EXPECT_EQ(box.windowTitle(), "Confirm");
      // The message always gains a line break; the warning follows after a blank line when the
      // action cannot be undone.
      EXPECT_EQ(box.theMessage->text(),
                c.canBeUndone ? QString("Remove the job?\n") : QString("Remove the job?\n\nThis cannot be undone."));
      EXPECT_EQ(box.SelectedButton->caption(), c.confirmCaption.isEmpty() ? "OK" : c.confirmCaption);
      EXPECT_EQ(box.CancelButton->caption(), c.cancelCaption.isEmpty() ? "Cancel" : c.cancelCaption);
      EXPECT_EQ(box.SelectedButton->fontSize(), 16);
      EXPECT_EQ(box.CancelButton->fontSize(), 14);
      QTest::mouseClick(c.pressOk ? box.SelectedButton : box.CancelButton, Qt::LeftButton);
    });
    // Calls without captions go through the defaults, so both ways of calling Confirm are covered.
    const bool confirmed = c.confirmCaption.isEmpty()
                               ? T7NExtensions::Confirm("Remove the job?", c.canBeUndone)
                               : T7NExtensions::Confirm("Remove the job?", c.canBeUndone, c.confirmCaption, c.cancelCaption);
    EXPECT_EQ(confirmed, c.pressOk);
    // The result is also kept in static state after the box is gone. It must agree with the
    // returned value.
    EXPECT_EQ(T7NMessageBoxConfirm::Confirmed(), c.pressOk);
  }
}

TEST_F(MessageBoxesTest, ConfirmationClosedWithoutAButtonIsNoConfirmation) {
  // Starts from the opposite of the expected result, so the test fails if the static state is
  // carried over from one box to the next.
  T7NMessageBoxConfirm::setConfirmed(true);  // left from an earlier box
  duringNextModal<T7NMessageBoxConfirm>([](T7NMessageBoxConfirm& box) {
    EXPECT_FALSE(T7NMessageBoxConfirm::Confirmed());  // reset on opening
    QTest::keyClick(&box, Qt::Key_Escape);
  });
  EXPECT_FALSE(T7NExtensions::CustomConfirm("Delete library", "Delete it?", true));
}

TEST_F(MessageBoxesTest, ConfirmationIsCentredOnTheDisplayWithoutMainWindowElseOverIt) {
  // No main window is open in this first half. The box has to fall back to the first display's
  // available area.
  duringNextModal<T7NMessageBoxConfirm>([](T7NMessageBoxConfirm& box) {
    const QRect area = QGuiApplication::screens().first()->availableGeometry();
    EXPECT_EQ(box.pos(), QPoint(int((area.width() - 304) / 2.0), int((area.height() - 282) / 2.0)));
    QTest::mouseClick(box.CancelButton, Qt::LeftButton);
  });
  T7NExtensions::Confirm("Sure?", true);

  openMainWindow();
  duringNextModal<T7NMessageBoxConfirm>([&](T7NMessageBoxConfirm& box) {
    EXPECT_EQ(box.pos(), centredOver(mainWindow, box.size()));
    QTest::mouseClick(box.CancelButton, Qt::LeftButton);
  });
  T7NExtensions::Confirm("Sure?", true);
}

TEST_F(MessageBoxesTest, CentringInADisplayAreaCutsHalvesTowardZero) {
  T7NMessageBoxConfirm box("Title", "Message");
  // Half of 801 - 304 is 248.5 and becomes 248. In the last row -1000 + 248.5 is -751.5, which
  // gives -751 where rounding down would give -752; vertically 30 + 159.5 becomes 189.
  const QList<QPair<QRect, QPoint>> cases = {
      {QRect(0, 0, 800, 600), QPoint(248, 159)},
      {QRect(0, 0, 801, 600), QPoint(248, 159)},
      {QRect(-1000, 30, 801, 601), QPoint(-751, 189)},  // -751.5 cut toward zero
  };
  for (const auto& [area, position] : cases) {
    T7NExtensions::CenterMeIn(&box, area);
    EXPECT_EQ(box.pos(), position);
  }
}

TEST_F(MessageBoxesTest, AnsweredConfirmationsSetTheResultAsTheButtonsWould) {
  ModalQuestions::Question asked;
  // Captured by reference, so the loop changes what the one answerer replies without registering
  // it again.
  QVariant answer;
  ModalQuestions::setAnswerer([&](const ModalQuestions::Question& question) {
    asked = question;
    return answer;
  });
  // The answer is read as a boolean: 1 confirms as true does, and an invalid QVariant counts as a
  // refusal.
  const QList<QPair<QVariant, bool>> cases = {
      {true, true}, {1, true}, {false, false}, {0, false}, {QVariant(), false}};
  for (const auto& [given, confirmed] : cases) {
    answer = given;
    EXPECT_EQ(T7NExtensions::CustomConfirm("Reset", "Reset all?", false), confirmed) << given.toString().toStdString();
    EXPECT_EQ(T7NMessageBoxConfirm::Confirmed(), confirmed);
  }
  EXPECT_EQ(asked.kind, "T7NMessageBoxConfirm");
  EXPECT_EQ(asked.title, "Reset");
  EXPECT_EQ(asked.text, "Reset all?\n\nThis cannot be undone.");
  // The list starts with the cancelling button, so index 1 is the confirming one and matches the
  // answer value 1.
  EXPECT_EQ(asked.choices, QStringList({"Cancel", "OK"}));
}

// --- Three-way box -----------------------------------------------------------------------------

TEST_F(MessageBoxesTest, ThreeWayReportsTheButtonWhateverItsCaption) {
  // Pairs a button's position with the value it reports: the action gives 2, the alternate 1 and
  // cancel -1. The values do not follow the order of the buttons.
  const QList<QPair<int, int>> buttons = {{0, 2}, {1, 1}, {2, -1}};
  for (const auto& [button, selection] : buttons) {
    // The starting value differs from the expected one in each round: 2 when cancel should give
    // -1, and -1 when 2 or 1 is expected. A click that set nothing would therefore show up.
    T7NMessageBoxThreeWay::setUserSelection(button == 2 ? 2 : -1);  // the opening resets it
    duringNextModal<T7NMessageBoxThreeWay>([button](T7NMessageBoxThreeWay& box) {
      EXPECT_EQ(box.size(), QSize(338, 364));
      EXPECT_EQ(box.TheTitle->text(), "Remove patches");
      EXPECT_EQ(box.ActionButton->caption(), "All");
      EXPECT_EQ(box.alternateActionButton->caption(), "Selected");
      EXPECT_EQ(box.CancelButton->caption(), "Cancel");
      SimpleButton* const pressed[] = {box.ActionButton, box.alternateActionButton, box.CancelButton};
      QTest::mouseClick(pressed[button], Qt::LeftButton);
    });
    // Blanks around the captions are trimmed, as the callback's caption checks show.
    EXPECT_EQ(T7NMessageBoxThreeWay::Ask("Remove patches", "Which?", "  All ", "Selected  "), selection);
    EXPECT_EQ(T7NMessageBoxThreeWay::UserSelection(), selection);
  }
}

// The cancel button ends at the bottom edge and each lower button lies over the one above.
TEST_F(MessageBoxesTest, ThreeWayButtonsAreStackedAlongTheBottom) {
  T7NMessageBoxThreeWay box("Title", "Message", "A", "B");
  // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence the
  // 1.
  EXPECT_EQ(box.CancelButton->geometry().bottom() + 1, box.height());
  // The buttons overlap, and childAt returns the topmost child at a point. These rows therefore
  // tell which button lies over the other and receives the click.
  EXPECT_EQ(box.childAt(10, 285), box.alternateActionButton);
  EXPECT_EQ(box.childAt(10, 324), box.CancelButton);
}

// A third action is a button of its own above Cancel, one button taller, and reports itself.
TEST_F(MessageBoxesTest, ThreeWayWithAnExtraActionStacksItAboveCancelAndReportsIt) {
  // Only the two lowest buttons are tried: the extra action reports 3, and cancel keeps -1
  // although it is now the fourth in the stack.
  const QList<QPair<int, int>> buttons = {{2, 3}, {3, -1}};
  for (const auto& [button, selection] : buttons) {
    duringNextModal<T7NMessageBoxThreeWay>([button](T7NMessageBoxThreeWay& box) {
      // 39 taller than the 364 of the plain box. Cancel moves down by the same 39, from row 324 to
      // row 363, and the extra button takes its former place.
      EXPECT_EQ(box.size(), QSize(338, 403));
      // An assertion rather than an expectation, because the next lines dereference the pointer.
      ASSERT_TRUE(box.extraActionButton);
      EXPECT_EQ(box.extraActionButton->caption(), "Keep");
      EXPECT_EQ(box.CancelButton->geometry().bottom() + 1, box.height());
      EXPECT_EQ(box.childAt(10, 324), box.extraActionButton);
      EXPECT_EQ(box.childAt(10, 363), box.CancelButton);
      SimpleButton* const pressed[] = {box.ActionButton, box.alternateActionButton, box.extraActionButton,
                                       box.CancelButton};
      QTest::mouseClick(pressed[button], Qt::LeftButton);
    });
    EXPECT_EQ(T7NMessageBoxThreeWay::Ask("Confirm", "Unsaved.", "Save", "Discard", {}, " Keep "), selection);
  }
  // Without one there is none.
  T7NMessageBoxThreeWay plain("Title", "Message", "A", "B");
  // The pointer is null in a box with two actions, so code using it has to check first.
  EXPECT_EQ(plain.extraActionButton, nullptr);
}

TEST_F(MessageBoxesTest, ThreeWayClosedWithoutAButtonIsCancel) {
  // Seeded with the main action's value: a stale 2 would otherwise be reported as if the user had
  // chosen it.
  T7NMessageBoxThreeWay::setUserSelection(2);
  duringNextModal<T7NMessageBoxThreeWay>([](T7NMessageBoxThreeWay& box) { QTest::keyClick(&box, Qt::Key_Escape); });
  EXPECT_EQ(T7NMessageBoxThreeWay::Ask("Export selection", "Export which?", "All", "Selected"), -1);
}

TEST_F(MessageBoxesTest, AnsweredThreeWayQuestionsTakeOnlyTheButtonsValues) {
  QVariant answer;
  ModalQuestions::Question asked;
  ModalQuestions::setAnswerer([&](const ModalQuestions::Question& question) {
    asked = question;
    return answer;
  });
  // Just 2 and 1 pass through as choices. The remaining answers, 0 and 7 as well as an invalid
  // QVariant, end as -1, so an unknown answer never triggers an action.
  const QList<QPair<QVariant, int>> cases = {{2, 2}, {1, 1}, {-1, -1}, {0, -1}, {7, -1}, {QVariant(), -1}};
  for (const auto& [given, selection] : cases) {
    answer = given;
    EXPECT_EQ(T7NMessageBoxThreeWay::Ask("Resume options", "Resume?", "All", "Selected"), selection);
  }
  EXPECT_EQ(asked.kind, "T7NMessageBoxThreeWay");
  EXPECT_EQ(asked.choices, QStringList({"All", "Selected", "Cancel"}));
}

// --- Download notice ---------------------------------------------------------------------------

// Download opens the page set for it, when it is a web address, and leaves the notice open.
TEST_F(MessageBoxesTest, DownloadNoticeNamesTheVersionOpensTheDownloadPageAndClosesWithOk) {
  openMainWindow();
  UrlRecorder browser;
  for (const char* scheme : {"http", "https", "file"}) QDesktopServices::setUrlHandler(scheme, &browser, "open");
  QStringList screens;
  // Flattens a reported screen to one line, its title, class name, window class and single
  // parameter joined by bars, so that one comparison at the end covers both the content and the
  // number of reports.
  GA4::setScreenRecorder([&](const QString& title, const QString& className, QWidget* window,
                             const GA4::Parameters& parameters) {
    ASSERT_EQ(parameters.size(), 1);
    screens << QStringList{title, className, window->metaObject()->className(), parameters[0].first,
                           parameters[0].second.toString()}
                   .join('|');
  });
  bool seen = false;
  duringNextModal<DownloadAvailable>([&](DownloadAvailable& notice) {
    seen = true;
    EXPECT_EQ(notice.size(), QSize(304, 332));
    EXPECT_EQ(notice.pos(), centredOver(mainWindow, notice.size()));
    EXPECT_EQ(notice.TheTitle->text(), "UPDATE AVAILABLE");
    EXPECT_EQ(notice.theMessage->text(),
              "Version 2026.11.20 (241) Is available for download.\n\nYou can download to upgrade now or check for "
              "updates at any time from the settings tab.\n");
    EXPECT_EQ(notice.ManageAccountButton->caption(), "Download");
    EXPECT_EQ(notice.SimpleButton1->caption(), "OK");
    // The file address comes first and must open nothing; the web address opens once, trimmed.
    // Both are set while the notice is already open, so the button has to read the address when it
    // is clicked.
    for (const QString& address : QStringList{"file:///etc/passwd", " https://example.test/download "}) {
      OEMControl::setDownloadPageURL(address);
      QTest::mouseClick(notice.ManageAccountButton, Qt::LeftButton);
    }
    EXPECT_EQ(browser.opened, QStringList{"https://example.test/download"});
    EXPECT_TRUE(notice.isVisible());
    QTest::mouseClick(notice.SimpleButton1, Qt::LeftButton);
  });
  DownloadAvailable::Announce("2026.11.20 (241)");
  EXPECT_TRUE(seen);
  EXPECT_EQ(screens, QStringList{"DownLoadAvailable|Update Available|DownloadAvailable|value|2026.11.20 (241)"});
  // The recorder holds a reference to the local list, so it is removed before the list goes out of
  // scope. The download address and the URL handlers are shared state as well and are put back for
  // the tests that follow.
  GA4::setScreenRecorder({});
  OEMControl::reset();
  for (const char* scheme : {"http", "https", "file"}) QDesktopServices::unsetUrlHandler(scheme);
}

TEST_F(MessageBoxesTest, DownloadNoticeIsAskedAsAModalQuestion) {
  QList<ModalQuestions::Question> asked;
  ModalQuestions::setAnswerer([&](const ModalQuestions::Question& question) {
    asked << question;
    // An invalid answer presses neither button. The notice still has to return, having asked
    // exactly once.
    return QVariant();
  });
  DownloadAvailable::Announce("2026.03.05 (7)");
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].kind, "DownloadAvailable");
  EXPECT_TRUE(asked[0].text.startsWith("Version 2026.03.05 (7) Is available"));
  EXPECT_EQ(asked[0].choices, QStringList({"Download", "OK"}));
}

}  // namespace
