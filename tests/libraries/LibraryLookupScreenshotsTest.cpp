// Pictures of the library lookup at the tools panel's size, in both appearances: a reading
// against a local library, and against a library of the stand-in colour-library server.
#include <QTest>

#include "LibraryLookupFixture.h"
#include "LibraryServerStandIn.h"
#include "controls/ListBox.h"
#include "controls/OrvelTextField.h"
#include "controls/SimpleButton.h"
#include "library_server/T7NServerSocket.h"
#include "support/ScreenshotsFixture.h"

namespace {

using LibraryLookupScreenshots = ScreenshotsOf<LibraryLookupTest>;

// Both pictures show these five colours, and the server picture waits for exactly five rows, so a
// change in their number has to be made there too.
QList<std::shared_ptr<CMColor>> inks() {
  return {LibraryLookupTest::named("Warm Red", 52.1, 68.4, 52.0), LibraryLookupTest::named("Reflex Blue", 24.6, 18.9, -61.2),
          LibraryLookupTest::named("Process Yellow", 89.2, -4.6, 93.5), LibraryLookupTest::named("Light Grey", 78.5, 0.4, -1.2),
          LibraryLookupTest::named("Green 354", 58.1, -64.3, 35.2)};
}

// No server is involved: the library is picked and the reading set before the picture is taken, so
// the list shows in order of nearness.
TEST_P(LibraryLookupScreenshots, LocalSource) {
  open({1420, 647});
  pickLibrary("Brand Inks", inks());
  lookup->SetMeasurement(reading(0.5));
  save(*lookup, QStringLiteral("library-lookup-local"));
}

TEST_P(LibraryLookupScreenshots, ServerSource) {
  LibraryServerStandIn server(QDir(Folders::applicationData()).filePath("server"));
  server.addAccount("ann", "pw-ann", false);
  ASSERT_TRUE(server.start());
  ASSERT_TRUE(server.shelf().create("Press Inks"));
  ASSERT_EQ(server.shelf().addColours("Press Inks", inks()), 0);
  // This library stays empty; it is there so that the server's list shows two rows, the number
  // awaited below.
  ASSERT_TRUE(server.shelf().create("Brand"));
  // Stored before `open`, because the tool picks its source page when it is made; 1 is the server.
  preferences->IntegerValue("librarylookup", 1);
  open({1420, 647});
  lookup->SelectedServerAddress->setText(server.address());
  lookup->serverUserName->setText("ann");
  lookup->ServerPassword->setText("pw-ann");
  lookup->ReloadServerLibraryButton->Press();
  ASSERT_TRUE(QTest::qWaitFor([&] { return lookup->serverLibraryList->count() == 2; }, 5000));
  lookup->serverLibraryList->setCurrentRow(0);
  // Libraries and colours arrive through the event loop, so each is awaited before the next step
  // builds on it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return lookup->ServerColorLIst->RowCount() == 5; }, 5000));
  lookup->SetMeasurement(reading(0.5));
  const QRect first = lookup->ServerColorLIst->visualRect(lookup->ServerColorLIst->model()->index(0, 0));
  // The first row is clicked after the reading has ordered the list, so the picture shows the
  // nearest colour compared.
  QTest::mouseClick(lookup->ServerColorLIst->viewport(), Qt::LeftButton, {}, first.center());
  save(*lookup, QStringLiteral("library-lookup-server"));
  // A login or connection that failed would have left a message here.
  EXPECT_TRUE(takeMessages().isEmpty());
}

// The Boolean parameter runs each picture once per appearance.
INSTANTIATE_TEST_SUITE_P(Appearances, LibraryLookupScreenshots, ::testing::Bool(), appearanceName);

}  // namespace
