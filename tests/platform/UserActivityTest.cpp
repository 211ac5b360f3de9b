// What the user does, as long background work hears it: only input counts, and the wait between
// two slices of the work lasts as long as the user acts, or until the work is stopped.

#include "platform/UserActivity.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <limits>
#include <memory>

namespace {

constexpr qint64 kLongAgo = std::numeric_limits<int>::max();

struct Input {
  const char* name;
  std::function<std::unique_ptr<QEvent>()> make;
  bool counts;
};

void PrintTo(const Input& input, std::ostream* out) { *out << input.name; }

class UserActivityInputTest : public ::testing::TestWithParam<Input> {};

// Sent as the window system's events are, through the application, to a window of it.
TEST_P(UserActivityInputTest, OnlyPressesKeysAndTheWheelCountAsTheUserActing) {
  UserActivity::watch(*QCoreApplication::instance());
  UserActivity::watch(*QCoreApplication::instance());  // a second watch adds no second filter
  ASSERT_FALSE(UserActivity::actedWithin(kLongAgo)) << "a fresh process has seen no input";
  QWidget window;
  const std::unique_ptr<QEvent> event = GetParam().make();
  QApplication::sendEvent(&window, event.get());
  EXPECT_EQ(UserActivity::actedWithin(kLongAgo), GetParam().counts);
}

const QPointF kAt(10, 10);

INSTANTIATE_TEST_SUITE_P(
    Events, UserActivityInputTest,
    ::testing::Values(
        Input{"MousePress",
              [] {
                return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, kAt, kAt, Qt::LeftButton, Qt::LeftButton,
                                                     Qt::NoModifier);
              },
              true},
        Input{"KeyPress", [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"); },
              true},
        Input{"Wheel",
              [] {
                return std::make_unique<QWheelEvent>(kAt, kAt, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                                     Qt::NoScrollPhase, false);
              },
              true},
        Input{"MouseMoveAlone",
              [] {
                return std::make_unique<QMouseEvent>(QEvent::MouseMove, kAt, kAt, Qt::NoButton, Qt::NoButton,
                                                     Qt::NoModifier);
              },
              false},
        Input{"Paint", [] { return std::make_unique<QEvent>(QEvent::UpdateRequest); }, false}),
    [](const ::testing::TestParamInfo<Input>& info) { return std::string(info.param.name); });

TEST(UserActivityTest, TheWaitBetweenSlicesLastsWhileTheUserActsOrUntilStopped) {
  int asked = 0;
  // Nobody at the window: the work goes on at once.
  EXPECT_FALSE(UserActivity::waitUntilIdle([&] { return ++asked > 100; }));
  EXPECT_EQ(asked, 1);

  // The user acting, the work waits until it is stopped, asking meanwhile.
  UserActivity::noteInput();
  asked = 0;
  EXPECT_TRUE(UserActivity::waitUntilIdle([&] { return ++asked > 3; }, kLongAgo));
  EXPECT_EQ(asked, 4);

  // It goes on once the user has left the window alone for the quiet time.
  UserActivity::noteInput();
  asked = 0;
  EXPECT_FALSE(UserActivity::waitUntilIdle([&] { return ++asked > 1000; }, 120));
  EXPECT_GT(asked, 1) << "it waited";
  EXPECT_FALSE(UserActivity::actedWithin(120));
}

}  // namespace
