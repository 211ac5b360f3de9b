// Shared main of every test program: an offscreen application and a fresh folder root, so
// that no test reads or writes the user's real folders.
#include <QApplication>
#include <ctime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/Folders.h"

int main(int argc, char** argv) {
  // Dates stored without a zone are local time: every run sees the same zone.
  qputenv("TZ", "Europe/Berlin");
  tzset();
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vexo Orvel 2 Tests");
  QTemporaryDir root;
  Folders::setOverrideRoot(root.path());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
