// The library page's import, export and clipboard commands against the stand-in portal: what
// the user is asked and told, what the portal and the files hold afterwards, and a portal that
// refuses, stalls or hangs up during an import.
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QWidget>
#include <cerrno>

#include "io/AdobeColor.h"
#include "libraries/LibraryManagerFiles.h"
#include "platform/GA4.h"
#include "platform/ModalQuestions.h"
#include "platform/WriteFailure.h"
#include "portal/QVDPortalLibraries.h"
#include "support/FileSizeLimit.h"
#include "support/PortalFixture.h"
#include "LibraryFilesFixture.h"

using namespace LibraryManagerFiles;

namespace {

using Fault = PortalStandIn::Fault;

// Signed in to the demo workspace with the store started on a fresh folder; questions answered
// from `answers` by kind and every message written down as "title / text".
class LibraryManagerFilesTest : public PortalTest, public LibraryFileMakers {
protected:
  // Sign-in comes before the answerer and the recorder are installed, so whatever it asks or
  // reports stays out of the lists below and a test starts with them empty.
  void SetUp() override {
    PortalTest::SetUp();
    SpotColorLibrary::reset();
    SpotColorLibrary::Init();
    T7NCM::setDefaultTolerance(std::make_shared<T7NCM::ToleranceSet>());
    QString message;
    ASSERT_TRUE(signIn(message)) << message.toStdString();
    // A kind without an entry in `answers` gets an invalid QVariant back, which the commands take
    // as cancelling: a test that sets no "open-file" answer has chosen no file.
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      asked << question.kind;
      if (question.kind == "message") messages << question.title + " / " + question.text;
      if (question.kind == "save-file") {
        proposedNames << question.text;
        saveTitles << question.title;
      }
      return answers.value(question.kind);
    });
    // An event becomes one line, "name key=value key=value", with the parameters in the order they
    // were sent, so a comparison with that line checks their order too.
    GA4::setEventRecorder([this](const QString& name, const GA4::Parameters& parameters) {
      QStringList pairs;
      for (const auto& [key, value] : parameters) pairs << key + "=" + value.toString();
      events << name + " " + pairs.join(" ");
    });
  }
  // The store's refresh has to end before the base class takes its fixture down; one that does not
  // end fails the test here.
  void TearDown() override {
    EXPECT_TRUE(refreshFinishes());
    PortalTest::TearDown();
  }

  // A library file of `count` Lab colours followed by `repeats` repeated records of the first.
  QString libraryFile(const QString& name, int count, int repeats = 0) {
    const QString file = path(name);
    SpotColorLibrary library(file, false);
    QList<std::shared_ptr<CMColor>> colours;
    // Lightness runs from 20 to 89 and starts again, Ink 70 being as light as Ink 0, so a file of
    // any size stays within the Lab range. Such colours still count as different ones; only the
    // records added below are repeats.
    for (int i = 0; i < count; ++i) colours << lab(QString("Ink %1").arg(i), 20 + i % 70);
    QString error;
    EXPECT_EQ(library.AddColorsToLocalCache(colours, error), count) << error.toStdString();
    auto db = library.getDB();
    // The repeats are written by SQL, past the library's own adding. Each copies the id, data and
    // type of the first row and differs from it in the name column alone.
    for (int i = 0; i < repeats; ++i)
      db->exec("insert into colors (id, name, data, type) select id, name || ' again', data, type from colors where rowid = 1");
    // The helper lets go of the file before handing out its path, because the import opens the
    // same file itself.
    library.disconnect();
    return file;
  }
  // Read afresh from the portal's own store at each call, not from the local libraries, so it
  // shows what really arrived there or was removed.
  QJsonArray portalLibraries() { return mPortal->store().libraries(mDemo.workspaceID, PortalStandIn::kColorLibraries); }

  // Joining lets one comparison cover the number, order and text of the entries, and a failure
  // prints them all. An empty list gives an empty string.
  static std::string joined(const QStringList& texts) { return texts.join(" | ").toStdString(); }

  // Keyed by the question's kind; the value is a file path for the file dialogs and a button
  // number for the three-way question.
  QHash<QString, QVariant> answers;
  // `asked` takes the kind of each question including plain messages, so {"message"} alone proves
  // that no file dialog was opened.
  QStringList asked, messages, proposedNames, saveTitles, events;
};

TEST_F(LibraryManagerFilesTest, AnImportedLibraryFileBecomesAWorkspaceLibraryAndTheRepeatsAreReported) {
  setRequestTimeout(30000);  // the stand-in stores each colour on its own
  answers["open-file"] = libraryFile("Spot Inks.vexo", 250, 3);
  QWidget page;
  // Both samples start at the value the test does not want, so it fails as well if the upload
  // request never reaches the observer.
  bool busy = false, enabledWhileSent = true, busyWhileSent = false;
  mPortal->setRequestObserver([&](const PortalStandIn::Request& request) {
    // Other requests pass through the same observer; without this check they would overwrite what
    // was sampled during the upload.
    if (!request.path.endsWith("/imports/normalized")) return;
    enabledWhileSent = page.isEnabled();
    busyWhileSent = busy;
  });
  ImportColors(portalClient(), &page, true, &busy);

  // The message has no title, hence the text beginning with the bare separator.
  EXPECT_EQ(joined(messages), " / 250 colors were imported into “Spot Inks”.\n"
                              "3 repeated records already present in the file were ignored.");
  // The counts have to add up: 253 records read, less 3 repeats, leaves 250 imported.
  EXPECT_EQ(joined(events), "import_libraries library_size=250 import_count=250 source_record_count=253 "
                            "ignored_duplicate_count=3 file_format=VEXO");
  EXPECT_FALSE(enabledWhileSent);
  EXPECT_TRUE(busyWhileSent);  // a reading that arrives meanwhile is not taken
  EXPECT_TRUE(page.isEnabled());
  EXPECT_FALSE(busy);
  ASSERT_EQ(portalLibraries().size(), 1);
  EXPECT_EQ(portalLibraries()[0].toObject().value("display_name").toString(), "Spot Inks");
  EXPECT_EQ(portalLibraries()[0].toObject().value("color_count").toInteger(), 250);
  // This asks the local store, not the portal: the name is taken there too by the time the import
  // returns.
  EXPECT_FALSE(SpotColorLibrary::CanAddLibraryWithName("Spot Inks"));

  // The same file again gets the next free name; a page disabled before stays disabled.
  messages.clear();
  page.setEnabled(false);
  ImportColors(portalClient(), &page, true, &busy);
  EXPECT_TRUE(messages.value(0).contains("“Spot Inks v1”")) << messages.join("|").toStdString();
  EXPECT_FALSE(page.isEnabled());
  EXPECT_FALSE(busy);
}

TEST_F(LibraryManagerFilesTest, AnImportIsRefusedBeforeAnyDialogWithoutTheRightAndNothingHappensWhenCancelled) {
  QWidget page;
  ImportColors(portalClient(), &page, true);  // cancelled: no file chosen
  EXPECT_EQ(asked, QStringList({"open-file"}));
  EXPECT_TRUE(messages.isEmpty());

  answers["open-file"] = path("Notes.txt");
  // An empty file will do, since the refusal expected here is about the kind of file and not its
  // content.
  QFile(path("Notes.txt")).open(QIODevice::WriteOnly);
  ImportColors(portalClient(), &page, true);
  // The file holds a proper colour, but nothing stands before its suffix, and the new library
  // takes its name from that part, as "Spot Inks.vexo" gives "Spot Inks".
  answers["open-file"] = libraryFile(".vexo", 1);
  ImportColors(portalClient(), &page, true);
  EXPECT_EQ(joined(messages), "Cannot import / Only CxF and Vexo Orvel library files are supported. | "
                              "Cannot import / The imported library needs a valid file name.");

  // The "open-file" answer is still set from above, so a dialog opened in spite of the missing
  // right would show up in `asked`.
  asked.clear();
  messages.clear();
  ImportColors(portalClient(), &page, false);
  EXPECT_EQ(asked, QStringList({"message"}));
  EXPECT_TRUE(messages.value(0).startsWith("Cannot import / Library files can only be imported into a workspace where"));
  EXPECT_TRUE(portalLibraries().isEmpty());
  EXPECT_TRUE(events.isEmpty());
}

TEST_F(LibraryManagerFilesTest, AnUploadThatFailsRemovesTheNewLibraryAndSaysWhy) {
  // Short, so that the stalled case ends after half a second.
  setRequestTimeout(500);
  QWidget page;
  answers["open-file"] = libraryFile("Spot Inks.vexo", 5);
  // The file has 5 colours, so a reply of success that confirms 4 is a failure too: the count
  // decides, not the status alone. A stall gets a text of its own because the portal may have
  // stored the colours without the answer arriving.
  const struct {
    const char* what;
    Fault fault;
    QString message;  // empty: the transport's own description
  } cases[] = {
      {"server error", {Fault::Kind::Status, 500, R"({"message":"Storage is unavailable."})"}, "Storage is unavailable."},
      {"refused", {Fault::Kind::Status, 403, R"({"message":"You may not change the libraries of this workspace."})"},
       "You may not change the libraries of this workspace."},
      {"fewer confirmed", {Fault::Kind::Status, 201, R"({"imported_count":4})"}, "The portal confirmed 4 of 5 imported colors."},
      {"stalled past the time-out", {Fault::Kind::Stall},
       "The portal did not answer in time, so the change may have been made there all the same. The library will "
       "show what the portal holds after the next synchronization: look at it once the title bar says \"Data "
       "synchronized\", and make the change again only if it is missing."},
      {"hung up", {Fault::Kind::Drop}, {}},
  };
  for (const auto& c : cases) {
    messages.clear();
    // Only the upload is made to fail. Creating the library before it and removing it afterwards
    // still work, which is what the checks below rely on.
    mPortal->setFault(PortalStandIn::kImportsPost, c.fault);
    ImportColors(portalClient(), &page, true);
    ASSERT_EQ(messages.size(), 1) << c.what;
    if (c.message.isEmpty())
      EXPECT_TRUE(messages[0].startsWith("Cannot import / ")) << c.what;
    else
      EXPECT_EQ(messages[0].toStdString(), ("Cannot import / " + c.message).toStdString()) << c.what;
    EXPECT_TRUE(portalLibraries().isEmpty()) << c.what;
    // The name must be free locally as well as on the portal, or the next round would import under
    // another name.
    EXPECT_TRUE(SpotColorLibrary::CanAddLibraryWithName("Spot Inks")) << c.what;
    EXPECT_TRUE(page.isEnabled()) << c.what;
    mPortal->clearFaults();
  }

  // The removal refused too: the library stays and the message says so.
  messages.clear();
  mPortal->setFault(PortalStandIn::kImportsPost, {Fault::Kind::Status, 500, R"({"message":"Down."})"});
  // With the removal failing as well, the first reason is kept and the advice about the leftover
  // library is added to it.
  mPortal->setFault(PortalStandIn::kColorLibrariesDelete, {Fault::Kind::Status, 500, R"({"message":"Down."})"});
  ImportColors(portalClient(), &page, true);
  EXPECT_EQ(joined(messages), "Cannot import / Down. The incomplete library could not be removed automatically; "
                              "refresh the workspace before trying again.");
  EXPECT_EQ(portalLibraries().size(), 1);
  // Covers all the imports of this test: a failed one sends no event.
  EXPECT_TRUE(events.isEmpty());
}

TEST_F(LibraryManagerFilesTest, MoreThanTenThousandColoursAreRefusedAndTheNewLibraryRemoved) {
  QWidget page;
  // Built from the constant, so the file stays exactly one colour over the limit if that changes.
  answers["open-file"] = libraryFile("Large.vexo", QVDPortal::kMaxImportedColors + 1);
  ImportColors(portalClient(), &page, true);
  EXPECT_EQ(joined(messages), "Cannot import / The workspace library import is incomplete.");
  EXPECT_TRUE(portalLibraries().isEmpty());
}

TEST_F(LibraryManagerFilesTest, AnExportAsksWhichColoursWhenSomeAreSelectedAndProposesTheLibrarysName) {
  auto library = SpotColorLibrary::createLibrary("Spot");
  QList<std::shared_ptr<CMColor>> colours;
  for (int i = 0; i < 10; ++i) colours << lab(QString("Ink %1").arg(i), 20 + i);
  for (const auto& colour : colours) ASSERT_TRUE(library->addColor(colour));
  // The display name differs from the local name "Spot" and has characters unfit for a file name:
  // "Spot: A/B" is proposed as "Spot- A-B.ase", with ':' and '/' each turned into '-'.
  ASSERT_TRUE(library->SetPortalMetadata("lib-9", mDemo.workspaceID, "Spot: A/B", false, true, "r-c10"));
  const QString ase = path("Export.ase");
  answers["save-file"] = ase;

  // False means the command was not taken, and it is returned before anything is asked, although
  // colours are selected.
  EXPECT_FALSE(Export({library, {colours[7], colours[2]}, false}, ExportFormat::ASE));
  EXPECT_TRUE(asked.isEmpty());

  // Answer 1 writes the selected colours in the order they were passed, 7 before 2; answer 2
  // writes the library from its start, Ink 0 and Ink 1. Comparing two names is enough to tell them
  // apart.
  for (const auto& [answer, names] : {std::pair{1, QStringList({"Ink 7", "Ink 2"})}, std::pair{2, QStringList({"Ink 0", "Ink 1"})}}) {
    answers["T7NMessageBoxThreeWay"] = answer;
    EXPECT_TRUE(Export({library, {colours[7], colours[2]}, true}, ExportFormat::ASE));
    QFile written(ase);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const AdobeColor read(written.readAll(), "Export.ase");
    QStringList readNames;
    for (const auto& block : read.ColorBlocks) readNames << block.Name;
    EXPECT_EQ(readNames.mid(0, 2), names);
  }
  EXPECT_EQ(proposedNames.value(0), "Spot- A-B.ase");
  EXPECT_EQ(saveTitles.value(0), "Specify a name and location where you wish to save this library");

  asked.clear();
  // Dismissing the question ends the export before the save dialog, yet Export still returns true,
  // because the command was handled.
  answers["T7NMessageBoxThreeWay"] = -1;
  const QByteArray before = digest(ase);
  EXPECT_TRUE(Export({library, {colours[1]}, true}, ExportFormat::ASE));
  EXPECT_EQ(asked, QStringList({"T7NMessageBoxThreeWay"}));
  EXPECT_EQ(digest(ase), before);
}

TEST_F(LibraryManagerFilesTest, AnEmptyLibraryOrAFullDiskIsToldAndTheEarlierFileStays) {
  auto empty = SpotColorLibrary::createLibrary("Empty");
  answers["save-file"] = path("Empty.cxf");
  EXPECT_TRUE(Export({empty, {}, true}, ExportFormat::CxF3));
  EXPECT_EQ(joined(messages), "Cannot export / There are no colors in this library to export");
  EXPECT_FALSE(QFile::exists(path("Empty.cxf")));

  auto inks = SpotColorLibrary::createLibrary("Inks");
  QList<std::shared_ptr<CMColor>> colours;
  // The values run from 0.1 to 0.2999, all different, and 2000 colours make a file far larger than
  // the limit set below.
  for (int i = 0; i < 2000; ++i) colours << spectral(QString("Ink %1").arg(i), 0.1 + i * 1e-4);
  QString error;
  ASSERT_EQ(inks->AddColorsToLocalCache(colours, error), 2000) << error.toStdString();
  messages.clear();
  for (const auto& [format, name] : {std::pair{ExportFormat::ASE, "Inks.ase"}, std::pair{ExportFormat::Library, "Inks.vexo"},
                                     std::pair{ExportFormat::CxF3, "Inks.cxf"}}) {
    answers["save-file"] = path(name);
    ASSERT_TRUE(Export({inks, {}, true}, format));
    const QByteArray before = digest(path(name));
    {
      // The limit lasts for this block only, so the next format's first export is written in full
      // and gives its digest to compare with.
      const FileSizeLimit fullDisk(4096);
      EXPECT_TRUE(Export({inks, {}, true}, format));
    }
    EXPECT_EQ(digest(path(name)), before) << name;
  }
  // One message for each format, from the limited export; the first, complete exports say nothing.
  ASSERT_EQ(messages.size(), 3);
  for (const QString& message : messages) EXPECT_TRUE(message.startsWith("Could not save / ")) << message.toStdString();
}

// Each export kind that cannot be written says so under the one title of a failed write, with
// the system's reason in the user's words, and leaves no file behind.
TEST_F(LibraryManagerFilesTest, EveryExportKindThatCannotBeWrittenSaysWhy) {
  auto inks = SpotColorLibrary::createLibrary("Inks");
  QList<std::shared_ptr<CMColor>> colours;
  for (int i = 0; i < 2000; ++i) colours << spectral(QString("Ink %1").arg(i), 0.1 + i * 1e-4);
  QString error;
  ASSERT_EQ(inks->AddColorsToLocalCache(colours, error), 2000) << error.toStdString();
  // A file where the chosen folder should be: nothing can be made inside it.
  QFile blocker(path("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // "gone" is never created, "blocker" is a plain file used as a folder, and "full" exists but the
  // size limit stops the writing there. The limit is on for all three, but the first two fail
  // before size matters.
  const struct {
    const char* where;
    int reason;
  } failures[] = {{"gone/Inks", ENOENT}, {"blocker/Inks", ENOTDIR}, {"full/Inks", EFBIG}};
  ASSERT_TRUE(QDir().mkpath(path("full")));
  for (const auto& [format, suffix] : {std::pair{ExportFormat::ASE, ".ase"}, std::pair{ExportFormat::Library, ".vexo"},
                                       std::pair{ExportFormat::CxF3, ".cxf"}}) {
    for (const auto& failure : failures) {
      const QString file = path(failure.where + QString(suffix));
      SCOPED_TRACE(file.toStdString());
      answers["save-file"] = file;
      messages.clear();
      {
        const FileSizeLimit fullDisk(4096);
        EXPECT_TRUE(Export({inks, {}, true}, format));
      }
      // The reason's wording is taken from WriteFailure, so this checks that the right error
      // number gets through for each format.
      EXPECT_EQ(joined(messages), ("Could not save / There was a problem saving this file\n\n" +
                                   WriteFailure::describe(failure.reason)).toStdString());
    }
  }
  // Hidden files are listed too, so a partly written temporary file left behind would be noticed.
  EXPECT_EQ(QDir(path("full")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(LibraryManagerFilesTest, ACopyPastesBackAndAReadOnlyLibraryIsToldOnce) {
  auto source = SpotColorLibrary::createLibrary("Source");
  const QList<std::shared_ptr<CMColor>> colours{lab("Red", 50.125, 60, 30),
                                                lab("Blue", 30, 10, -60.5)};
  for (const auto& colour : colours) ASSERT_TRUE(source->addColor(colour));
  // German writes 50,125 where C writes 50.125; the copied text has to read back to the same
  // numbers under either default.
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
    QLocale::setDefault(locale);
    // Each of these three calls breaks one condition: the key text, the flag, and a list that is
    // not empty.
    EXPECT_FALSE(CopyColours("a", true, colours));
    EXPECT_FALSE(CopyColours("~", false, colours));
    EXPECT_FALSE(CopyColours("~", true, {}));
    ASSERT_TRUE(CopyColours("~", true, colours));
    auto target = SpotColorLibrary::createLibrary("Target " + locale.name());
    int shown = 0;
    ASSERT_TRUE(PasteColours(true, target, [&] { ++shown; }));
    // The callback runs once for the whole paste, not once for each of the two colours.
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(target->Colors.size(), 2);
    EXPECT_EQ(target->Colors[1]->name, "Blue");
    EXPECT_EQ(target->Colors[1]->GetCoordinates(), QList<double>({30, 10, -60.5}));
  }
  // The default locale belongs to the whole process, so it is put back for what follows.
  QLocale::setDefault(QLocale::c());
  EXPECT_TRUE(messages.isEmpty());

  // A portal library the account may not change refuses every line: one message.
  auto readOnly = SpotColorLibrary::createLibrary("Read only");
  ASSERT_TRUE(readOnly->SetPortalMetadata("lib-x", mDemo.workspaceID, "Read only", true, false, "r-c0"));
  // Two lines carry numbers that are no use as coordinates, "nan" and 1e400, which is beyond the
  // range of a double. They must not add messages of their own to the one about the library.
  QGuiApplication::clipboard()->setText("Red\t50\t60\t30\nBlue\tnan\t1\t2\nGreen\t1e400\t1\t2\nGrey\t50\t0\t0");
  EXPECT_TRUE(PasteColours(true, readOnly, {}));
  EXPECT_EQ(joined(messages), "Cannot add / This library is read-only for the signed-in account.");
  EXPECT_TRUE(readOnly->Colors.isEmpty());

  // Text of blanks and line breaks holds no colour, so the paste is not taken and returns false,
  // unlike the refused one above.
  QGuiApplication::clipboard()->setText(" \n ");
  EXPECT_FALSE(PasteColours(true, source, {}));
  EXPECT_FALSE(PasteColours(true, nullptr, {}));
}

}  // namespace
