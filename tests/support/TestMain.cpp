// Shared main of every test program: an offscreen application and a fresh folder root, so
// that no test reads or writes the user's real folders.
#include <QApplication>
#include <ctime>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "platform/Folders.h"
#include "platform/InterfaceScale.h"
#include "platform/ProcessState.h"
#include "support/ChildProgram.h"
#include "support/TestWorkPool.h"

namespace {

// Each test runs as if it were the first of a fresh process, whatever ran before it in this one
// (a shuffled or sharded run puts any test after any other): the module state is put back before
// it starts and after it ends, and it gets an empty folder root of its own.
class FreshProcessState : public ::testing::EmptyTestEventListener {
public:
  void OnTestStart(const ::testing::TestInfo&) override {
    ProcessState::resetAll();
    mRoot = std::make_unique<QTemporaryDir>();
    mRunRoot = Folders::overrideRoot();
    Folders::setOverrideRoot(mRoot->path());
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    ProcessState::resetAll();
    Folders::setOverrideRoot(mRunRoot);
    mRoot.reset();
  }

private:
  std::unique_ptr<QTemporaryDir> mRoot;
  QString mRunRoot;
};

}  // namespace

int main(int argc, char** argv) {
  // Dates stored without a zone are local time: every run sees the same zone.
  qputenv("TZ", "Europe/Berlin");
  tzset();
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  // Only the runs on a screen of a chosen size fit the interface to it, as the program does; the
  // other tests draw at the layouts' own size whatever the offscreen screen.
  if (!qEnvironmentVariableIsEmpty("ORVEL_TEST_FIT_TO_SCREEN")) InterfaceScale::fitToScreens();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vexo Orvel 2 Tests");
  // The program's pool, as the shell makes its own: a child program's fixtures hand it down too.
  WorkPool work;
  setTestWorkPool(&work);
  // A child started by ChildProgramRun runs its one program instead of the tests, on the root
  // its parent gave it: a folder of its own would be left behind whenever a test kills it.
  if (const int childExit = runChildProgramIfAsked(argc, argv); childExit >= 0) return childExit;
  QTemporaryDir root;
  Folders::setOverrideRoot(root.path());
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcessState);
  return RUN_ALL_TESTS();
}
