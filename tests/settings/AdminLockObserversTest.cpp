/*
 * Checks who is told of a switch of the administrator lock, in what order, and which password
 * changes count as a switch. Observers append to one shared list, AdminLock is switched, and the
 * list is compared whole, so a wrong order, a gap or a repeat fails alike.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <stdexcept>

#include "colour/T7NCMProfiles.h"
#include "settings/AdminLock.h"
#include "support/TempFolder.h"

namespace {

// Records, in one list shared by all observers, who was told what.
class Observer : public QObject, public AdminLock::iAdminLock {
public:
  // The list is held by reference, so a test declares it before its observers.
  Observer(QString name, QStringList& told, bool throws = false) : mName(std::move(name)), mTold(told), mThrows(throws) {}
  void AdninLockedStatusChanged(bool locked) override {
    mTold.append(mName + (locked ? ":locked" : ":unlocked"));
    // Thrown after the append, so a failing observer still shows in the list.
    if (mThrows) throw std::runtime_error("observer failed");
  }

private:
  QString mName;
  QStringList& mTold;
  bool mThrows;
};

class AdminLockObserversTest : public TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    T7NCM::setSystemFolder(path("data"));
    AdminLock::reset();
    AdminLock::setPasswordIterations(1000);
  }
};

TEST_F(AdminLockObserversTest, NewestIsToldFirstDeadOnesAreSkippedAndAThrowStopsNoOne) {
  QStringList told;
  Observer first("first", told), throwing("throwing", told, true);
  auto gone = std::make_unique<Observer>("gone", told);
  QObject plain;  // registered, but no observer of the lock

  // Register answers with the lock's state, not with success: false while unlocked, true below
  // once locked, even for an observer already known.
  EXPECT_FALSE(AdminLock::Register(&first));
  EXPECT_FALSE(AdminLock::Register(gone.get()));
  EXPECT_FALSE(AdminLock::Register(&plain));
  EXPECT_FALSE(AdminLock::Register(&throwing));
  EXPECT_FALSE(AdminLock::Register(&first));  // once only
  gone.reset();

  ASSERT_TRUE(AdminLock::SetLocked(QString(), true));
  EXPECT_EQ(told, QStringList({"throwing:locked", "first:locked"}));
  EXPECT_TRUE(AdminLock::Register(&first));
}

TEST_F(AdminLockObserversTest, RemovingThePasswordTellsUnlockedButSettingOneTellsNobody) {
  QStringList told;
  Observer observer("o", told);
  AdminLock::Register(&observer);

  ASSERT_TRUE(AdminLock::SetAdminPassword(QString(), "Secret 1"));
  EXPECT_TRUE(told.isEmpty());
  ASSERT_TRUE(AdminLock::SetLocked(QString(), true));
  // Removal also unlocks, hence the second entry.
  ASSERT_TRUE(AdminLock::RemoveAdminLockPassword("secret 1"));
  EXPECT_EQ(told, QStringList({"o:locked", "o:unlocked"}));
}

}  // namespace
