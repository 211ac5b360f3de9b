// Pictures of every box and of the tolerance popover in the light and the dark appearance.
#include "colour/CMLab.h"
#include "colour/T7NCMProfiles.h"
#include "controls/OrvelTextField.h"
#include "dialogs/DownloadAvailable.h"
#include "dialogs/T7NLabDialogue.h"
#include "dialogs/T7NMessageBox.h"
#include "dialogs/T7NMessageBoxConfirm.h"
#include "dialogs/T7NMessageBoxThreeWay.h"
#include "dialogs/T7NNameBox.h"
#include "dialogs/ToleranceUpdateDialogue.h"
#include "library_store/SpotColorLibrary.h"
#include "support/ScreenshotsFixture.h"
#include "texts/Translations.h"

namespace {

// Each test builds one box with fixed sample texts and hands it to the fixture's save together
// with the name its picture goes by. The suite is instantiated over false and true, so a test body
// runs twice, once for each appearance, and names no appearance itself. The names given to save
// differ from one another across the tests. The bodies check nothing themselves, so what they fix
// is the input: texts, captions, sizes and the state a box is in when pictured. Two tests need
// more than a box: the Lab entry starts and resets colour management around its picture, and the
// popover needs a shown window with an anchor in it.
class DialogScreenshotsTest : public ScreenshotsFixture {};

TEST_P(DialogScreenshotsTest, MessageBox) {
  T7NMessageBox box("Update available",
                    "Version 2026.12 of Vexo Orvel 2 is available.\n\nIt brings faster strip scans and the new "
                    "G7 summary.",
                    "What's new", "https://example.test/whats-new");
  save(box, "message-box");
}

TEST_P(DialogScreenshotsTest, ConfirmationBox) {
  // Made with title and message alone, so the picture shows the captions the box uses by itself;
  // the titled boxes below pass both captions and a final true.
  T7NMessageBoxConfirm box("Confirm", "Delete the colour bar \"Cover 2291\"?\n\nThis cannot be undone.");
  save(box, "confirmation-box");
}

// Titled inside, as the sign-out question is asked, and the box that tells a change the portal
// never answered.
TEST_P(DialogScreenshotsTest, TitledConfirmationAndNotConfirmedBoxes) {
  T7NMessageBoxConfirm question("Sign out of Vexo Orvel?", "Your saved sign-in will be removed from this computer.",
                                "Sign out", "Cancel", true);
  save(question, "sign-out-box");
  T7NMessageBox told("Not confirmed",
                     "The portal did not answer in time, so the change may have been made there all the same. The "
                     "library will show what the portal holds after the next synchronization: look at it once the "
                     "title bar says \"Data synchronized\", and make the change again only if it is missing.",
                     {}, {});
  save(told, "not-confirmed-box");
}

TEST_P(DialogScreenshotsTest, ThreeWayBox) {
  // Only two captions are passed, so the third button shows the text the box gives it when none is
  // named.
  T7NMessageBoxThreeWay box("Remove patches", "Remove the selected patch or all patches?\n\nThis cannot be undone.",
                            "Selected", "All");
  save(box, "three-way-box");
}

// The boxes about sheets kept for a later start, with their longest texts: a folder path, two
// sentences of what stays, a sheet told by its bar, patches and time.
TEST_P(DialogScreenshotsTest, KeptSheetBoxes) {
  const QString folder = QStringLiteral("/home/press-operator/.local/share/Vexo Orvel 2");
  // The inner fill runs first: the count 3 and the folder go into the sentence about waiting
  // sheets, the sync sentence is joined on after a blank line, and the result becomes the single
  // argument of the outer text.
  T7NMessageBoxConfirm exit(
      Translations::kQuitWithoutSignIn(),
      Translations::fill(Translations::kQuitWithoutSignInLeaves(),
                         Translations::fill(Translations::kKeptSheetsWait(), 3, folder) + "\n\n" +
                             Translations::kPortalSyncStops()),
      Translations::kQuit(), Translations::kBackToSignIn(), true);
  save(exit, "exit-without-sign-in");
  // Three fills nest here. The innermost takes 3, 6 and the time, its result is the third argument
  // beside the sheet and bar names, and that whole sentence is then set into the box's message.
  T7NMessageBoxConfirm waits(
      Translations::kUnsavedSheetWaitsTitle(),
      Translations::fill(Translations::kUnsavedSheetWaits(),
                         Translations::fill(Translations::kUnsavedSheetNamedOnBar(), "Sheet K1", "Bar Six",
                                            Translations::fill(Translations::kUnsavedSheetMeasured(), 3, 6,
                                                               "2027-01-01 01:40:07"))),
      Translations::kRestoreItNow(), Translations::kLater(), true);
  save(waits, "kept-sheet-waits");
  // The reason passed to the first fill ends in its own blank line, while the waiting-sheets
  // paragraph is joined on outside that fill with a separate one.
  T7NMessageBox cannot("Vexo Orvel 2",
                       Translations::fill(Translations::kCannotKeepSheet(),
                                          "The disk is full. Free some space on it, or choose another disk, and save "
                                          "again.\n\n",
                                          folder) +
                           "\n\n" + Translations::fill(Translations::kKeptSheetsWait(), 20, folder),
                       {}, {});
  save(cannot, "kept-sheet-cannot-be-kept");
}

TEST_P(DialogScreenshotsTest, NameBox) {
  T7NNameBox box("Save colour bar", "Enter a name for the colour bar.", "Cover 2291", {"cover 2290"});
  save(box, "name-box");
}

TEST_P(DialogScreenshotsTest, DownloadNotice) {
  DownloadAvailable notice("2026.11.20 (241)");
  save(notice, "download-notice");
}

TEST_P(DialogScreenshotsTest, LabEntry) {
  T7NCM::Initialize();  // the swatch's screen colour
  auto library = std::make_shared<SpotColorLibrary>();
  library->Colors = {std::make_shared<CMLab>(30, 20, -60, "D50", "2")};
  T7NLabDialogue dialogue(library);
  // A tab-separated row set as the name is split over the dialogue's fields: the name becomes
  // "Warm Red" and L, a and b become 50.5, 62 and 41, so one call fills the whole picture.
  dialogue.theName->setText("Warm Red\t50.5\t62\t41");
  save(dialogue, "lab-entry");
  T7NCM::resetColourManagement();
}

TEST_P(DialogScreenshotsTest, TolerancePopover) {
  auto window = host(500, 420);
  auto* anchor = new QWidget(window.get());
  // The anchor covers y 360 to 390 in a window 420 high, which leaves 360 pixels above it for a
  // popover that opens upwards. Its middle, x 250, is the middle of the 500 wide window.
  anchor->setGeometry(230, 360, 40, 30);
  showAndWait(*window);
  auto* popover = new ToleranceUpdateDialogue(window.get());
  popover->showAbove(anchor);
  save(*popover, "tolerance-popover");
}

INSTANTIATE_TEST_SUITE_P(Appearances, DialogScreenshotsTest, ::testing::Values(false, true), appearanceName);

}  // namespace
