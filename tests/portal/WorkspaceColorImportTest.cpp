// A file's colours sent to a new workspace library in one request, against the stand-in portal:
// what is sent, the count the portal must confirm, and a portal that refuses, stalls or hangs up.
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "portal/QVDPortalLibraries.h"
#include "support/PortalFixture.h"

namespace {

using Fault = PortalStandIn::Fault;

QList<std::shared_ptr<CMColor>> colours(int count) {
  QList<std::shared_ptr<CMColor>> made;
  for (int i = 0; i < count; ++i) {
    auto lab = std::make_shared<CMLab>(20 + i * 0.1, -5, 7, "D50", "2");
    lab->name = QString("Ink %1").arg(i);
    made << lab;
  }
  return made;
}

// Signed in to the demo workspace, which holds the empty library "Imported".
class WorkspaceColorImportTest : public PortalTest {
protected:
  void SetUp() override {
    PortalTest::SetUp();
    mLibraryID = mPortal->store().createColorLibrary(mDemo.workspaceID, "Imported")->value("library_id").toString();
    QString message;
    ASSERT_TRUE(signIn(message)) << message.toStdString();
    mPortal->clearRequests();
  }
  QList<PortalStandIn::Request> importsSent() const {
    QList<PortalStandIn::Request> sent;
    for (const auto& request : mPortal->requests())
      if (request.path.endsWith("/imports/normalized")) sent << request;
    return sent;
  }
  qint64 heldCount() const {
    for (const QJsonValue& library :
         QVDPortal::WorkspaceColorLibrariesResponse(portalClient()).value_or(QJsonObject()).value("libraries").toArray())
      if (library.toObject().value("library_id").toString() == mLibraryID)
        return library.toObject().value("color_count").toInteger(-1);
    return -1;
  }
  std::optional<QJsonObject> import(const QList<std::shared_ptr<CMColor>>& sent, QString& error,
                                    const QString& sourceFile = "Spot Inks.vexo") {
    // The workspace and library are fixed here. A test that needs a blank identifier calls
    // ImportWorkspaceColors itself.
    return QVDPortal::ImportWorkspaceColors(portalClient(), mDemo.workspaceID, mLibraryID, sent, sourceFile, error);
  }

  QString mLibraryID;
};

TEST_F(WorkspaceColorImportTest, EveryColourGoesInOneRequestAndTheConfirmedCountJoinsTheHeldList) {
  // The one spectral colour is appended after 249 Lab colours, so it is entry 249 of the request
  // and must arrive there with its 36 values.
  auto paper = std::make_shared<cmSpectral>(QList<double>(36, 0.8), "M1");
  paper->name = "Paper";
  QList<std::shared_ptr<CMColor>> sent = colours(249) << paper;
  // Starts with text in it to show that a successful import empties the error.
  QString error = "stale";
  // The stand-in stores 250 colours before it answers; a loaded test machine needs more than the
  // fixture's short wait for that.
  setRequestTimeout(30000);
  // The name is trimmed before it is cut to 255 characters: the two leading spaces go, then 255 of
  // the 300 letters fill the limit and the ending is lost. Cutting first would leave only 253
  // letters.
  const auto reply = import(sent, error, "  " + QString(300, 'n') + ".vexo ");
  ASSERT_TRUE(reply) << error.toStdString();
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(reply->value("imported_count").toInteger(), 250);

  ASSERT_EQ(importsSent().size(), 1);
  EXPECT_EQ(importsSent()[0].method, "POST");
  const QJsonObject body = QJsonDocument::fromJson(importsSent()[0].body).object();
  EXPECT_EQ(body.value("colors").toArray().size(), 250);
  EXPECT_EQ(body.value("colors").toArray()[0].toObject().value("display_name").toString(), "Ink 0");
  EXPECT_EQ(body.value("colors").toArray()[249].toObject().value("spectral_values").toArray().size(), 36);
  EXPECT_EQ(body.value("source_file").toString(), QString(255, 'n'));
  EXPECT_EQ(mPortal->store().colors(mDemo.workspaceID, mLibraryID).size(), 250);
  // The count is looked at before the refresh is waited for, and the refresh is still running on
  // the next line, so the confirmed number shows without the sync having finished.
  EXPECT_EQ(heldCount(), 250);
  EXPECT_TRUE(refreshRunning());
  ASSERT_TRUE(refreshFinishes());

  // A source file of spaces only is empty once trimmed. The key is then left out of the body
  // altogether, not sent as an empty string.
  ASSERT_TRUE(import(colours(1), error, "   ")) << error.toStdString();
  EXPECT_FALSE(QJsonDocument::fromJson(importsSent().last().body).object().contains("source_file"));
}

TEST_F(WorkspaceColorImportTest, AnIncompleteImportOrAColourThatCannotBeSentIsRefusedBeforeAnythingIsSent) {
  const QString incomplete = "The workspace library import is incomplete.";
  QString error;
  EXPECT_FALSE(QVDPortal::ImportWorkspaceColors(portalClient(), " ", mLibraryID, colours(1), "a.vexo", error));
  EXPECT_EQ(error, incomplete);
  EXPECT_FALSE(QVDPortal::ImportWorkspaceColors(portalClient(), mDemo.workspaceID, " ", colours(1), "a.vexo", error));
  EXPECT_EQ(error, incomplete);
  EXPECT_FALSE(import({}, error));
  EXPECT_EQ(error, incomplete);
  // One colour over the limit refuses the whole list; it is not shortened to fit.
  EXPECT_FALSE(import(colours(QVDPortal::kMaxImportedColors + 1), error));
  EXPECT_EQ(error, incomplete);
  // Two good Lab colours do not save the import: one CMYK colour among them refuses all three.
  EXPECT_FALSE(import(colours(2) << std::make_shared<CMCMYK>(0, 100, 0, 0), error));
  EXPECT_EQ(error, "Only Lab or spectral colors can be saved to a workspace library.");
  // A null pointer in the list must end in a message, not in a dereference.
  EXPECT_FALSE(import(colours(1) << nullptr, error));
  EXPECT_EQ(error, "A color in the workspace library could not be prepared.");
  EXPECT_TRUE(importsSent().isEmpty());
}

TEST_F(WorkspaceColorImportTest, APortalThatRefusesStallsHangsUpOrConfirmsFewerGivesNoReply) {
  // The stalled row waits out the whole time-out, so a short one keeps the test quick.
  setRequestTimeout(300);
  const struct {
    const char* what;
    Fault fault;
    QString message;  // empty: the transport's own description
  } cases[] = {
      {"server error", {Fault::Kind::Status, 500, R"({"reason_code":"STORAGE_DOWN","message":"Storage is unavailable."})"},
       "Storage is unavailable."},
      {"refused", {Fault::Kind::Status, 403, R"({"reason_code":"LIBRARY_READ_ONLY","message":"Read only."})"}, "Read only."},
      {"fewer confirmed", {Fault::Kind::Status, 201, R"({"imported_count":3})"}, "The portal confirmed 3 of 5 imported colors."},
      {"no count", {Fault::Kind::EmptyObject}, "The portal confirmed 0 of 5 imported colors."},
      {"stalled past the time-out", {Fault::Kind::Stall},
       "The portal did not answer in time, so the change may have been made there all the same. The library will "
       "show what the portal holds after the next synchronization: look at it once the title bar says \"Data "
       "synchronized\", and make the change again only if it is missing."},
      {"hung up", {Fault::Kind::Drop}, {}},
  };
  // Each row sends five colours. The refresh is waited for before the next row, or one started by
  // a lost answer could still be running when a row that expects none checks for it.
  for (const auto& c : cases) {
    mPortal->setFault(PortalStandIn::kImportsPost, c.fault);
    QString error;
    EXPECT_FALSE(import(colours(5), error)) << c.what;
    if (c.message.isEmpty())
      EXPECT_FALSE(error.isEmpty()) << c.what;
    else
      EXPECT_EQ(error.toStdString(), c.message.toStdString()) << c.what;
    // Only an import whose answer was lost asks the sync to show what the portal holds.
    const bool answerLost = c.fault.kind == Fault::Kind::Stall || c.fault.kind == Fault::Kind::Drop;
    EXPECT_EQ(refreshRunning(), answerLost) << c.what;
    ASSERT_TRUE(refreshFinishes());
    mPortal->clearFaults();
  }
  // No row may raise the held count, not even the one where the portal confirmed 3 of the 5.
  EXPECT_EQ(heldCount(), 0);

  // The right withdrawn on the portal while the held list still grants it: the portal's 403.
  setLibraryRight(false);
  QString error;
  EXPECT_FALSE(import(colours(5), error));
  EXPECT_EQ(error, "You may not change the libraries of this workspace.");
  EXPECT_TRUE(mPortal->store().colors(mDemo.workspaceID, mLibraryID).isEmpty());
}

}  // namespace
