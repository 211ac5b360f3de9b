#include <QWidget>
#include <gtest/gtest.h>

#include "controls/MainGUIHook.h"
#include "model/PatchSet.h"

namespace {

// The main window's actions run only while a main window is open and has installed them.
TEST(MainGUITest, ActionsRunOnlyWithAMainWindowThatInstalledThem) {
  const MainGUI::Jobs jobs = {std::make_shared<PatchSet>(), std::make_shared<PatchSet>()};
  QStringList calls;
  const auto runAll = [&] {
    MainGUI::LoadJobsToHistory(jobs, QStringLiteral("Cyan"));
    MainGUI::ContinueMeasurement(jobs);
    MainGUI::BeginScan();
  };

  runAll();  // neither a window nor actions
  QWidget window;
  MainGUI::setCurrent(&window);
  runAll();  // a window without actions
  MainGUI::setActions({.LoadJobsToHistory =
                           [&](const MainGUI::Jobs& given, const QString& name) {
                             calls << QString("history %1 %2").arg(given.size()).arg(name);
                           },
                       .ContinueMeasurement =
                           [&](const MainGUI::Jobs& given) { calls << QString("continue %1").arg(given.size()); },
                       .BeginScan = [&] { calls << QStringLiteral("scan"); }});
  runAll();
  MainGUI::setCurrent(nullptr);
  runAll();  // the window has gone
  EXPECT_EQ(calls, QStringList({"history 2 Cyan", "continue 2", "scan"}));
  MainGUI::setActions({});
}

}  // namespace
