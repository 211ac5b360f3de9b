// The workspace-library calls the library store makes: forwarded to the portal client's hooks,
// answered as for nobody signed in without them.
#include <gtest/gtest.h>

#include "colour/CMLab.h"
#include "portal_state/QVDPortal.h"

namespace {

// With no hooks installed, the state refuses: yes-or-no calls answer false and creations return an
// empty optional. The text is reset to "stale" before each call that takes one, so every check
// proves that this call wrote the message, not an earlier one.
TEST(WorkspaceLibraryCallsTest, WithoutTheClientEveryCallAnswersAsSignedOut) {
  QVDPortal::PortalState state;
  auto colour = std::make_shared<CMLab>(50, 0, 0, "D50", "2");
  QString error = "stale";
  EXPECT_FALSE(state.CanModifyWorkspaceLibraries("ws-1"));
  EXPECT_FALSE(state.CreateWorkspaceLibrary("Inks", error).has_value());
  EXPECT_EQ(error, "Sign-in is required.");
  error = "stale";
  EXPECT_FALSE(state.DeleteWorkspaceLibrary("ws-1", "lib-1", error));
  EXPECT_EQ(error, "Sign-in is required.");
  error = "stale";
  EXPECT_FALSE(state.RenameWorkspaceLibrary("ws-1", "lib-1", "New", error));
  EXPECT_EQ(error, "Sign-in is required.");
  error = "stale";
  EXPECT_FALSE(state.CreateWorkspaceColor("ws-1", "lib-1", colour, error).has_value());
  EXPECT_EQ(error, "Sign-in is required.");
  error = "stale";
  EXPECT_FALSE(state.DeleteWorkspaceColor("ws-1", "lib-1", "c-1", error));
  EXPECT_EQ(error, "Sign-in is required.");
  error = "stale";
  EXPECT_FALSE(state.RenameWorkspaceColor("ws-1", "lib-1", "c-1", "New", error));
  EXPECT_EQ(error, "Sign-in is required.");
  // These two return nothing to compare; coming back without an exception is the whole test.
  state.BeginBackgroundRefresh();
  state.LibrarySelectionChanged();
}

TEST(WorkspaceLibraryCallsTest, CallsReachTheInstalledHooksWithTheirArgumentsAndAnswers) {
  QVDPortal::PortalState state;
  QStringList calls;
  QVDPortal::WorkspaceLibraryCalls hooks;
  hooks.CanModifyWorkspaceLibraries = [&](const QString& workspace) { return workspace == "ws-1"; };
  hooks.CreateWorkspaceLibrary = [&](const QString& name, QString& error) -> std::optional<QJsonObject> {
    // The error text is recorded as the hook receives it. The caller passes "stale", yet the list
    // expected below holds "create Inks error:", so the state empties the text before it forwards
    // the call.
    calls << "create " + name + " error:" + error;
    return QJsonObject{{"library_id", "lib-1"}};
  };
  hooks.RenameWorkspaceColor = [&](const QString& workspace, const QString& library, const QString& colour,
                                   const QString& name, QString& error) {
    // All four names are QString, so swapped arguments would still compile; joining them in order
    // makes a swap visible.
    calls << QStringList{"rename", workspace, library, colour, name}.join(' ');
    error = "Refused.";
    return false;
  };
  hooks.BeginBackgroundRefresh = [&] { calls << "refresh"; };
  state.setWorkspaceLibraryCalls(hooks);

  QString error = "stale";
  EXPECT_TRUE(state.CanModifyWorkspaceLibraries("ws-1"));
  EXPECT_FALSE(state.CanModifyWorkspaceLibraries("ws-2"));
  EXPECT_EQ(state.CreateWorkspaceLibrary("Inks", error)->value("library_id").toString(), "lib-1");
  EXPECT_FALSE(state.RenameWorkspaceColor("ws-1", "lib-1", "c-1", "Red", error));
  EXPECT_EQ(error, "Refused.");
  state.BeginBackgroundRefresh();
  EXPECT_EQ(calls, QStringList({"create Inks error:", "rename ws-1 lib-1 c-1 Red", "refresh"}));

  QVDPortal::PortalState fresh;
  EXPECT_FALSE(fresh.CanModifyWorkspaceLibraries("ws-1")) << "the hooks are the state's";
}

// The hook calls back into LibrarySelectionChanged, which would recurse without end if the state
// did not ignore calls made while a reconciliation runs. One outer call must therefore add exactly
// one to the counter.
TEST(WorkspaceLibraryCallsTest, ASelectionChangeReconcilesOnceAndNeverWithinAReconciliation) {
  QVDPortal::PortalState state;
  int reconciliations = 0;
  bool fail = false;
  QVDPortal::WorkspaceLibraryCalls hooks;
  hooks.ReconcilePortalLibraries = [&] {
    ++reconciliations;
    state.LibrarySelectionChanged();  // a list told by the reconciliation changes its selection
    if (fail) throw std::runtime_error("The portal cache could not be read.");
  };
  state.setWorkspaceLibraryCalls(hooks);

  state.LibrarySelectionChanged();
  EXPECT_EQ(reconciliations, 1);
  fail = true;
  // The exception reaches the caller, and the count is still 2 because the hook counts before it
  // throws.
  EXPECT_THROW(state.LibrarySelectionChanged(), std::runtime_error);
  EXPECT_EQ(reconciliations, 2);
  fail = false;
  state.LibrarySelectionChanged();  // a failed reconciliation does not block the next
  EXPECT_EQ(reconciliations, 3);

  // Once shutdown is flagged, a selection change starts no reconciliation, so the count stays at
  // 3.
  state.setShuttingDown(true);
  state.LibrarySelectionChanged();
  EXPECT_EQ(reconciliations, 3);
}

// The time is trimmed and joined to the count by "-c"; a blank or null time becomes "unknown".
TEST(WorkspaceLibraryCallsTest, ARevisionIsTheUpdateTimeAndTheColourCount) {
  EXPECT_EQ(QVDPortal::PortalLibraryRevision(" 2026-01-02T03:04:05Z ", 12), "2026-01-02T03:04:05Z-c12");
  EXPECT_EQ(QVDPortal::PortalLibraryRevision("  ", 0), "unknown-c0");
  EXPECT_EQ(QVDPortal::PortalLibraryRevision({}, 3), "unknown-c3");
}

}  // namespace
