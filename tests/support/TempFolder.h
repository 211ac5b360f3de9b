#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/Folders.h"
#include "support/TextPrinting.h"

// A fresh home: an empty folder root in which every special folder of the program (preferences,
// application data, caches, desktop) lives from `enter` to `leave`, and which is gone after the
// test. A fixture that derives from another fixture holds one; the others derive from
// TempFolderTest.
class FreshHome {
public:
  // Makes the root the program's; false when no temporary folder could be made.
  [[nodiscard]] bool enter() {
    if (!mRoot.isValid()) return false;
    Folders::setOverrideRoot(mRoot.path());
    return true;
  }
  // Gives the program back the root it had before.
  void leave() { Folders::setOverrideRoot(mPreviousRoot); }

  QString path(const QString& relative) const { return QDir(mRoot.path()).absoluteFilePath(relative); }
  QString root() const { return mRoot.path(); }

private:
  QTemporaryDir mRoot;
  QString mPreviousRoot = Folders::overrideRoot();
};

// A test fixture that gives each test a fresh home of its own.
class TempFolderTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(mHome.enter()); }
  void TearDown() override { mHome.leave(); }

  QString path(const QString& relative) const { return mHome.path(relative); }
  QString root() const { return mHome.root(); }

private:
  FreshHome mHome;
};
