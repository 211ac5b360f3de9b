#pragma once

#include <QDir>
#include <QStringList>
#include <memory>

#include "library_store/SpotColorLibrary.h"
#include "platform/Folders.h"
#include "platform/ModalQuestions.h"
#include "portal_state/QVDPortal.h"
#include "support/ControlsTestSupport.h"
#include "support/TempFolder.h"

// Colour-library files in a home of their own, registered by the store as at start-up; a portal
// state of the test's own for the lists and the workspace libraries, with the portal's answers to
// library changes given here and its reconciliations counted; messages recorded as
// "title / text" instead of shown.
class LibraryListTest : public ControlsTest {
protected:
  static constexpr const char* kWorkspace = "ws-1";

  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_TRUE(mHome.enter());
    SpotColorLibrary::Init();
    ASSERT_TRUE(QDir(SpotColorLibrary::LibraryFolder()).exists());

    QVDPortal::WorkspaceLibraryCalls calls;
    calls.CanModifyWorkspaceLibraries = [this](const QString& workspaceID) {
      return workspaceWritable && workspaceID == QLatin1String(kWorkspace);
    };
    calls.RenameWorkspaceLibrary = [this](const QString&, const QString&, const QString& newName, QString& error) {
      return portalRename ? portalRename(newName, error) : true;
    };
    calls.DeleteWorkspaceLibrary = [](const QString&, const QString&, QString& error) {
      error.clear();
      return true;
    };
    calls.BeginBackgroundRefresh = [] {};
    calls.ReconcilePortalLibraries = [this] { ++reconciliations; };
    portal.setWorkspaceLibraryCalls(calls);
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      messages << question.title + QStringLiteral(" / ") + question.text;
      return QVariant(0);
    });
  }
  void TearDown() override {
    mHome.leave();
    ControlsTest::TearDown();
  }

  // A new user library, registered.
  static std::shared_ptr<SpotColorLibrary> userLibrary(const QString& name) {
    auto library = SpotColorLibrary::createLibrary(name);
    EXPECT_TRUE(library && library->Live()) << name.toStdString();
    return library;
  }
  // The local copy of a library of the portal's workspace: a file of its own name, listed under
  // the portal's name, opened for the test's portal state. A managed one is provided read-only.
  std::shared_ptr<SpotColorLibrary> portalLibrary(const QString& fileName, const QString& libraryID,
                                                  const QString& displayName, bool managed = false) {
    auto library = userLibrary(fileName);
    if (!library) return nullptr;
    EXPECT_TRUE(library->SetPortalMetadata(libraryID, QLatin1String(kWorkspace), displayName, managed, !managed,
                                           QStringLiteral("2026-01-01-c0")));
    EXPECT_TRUE(SpotColorLibrary::RegisterPortalLibrary(library.get()));
    const QString file = library->file();
    library->disconnect();
    return std::make_shared<SpotColorLibrary>(file, false, &portal);
  }
  static QString libraryFile(const QString& name) {
    return QDir(SpotColorLibrary::LibraryFolder()).absoluteFilePath(name + QStringLiteral(".vexo"));
  }

  QVDPortal::PortalState portal;
  bool workspaceWritable = true;
  // The portal's answer to a rename; unset, it accepts.
  std::function<bool(const QString& newName, QString& error)> portalRename;
  int reconciliations = 0;
  QStringList messages;

private:
  FreshHome mHome;
};
