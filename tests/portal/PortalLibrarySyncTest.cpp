// The portal libraries' sync steps and the reconciliation of registered files, against the
// stand-in portal with its HTTPS downloads and a portal cache in a temporary folder.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <csignal>
#include <limits>
#include <sys/resource.h>

#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour_views/SpotLibraryListBox.h"
#include "library_store/SpotColorLibrary.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalLibrarySyncModule.h"
#include "portal/QVDPortalManagedLibraries.h"
#include "support/PortalFixture.h"

namespace {

using QVDPortal::LibrarySync::kManagedInUse;
using Fault = PortalStandIn::Fault;

QString sha256(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

class PortalLibrarySyncTest : public PortalTest {
protected:
  void SetUp() override {
    PortalTest::SetUp();
    setCondition(T7NCM::MeasurementModes::M0);
    SpotColorLibrary::setPortalState(&portalState());
    SpotColorLibrary::Init();
    startTrustedDownloads();
    if (HasFatalFailure()) return;
  }

  static void setCondition(T7NCM::MeasurementModes mode) {
    auto tolerances = std::make_shared<T7NCM::ToleranceSet>();
    tolerances->defaultMCondition = mode;
    T7NCM::setDefaultTolerance(tolerances);
  }

  // A library file of our own format holding `count` Lab colours, as the portal serves one.
  QByteArray vexoBytes(int count, const QString& name = "artifact") {
    const QString file = path(name + ".vexo");
    {
      SpotColorLibrary library(file);
      QList<std::shared_ptr<CMColor>> colours;
      for (int i = 0; i < count; ++i) {
        auto lab = std::make_shared<CMLab>(20 + i % 60, i % 50, -(i % 40), "D50", "2");
        lab->name = QStringLiteral("Ink %1").arg(i);
        colours << lab;
      }
      QString error;
      EXPECT_EQ(library.AddColorsToLocalCache(colours, error), count) << error.toStdString();
      library.disconnect();
    }
    QFile read(file);
    EXPECT_TRUE(read.open(QIODevice::ReadOnly));
    return read.readAll();
  }

  QJsonObject servedArtifact(const QString& name, const QByteArray& bytes, const QString& condition = "M0") {
    mPortal->addDownload(name, bytes);
    return {{"measurement_condition", condition}, {"file_name", name}, {"size_bytes", bytes.size()},
            {"checksum_sha256", sha256(bytes)}, {"download_url", mPortal->downloadURL(name)}};
  }

  static QJsonObject managed(const QString& id, qint64 count, const QJsonArray& artifacts = {},
                             const QJsonArray& conditions = {"M0"}) {
    return {{"library_id", id}, {"display_name", "Catalogue " + id}, {"is_available", true}, {"color_count", count},
            {"updated_at", "2026-11-02T09:30:00Z"}, {"measurement_conditions", conditions}, {"artifacts", artifacts}};
  }

  void signInWith(const QJsonArray& managedLibraries) {
    mPortal->store().setLibraries(mDemo.workspaceID, "libraries", managedLibraries);
    signInListed(managedLibraries.size());
  }
  void signInListed(qsizetype managedCount) {
    QString message;
    ASSERT_TRUE(signIn(message)) << message.toStdString();
    ASSERT_EQ(QVDPortal::ManagedLibraries(portalClient()).size(), managedCount);
  }

  std::shared_ptr<const QVDLibrary> library(int index = 0) const { return QVDPortal::ManagedLibraries(portalClient()).at(index); }

  // One step of a catalogue library's condition, with a client of the signed-in session.
  bool step(const QVDLibrary& library, const QString& condition, QString& message) {
    QVDAPIClient client = QVDPortal::CreateAPIClient(portalClient());
    return QVDPortal::SyncManagedLibraryCondition(portalClient(), client, library, condition, message);
  }

  QString generatedFile(const QVDLibrary& library, const QString& condition) const {
    const auto artifact = QVDPortal::PreferredManagedArtifact(library, condition);
    return mPortalState->Cache()->ManagedLibraryGeneratedFile(library.ID,
                                                          QVDPortal::ManagedLibraryRevision(library, artifact, condition));
  }

  QStringList partialFiles(const QString& generated) const {
    return QFileInfo(generated).dir().entryList({"*.partial*"}, QDir::Files | QDir::Hidden);
  }
};

TEST_F(PortalLibrarySyncTest, AnArtifactIsDownloadedThenCopiedIntoALibraryOfOurOwn) {
  signInWith({managed("CAT-1", 3, {servedArtifact("Inks M0.vexo", vexoBytes(3))})});
  const auto catalogue = library();
  QString message;
  auto& flags = portalClient().state();
  flags.contentSyncDidWork = false;
  flags.reconciliationRequired = false;

  ASSERT_TRUE(step(*catalogue, "M0", message)) << message.toStdString();  // the download
  EXPECT_TRUE(flags.contentSyncDidWork);
  const auto artifact = *QVDPortal::PreferredManagedArtifact(*catalogue, "M0");
  EXPECT_TRUE(QFile::exists(portalState().Cache()->ManagedLibraryFile("CAT-1", artifact.ChecksumSHA256, artifact.FileName)));
  const QString generated = generatedFile(*catalogue, "M0");
  EXPECT_FALSE(QFile::exists(generated));

  ASSERT_TRUE(step(*catalogue, "M0", message)) << message.toStdString();  // the build
  EXPECT_TRUE(flags.reconciliationRequired);
  SpotColorLibrary built(generated);
  ASSERT_TRUE(built.Live());
  EXPECT_EQ(built.Colors.size(), 3);
  EXPECT_EQ(built.PortalLibraryID, "CAT-1");
  EXPECT_EQ(built.PortalWorkspaceID, mDemo.workspaceID);
  EXPECT_EQ(built.PortalDisplayName, "Catalogue CAT-1");
  EXPECT_TRUE(built.PortalManaged);
  EXPECT_FALSE(built.PortalCanModify);
  EXPECT_EQ(built.PortalRevision, QVDPortal::ManagedLibraryRevision(*catalogue, artifact, "M0"));
  built.disconnect();
  EXPECT_TRUE(partialFiles(generated).isEmpty());

  EXPECT_FALSE(step(*catalogue, "M0", message));  // current: nothing left
  EXPECT_TRUE(message.isEmpty()) << message.toStdString();
  // The downloaded file itself never joins the library lists.
  EXPECT_TRUE(SpotColorLibrary::RegisteredPortalLibraries().isEmpty());
}

TEST_F(PortalLibrarySyncTest, ReferencePagesAreKeptSoThatAFailedRunResumesWithoutRedoingThem) {
  mPortal->addManagedLibrary(mDemo.workspaceID, {"Spot inks", 600});
  signInListed(1);
  const auto catalogue = library();
  mPortal->setFault(PortalStandIn::kLibraryReferences, Fault(Fault::Kind::Status, 500, {}, 1, 1));
  QString message;
  ASSERT_TRUE(step(*catalogue, "M0", message)) << message.toStdString();
  EXPECT_FALSE(step(*catalogue, "M0", message));
  EXPECT_FALSE(message.isEmpty());

  mPortal->clearRequests();
  int units = 0;
  while (step(*catalogue, "M0", message)) ++units;
  ASSERT_TRUE(message.isEmpty()) << message.toStdString();
  EXPECT_EQ(units, 3);  // the two pages left and the build
  QStringList pages;
  for (const auto& request : mPortal->requests())
    if (request.path.contains("/references?")) pages << request.path.section('?', 1);
  EXPECT_EQ(pages, QStringList({"measurement_condition=M0&offset=250&limit=250", "measurement_condition=M0&offset=500&limit=250"}));
  SpotColorLibrary built(generatedFile(*catalogue, "M0"));
  EXPECT_EQ(built.Colors.size(), 600);
  EXPECT_TRUE(built.PortalManaged);
  built.disconnect();
}

TEST_F(PortalLibrarySyncTest, KeptPagesThatNoReadingReachesAreReadAgainFromTheStart) {
  mPortal->addManagedLibrary(mDemo.workspaceID, {"Spot inks", 600});
  signInListed(1);
  const auto catalogue = library();
  const QString revision =
      QVDPortal::ManagedLibraryRevision(*catalogue, QVDPortal::PreferredManagedArtifact(*catalogue, "M0"), "M0");
  const QJsonObject stray{{"reference_id", "stray"}, {"display_name", "Stray"}};
  for (const QJsonValue pages : {QJsonValue(qint64(std::numeric_limits<qint64>::max())), QJsonValue(-1), QJsonValue(1e300),
                                 QJsonValue("2"), QJsonValue(5)}) {
    SCOPED_TRACE(QJsonDocument(QJsonArray{pages}).toJson().toStdString());
    ASSERT_TRUE(portalState().Cache()->SaveManagedLibraryReferences(
        catalogue->ID, revision, QJsonObject{{"references", QJsonArray{stray}}, {"pages", pages}, {"complete", false}}));
    mPortal->clearRequests();
    QString message;
    int units = 0;
    while (step(*catalogue, "M0", message)) ++units;
    ASSERT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_EQ(units, 4);  // three pages from the first and the build
    ASSERT_FALSE(mPortal->requests().isEmpty());
    EXPECT_TRUE(mPortal->requests().first().path.contains("offset=0&")) << mPortal->requests().first().path.toStdString();
    SpotColorLibrary built(generatedFile(*catalogue, "M0"));
    EXPECT_EQ(built.Colors.size(), 600);
    built.disconnect();
    QFile::remove(generatedFile(*catalogue, "M0"));
  }
}

TEST_F(PortalLibrarySyncTest, ThePortalsOwnArtifactsGiveEveryConditionItsColours) {
  mPortal->addManagedLibrary(mDemo.workspaceID, {"Process inks", 30, {"M0", "M1"}, true});
  signInListed(1);
  const auto catalogue = library();
  ASSERT_EQ(catalogue->Artifacts.size(), 2);
  QString message;
  int units = 0;
  for (const QString& condition : QVDPortal::ManagedLibraryMeasurementConditions(catalogue.get()))
    while (step(*catalogue, condition, message)) ++units;
  ASSERT_TRUE(message.isEmpty()) << message.toStdString();
  EXPECT_EQ(units, 4);  // a download and a build each
  for (const char* condition : {"M0", "M1"}) {
    SpotColorLibrary built(generatedFile(*catalogue, condition));
    EXPECT_EQ(built.Colors.size(), 30) << condition;
    built.disconnect();
  }
}

TEST_F(PortalLibrarySyncTest, AnArtifactThatDoesNotMatchItsListingReplacesNothing) {
  const QByteArray bytes = vexoBytes(3);
  QJsonObject cut = servedArtifact("Cut.vexo", bytes.left(bytes.size() / 2));
  cut["size_bytes"] = bytes.size();
  cut["checksum_sha256"] = sha256(bytes);
  QJsonObject forged = servedArtifact("Forged.vexo", bytes);
  forged["checksum_sha256"] = QString(64, 'b');
  QJsonObject noLibrary = servedArtifact("Text.vexo", QByteArray("no library at all").repeated(40));
  signInWith({managed("CUT", 3, {cut}), managed("FORGED", 3, {forged}), managed("TEXT", 3, {noLibrary})});

  for (int index = 0; index < 2; ++index) {
    const auto catalogue = library(index);
    const auto artifact = *QVDPortal::PreferredManagedArtifact(*catalogue, "M0");
    QString message;
    EXPECT_FALSE(step(*catalogue, "M0", message)) << catalogue->ID.toStdString();
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(QFile::exists(portalState().Cache()->ManagedLibraryFile(catalogue->ID, artifact.ChecksumSHA256, artifact.FileName)));
    EXPECT_FALSE(QFile::exists(generatedFile(*catalogue, "M0")));
  }
  // A file of the listed size and digest that is no library is read as one would a file the
  // user picked, and refused.
  const auto text = library(2);
  QString message;
  ASSERT_TRUE(step(*text, "M0", message)) << message.toStdString();
  EXPECT_FALSE(step(*text, "M0", message));
  EXPECT_EQ(message, "The downloaded file of the library \"Catalogue TEXT\" is no library file.");
  EXPECT_FALSE(QFile::exists(generatedFile(*text, "M0")));
}

TEST_F(PortalLibrarySyncTest, AFullDiskLeavesTheOldFileAndNoHalfLibrary) {
  signInWith({managed("CAT-1", 400, {servedArtifact("Big.vexo", vexoBytes(400, "big"))})});
  const auto catalogue = library();
  QString message;
  ASSERT_TRUE(step(*catalogue, "M0", message)) << message.toStdString();
  const QString generated = generatedFile(*catalogue, "M0");
  {
    QFile old(generated);  // what an earlier build left at that place
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old library");
  }
  // A file may grow no further than a few pages: writing fails as on a full disk.
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = previous;
  limited.rlim_cur = 16 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool built = step(*catalogue, "M0", message);
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(built);
  EXPECT_TRUE(message.startsWith("The library \"Catalogue CAT-1\" could not be stored in the portal cache")) << message.toStdString();
  QFile old(generated);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "old library");
  EXPECT_TRUE(partialFiles(generated).isEmpty());
  EXPECT_FALSE(portalState().Cache()->ManagedLibraryGeneratedIsCurrent(
      "CAT-1", QVDPortal::ManagedLibraryRevision(*catalogue, QVDPortal::PreferredManagedArtifact(*catalogue, "M0"), "M0")));

  ASSERT_TRUE(step(*catalogue, "M0", message)) << message.toStdString();  // with room again
  SpotColorLibrary rebuilt(generated);
  EXPECT_EQ(rebuilt.Colors.size(), 400);
  rebuilt.disconnect();
}

TEST_F(PortalLibrarySyncTest, ReconcilingRegistersTheWorkspacesConditionAndReleasesWhatIsNoLongerOffered) {
  const QByteArray bytes = vexoBytes(2);
  signInWith({managed("CAT-1", 2, {servedArtifact("M0.vexo", bytes), servedArtifact("M1.vexo", bytes, "M1")}, {"M0", "M1"})});
  const auto catalogue = library();
  QString message;
  while (QVDPortal::SyncNextManagedVariant(portalClient(), message) && portalClient().state().contentSyncDidWork) {
  }
  ASSERT_TRUE(message.isEmpty()) << message.toStdString();
  EXPECT_FALSE(QFile::exists(generatedFile(*catalogue, "M0")));  // the prefetch leaves the workspace's own
  EXPECT_TRUE(QFile::exists(generatedFile(*catalogue, "M1")));
  while (step(*catalogue, "M0", message)) {
  }
  ASSERT_TRUE(message.isEmpty()) << message.toStdString();

  QVDPortal::ReconcilePortalLibraries(portalClient());
  EXPECT_TRUE(SpotColorLibrary::SameFile(SpotColorLibrary::RegisteredPortalLibraryFile("CAT-1"), generatedFile(*catalogue, "M0")));
  EXPECT_EQ(SpotColorLibrary::OEMLIbraries().size(), 1);

  setCondition(T7NCM::MeasurementModes::M1);
  QVDPortal::ReconcilePortalLibraries(portalClient());
  EXPECT_TRUE(SpotColorLibrary::SameFile(SpotColorLibrary::RegisteredPortalLibraryFile("CAT-1"), generatedFile(*catalogue, "M1")));
  EXPECT_EQ(SpotColorLibrary::OEMLIbraries().size(), 1);

  // A condition not yet built: the file of another condition does not stand in for it.
  setCondition(T7NCM::MeasurementModes::M2);
  QVDPortal::ReconcilePortalLibraries(portalClient());
  EXPECT_TRUE(SpotColorLibrary::RegisteredPortalLibraries().isEmpty());

  setCondition(T7NCM::MeasurementModes::M0);
  QVDPortal::ReconcilePortalLibraries(portalClient());
  EXPECT_EQ(SpotColorLibrary::RegisteredPortalLibraries().size(), 1);
  QVDPortal::SignOut(portalClient());
  EXPECT_TRUE(SpotColorLibrary::RegisteredPortalLibraries().isEmpty());
  EXPECT_TRUE(QVDPortal::ManagedLibraries(portalClient()).isEmpty());
  EXPECT_TRUE(QFile::exists(generatedFile(*catalogue, "M0")));  // deregistered, not deleted
}

TEST_F(PortalLibrarySyncTest, ARegisteredFileAtTheBuildsPlaceIsNotRebuiltUnderTheLists) {
  signInWith({managed("CAT-1", 2, {servedArtifact("M0.vexo", vexoBytes(2))})});
  const auto catalogue = library();
  QString message;
  while (step(*catalogue, "M0", message)) {
  }
  QVDPortal::ReconcilePortalLibraries(portalClient());
  const QString generated = generatedFile(*catalogue, "M0");
  const QString revision = QVDPortal::ManagedLibraryRevision(*catalogue, QVDPortal::PreferredManagedArtifact(*catalogue, "M0"), "M0");
  const QString markers = QFileInfo(QFileInfo(generated).absolutePath()).absolutePath();
  const auto forgetMarkers = [&] {
    for (const QString& marker : QDir(markers).entryList({"generated*.cache"}, QDir::Files)) QFile::remove(QDir(markers).filePath(marker));
  };

  // Complete (it names the revision): marked again without a rebuild.
  forgetMarkers();
  ASSERT_FALSE(portalState().Cache()->ManagedLibraryGeneratedIsCurrent("CAT-1", revision));
  EXPECT_TRUE(step(*catalogue, "M0", message)) << message.toStdString();
  EXPECT_TRUE(portalState().Cache()->ManagedLibraryGeneratedIsCurrent("CAT-1", revision));

  // Not what it should hold, and open in the lists: it waits until it is closed.
  forgetMarkers();
  {
    SpotColorLibrary registered(generated, true);
    ASSERT_TRUE(registered.SetPortalMetadata("CAT-1", mDemo.workspaceID, "Catalogue CAT-1", true, false, "other"));
    registered.disconnect();
  }
  EXPECT_FALSE(step(*catalogue, "M0", message));
  EXPECT_EQ(message, kManagedInUse);
}

TEST_F(PortalLibrarySyncTest, AListShowingACatalogueLibraryMovesToItsNewFileAndLetsGoAtSignOut) {
  signInWith({managed("CAT-1", 2, {servedArtifact("First.vexo", vexoBytes(2))})});
  QString message;
  while (step(*library(), "M0", message)) {
  }
  QVDPortal::ReconcilePortalLibraries(portalClient());
  const QString first = generatedFile(*library(), "M0");
  SpotLibraryListBox list;
  list.resize(285, 514);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  int row = -1;
  for (int i = 0; i < list.count(); ++i)
    if (SpotColorLibrary::SameFile(list.fileAt(i), first)) row = i;
  ASSERT_GE(row, 0);
  list.setCurrentRow(row);
  ASSERT_TRUE(list.CurrentLibrary);

  mPortal->store().setLibraries(mDemo.workspaceID, "libraries",
                                {managed("CAT-1", 3, {servedArtifact("Second.vexo", vexoBytes(3, "second"))})});
  ASSERT_TRUE(QVDPortal::RefreshContentMetadata(portalClient(), mDemo.workspaceID, message)) << message.toStdString();
  while (step(*library(), "M0", message)) {
  }
  ASSERT_TRUE(message.isEmpty()) << message.toStdString();
  QVDPortal::ReconcilePortalLibraries(portalClient());
  const QString second = generatedFile(*library(), "M0");
  ASSERT_TRUE(list.CurrentLibrary);
  EXPECT_TRUE(SpotColorLibrary::SameFile(list.CurrentLibrary->file(), second));
  EXPECT_EQ(list.CurrentLibrary->Colors.size(), 3);
  EXPECT_EQ(SpotColorLibrary::RegisteredPortalLibraries().size(), 1);
  EXPECT_FALSE(QFile::exists(first)) << "the superseded revision's file goes once the list has moved";

  QVDPortal::SignOut(portalClient());
  EXPECT_FALSE(list.CurrentLibrary);
}

// The workspace's colour library "Brand" with `count` colours on the portal.
class WorkspaceLibrarySyncTest : public PortalLibrarySyncTest {
protected:
  QString seedBrand(int count) {
    setLibraryRight(true);
    const auto created = mPortal->store().createColorLibrary(mDemo.workspaceID, "Brand");
    EXPECT_TRUE(created);
    const QString id = created->value("library_id").toString();
    for (int i = 0; i < count; ++i) {
      mPortal->store().addColor(mDemo.workspaceID, id,
                                {{"display_name", QStringLiteral("Brand %1").arg(i)}, {"l_value", 40.0 + i % 50},
                                 {"a_value", 10.0}, {"b_value", -5.0}, {"illuminant", "D50"}, {"observer", "2"},
                                 {"measurement_condition", "M0"}});
    }
    return id;
  }

  bool step(QString& message) {
    QVDAPIClient client = QVDPortal::CreateAPIClient(portalClient());
    return QVDPortal::SyncNextWorkspaceLibrary(portalClient(), client, message);
  }

  QString brandFile(const QString& id) const {
    for (const QJsonValue& element : QVDPortal::WorkspaceColorLibrariesResponse(portalClient())->value("libraries").toArray()) {
      const QJsonObject library = element.toObject();
      if (library.value("library_id").toString() != id) continue;
      return mPortalState->Cache()->ManagedLibraryGeneratedFile(
          id, QVDPortal::PortalLibraryRevision(library.value("updated_at").toString(),
                                               library.value("color_count").toInteger()));
    }
    return {};
  }

  QStringList colourPages() const {
    QStringList pages;
    for (const auto& request : mPortal->requests())
      if (request.path.contains("/colors?")) pages << request.path.section('?', 1);
    return pages;
  }
};

TEST_F(WorkspaceLibrarySyncTest, ItsColoursAreReadThenItsFileBuiltAndRegistered) {
  const QString id = seedBrand(260);
  signInWith({});
  mPortal->clearRequests();
  QString message;
  ASSERT_TRUE(step(message)) << message.toStdString();  // the colours, every page
  EXPECT_EQ(colourPages(), QStringList({"offset=0&limit=250", "offset=250&limit=250"}));
  const QString file = brandFile(id);
  EXPECT_FALSE(QFile::exists(file));
  ASSERT_TRUE(step(message)) << message.toStdString();  // the file
  EXPECT_FALSE(step(message));
  EXPECT_TRUE(message.isEmpty()) << message.toStdString();
  {
    SpotColorLibrary built(file);
    EXPECT_EQ(built.Colors.size(), 260);
    EXPECT_FALSE(built.PortalManaged);
    EXPECT_TRUE(built.PortalCanModify);
    EXPECT_EQ(built.PortalDisplayName, "Brand");
    built.disconnect();
  }
  QVDPortal::ReconcilePortalLibraries(portalClient());
  EXPECT_TRUE(SpotColorLibrary::SameFile(SpotColorLibrary::RegisteredPortalLibraryFile(id), file));
  EXPECT_EQ(SpotColorLibrary::UserLibraries().size(), 1);

  // The account's right follows the workspace without a new file.
  setLibraryRight(false);
  ASSERT_TRUE(QVDPortal::RefreshContentMetadata(portalClient(), mDemo.workspaceID, message)) << message.toStdString();
  QVDPortal::ReconcilePortalLibraries(portalClient());
  {
    SpotColorLibrary registered(SpotColorLibrary::RegisteredPortalLibraryFile(id), true);
    EXPECT_FALSE(registered.PortalCanModify);
    registered.disconnect();
  }

  // Deleted on the portal: out of the lists, its file left on disk.
  ASSERT_TRUE(mPortal->store().deleteColorLibrary(mDemo.workspaceID, id));
  ASSERT_TRUE(QVDPortal::RefreshContentMetadata(portalClient(), mDemo.workspaceID, message)) << message.toStdString();
  QVDPortal::ReconcilePortalLibraries(portalClient());
  EXPECT_TRUE(SpotColorLibrary::RegisteredPortalLibraries().isEmpty());
  EXPECT_TRUE(QFile::exists(file));
}

TEST_F(WorkspaceLibrarySyncTest, AFailedReadIsReadAgainAndAPortalWithoutEndIsCut) {
  const QString id = seedBrand(600);
  signInWith({});
  QString message;
  mPortal->setFault(PortalStandIn::kColorLibraryColors, Fault(Fault::Kind::Status, 500, {}, 1));
  EXPECT_FALSE(step(message));
  EXPECT_FALSE(message.isEmpty());
  mPortal->clearFaults();

  // The portal lists one colour but its pages go on: what one colour needs, plus one page.
  QJsonArray listed = QVDPortal::WorkspaceColorLibrariesResponse(portalClient())->value("libraries").toArray();
  QJsonObject brand = listed[0].toObject();
  brand["color_count"] = 1;
  listed[0] = brand;
  listed.append(brand);  // and lists it twice
  mPortal->store().setLibraries(mDemo.workspaceID, "color-libraries", listed);
  ASSERT_TRUE(QVDPortal::RefreshContentMetadata(portalClient(), mDemo.workspaceID, message)) << message.toStdString();
  mPortal->clearRequests();
  ASSERT_TRUE(step(message)) << message.toStdString();
  EXPECT_EQ(colourPages().size(), 2);
  ASSERT_TRUE(step(message)) << message.toStdString();
  EXPECT_FALSE(step(message));
  SpotColorLibrary built(brandFile(id));
  EXPECT_EQ(built.Colors.size(), 500);
  built.disconnect();
}

TEST_F(PortalLibrarySyncTest, TheVariantPrefetchNeedsTheCache) {
  portalState().setCache(nullptr);
  QString message;
  EXPECT_FALSE(QVDPortal::SyncNextManagedVariant(portalClient(), message));
  EXPECT_EQ(message, "The portal content cache is unavailable.");
}

}  // namespace
