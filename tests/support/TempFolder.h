#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/Folders.h"

// A test fixture that gives each test an empty folder root of its own: every special folder
// of the program (preferences, application data, caches, desktop) lives under it and is gone
// after the test.
class TempFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(mRoot.isValid());
    Folders::setOverrideRoot(mRoot.path());
  }
  void TearDown() override { Folders::setOverrideRoot(mPreviousRoot); }

  QString path(const QString& relative) const { return QDir(mRoot.path()).absoluteFilePath(relative); }
  QString root() const { return mRoot.path(); }

private:
  QTemporaryDir mRoot;
  QString mPreviousRoot = Folders::overrideRoot();
};
