#pragma once

// The library manager page at work, with the portal's library calls of its fixture workspace
// answered here: what the page's tests share.
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "LibraryManagerFixture.h"
#include "support/LibraryListDriving.h"
#include "support/RequiredSelectionPresses.h"
#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "colour/cmSpectralSet.h"
#include "colour_views/LibraryColors.h"
#include "controls/MenuItems.h"
#include "controls/OrvelTextArea.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "portal_state/QVDWorkspace.h"

inline std::shared_ptr<cmSpectral> spectrum(const char* condition, double level) {
  QList<double> reflectances;
  for (int i = 0; i < 31; ++i) reflectances << level + i * 0.001;
  auto measured = std::make_shared<cmSpectral>(reflectances, QLatin1String(condition));
  measured->DeviceName = QStringLiteral("Vexo One");
  return measured;
}

class LibraryManagerLogicTest : public LibraryManagerTest {
protected:
  void SetUp() override {
    LibraryManagerTest::SetUp();
    // Messages recorded as "title / text"; every other question answered from `answers` by
    // its kind and recorded as "kind / text".
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      if (question.kind == QLatin1String("message")) {
        messages << question.title + QStringLiteral(" / ") + question.text;
        return QVariant(0);
      }
      questions << question.kind + QStringLiteral(" / ") + question.text;
      waitAsTheProgramDoes();
      return answers.value(question.kind);
    });
    portalColours();
  }

  // The portal of the fixture's workspace keeps colours as "c<n>" and refuses to delete those
  // listed in `undeletable`.
  void portalColours() {
    QVDPortal::WorkspaceLibraryCalls calls;
    calls.CanModifyWorkspaceLibraries = [this](const QString& id) { return workspaceWritable && id == kWorkspace; };
    calls.CreateWorkspaceColor = [this](const QString&, const QString&, const std::shared_ptr<const CMColor>& colour,
                                        QString& error) -> std::optional<QJsonObject> {
      if (watched) {
        enabledDuringPortalCalls << watched->isEnabled();
        // A reading the instrument sends meanwhile.
        watched->SetMeasurement(cmSpectralSet(spectrum("M0", 0.3)));
      }
      waitAsTheProgramDoes();
      if (!portalRefusal.isEmpty()) {
        error = portalRefusal;
        return std::nullopt;
      }
      return QJsonObject{{"color_id", QStringLiteral("c%1").arg(++portalColourCount)}, {"display_name", colour->name}};
    };
    calls.DeleteWorkspaceColor = [this](const QString&, const QString&, const QString& id, QString& error) {
      waitAsTheProgramDoes();
      error = undeletable.value(id);
      if (!undeletable.contains(id)) deletedOnPortal << id;
      return !undeletable.contains(id);
    };
    calls.CreateWorkspaceLibrary = [this](const QString& name, QString& error) -> std::optional<QJsonObject> {
      error.clear();
      createdLibraries << name;
      return QJsonObject{{"library_id", QStringLiteral("new-%1").arg(createdLibraries.size())}, {"display_name", name}};
    };
    calls.DeleteWorkspaceLibrary = [this](const QString& workspace, const QString& library, QString&) {
      waitAsTheProgramDoes();
      deletedOnPortal << workspace + " " + library;
      return true;
    };
    calls.RenameWorkspaceLibrary = [this](const QString&, const QString&, const QString& newName, QString& error) {
      return portalRename ? portalRename(newName, error) : true;
    };
    calls.BeginBackgroundRefresh = [this] { ++refreshes; };
    calls.ReconcilePortalLibraries = [] {};
    portal.setWorkspaceLibraryCalls(calls);
  }

  void selectWorkspace(bool canModifyLibraries) {
    auto workspace = std::make_shared<QVDWorkspace>();
    workspace->ID = QLatin1String(kWorkspace);
    workspace->CanModifyLibraries = canModifyLibraries;
    portal.setWorkspaces({workspace});
    portal.setSelectedWorkspaceID(QLatin1String(kWorkspace));
  }

  static std::shared_ptr<CMLab> lab(const QString& name, double L, const QString& comment = {}) {
    auto colour = std::make_shared<CMLab>(L, 10, -10, QStringLiteral("D50"), QStringLiteral("2"));
    colour->name = name;
    colour->Comment = comment;
    return colour;
  }
  static QStringList listed(const LibraryManager& page) {
    QStringList names;
    for (const auto& colour : page.ColorList()->GetAllColors()) names << colour->name;
    return names;
  }
  static QString selectedName(const LibraryManager& page) {
    const auto colour = page.ColorList()->getSelectedColor();
    return colour ? colour->name : QString();
  }
  static void selectRows(LibraryManager& page, const QList<int>& rows) {
    LibraryColors* list = page.ColorList();
    list->selectionModel()->clearSelection();
    for (int row : rows)
      list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
  }

  QHash<QString, QVariant> answers;
  QStringList questions;
  // The page whose state the portal's calls note.
  LibraryManager* watched = nullptr;
  QList<bool> enabledDuringPortalCalls;
  QString portalRefusal;
  QHash<QString, QString> undeletable;
  // Run inside every question and portal call: what a synchronisation or a reading does while
  // the page waits.
  std::function<void()> duringWait;
  // A real question and a real request turn the event loop while they wait: what duringWait set
  // off happens then, such as a refilled list choosing its row a tenth of a second later.
  void waitAsTheProgramDoes() {
    if (!duringWait) return;
    duringWait();
    QTest::qWait(250);
  }
  // Whether the page told, once, that readings it could not take while busy were not added: the
  // box comes once the page is free again. The message is taken from those recorded.
  bool toldUntakenReadingOnce() {
    const QString told = QStringLiteral("Measurement not added / A measurement arrived while the library was waiting "
                                        "for the portal or for your answer, and it was not added. Measure the color "
                                        "again to add it.");
    if (!QTest::qWaitFor([&] { return messages.contains(told); }, 2000)) return false;
    QTest::qWait(300);  // a second box would come by now
    return messages.removeAll(told) == 1;
  }
  QStringList deletedOnPortal;
  QStringList createdLibraries;
  int portalColourCount = 0;
  int refreshes = 0;
};
