// Shared main of every test program: an offscreen application and a fresh folder root, so
// that no test reads or writes the user's real folders.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/Folders.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vexo Orvel 2 Tests");
  QTemporaryDir root;
  Folders::setOverrideRoot(root.path());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
