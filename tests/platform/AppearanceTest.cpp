/*
 * Checks that dark mode is judged from the lightness of the application palette's window colour,
 * and that an override replaces that judgement until it is cleared. Palette and override both
 * outlive a test, so the fixture puts the palette back and the override test clears its own
 * override.
 */
#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

#include "platform/Appearance.h"

namespace {

// Sets the application palette's window colour for one test and restores the palette after.
class AppearanceTest : public ::testing::Test {
protected:
  void TearDown() override {
    QGuiApplication::setPalette(mPrevious);
  }
  static void setWindowColour(const QColor& colour) {
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Window, colour);
    QGuiApplication::setPalette(palette);
  }

private:
  // Taken while the fixture is constructed, before the test body changes the palette.
  QPalette mPrevious = QGuiApplication::palette();
};

TEST_F(AppearanceTest, FollowsThePaletteWindowLightness) {
  setWindowColour(QColor(30, 30, 30));
  EXPECT_TRUE(Appearance::isDarkMode());
  setWindowColour(QColor(240, 240, 240));
  EXPECT_FALSE(Appearance::isDarkMode());
}

TEST_F(AppearanceTest, OverrideWinsUntilCleared) {
  setWindowColour(QColor(240, 240, 240));
  Appearance::setDarkModeOverride(true);
  EXPECT_TRUE(Appearance::isDarkMode());
  setWindowColour(QColor(30, 30, 30));
  Appearance::setDarkModeOverride(false);
  EXPECT_FALSE(Appearance::isDarkMode());
  Appearance::clearDarkModeOverride();
  EXPECT_TRUE(Appearance::isDarkMode());
}

}  // namespace
