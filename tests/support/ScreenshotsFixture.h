#pragma once

#include <QDir>
#include <QPainter>
#include <QPalette>
#include <memory>

#include "support/ControlsTestSupport.h"

// Pictures written as PNG files into the folder named by ORVEL_SCREENSHOTS, once in the light
// and once in the dark appearance (the test parameter), so that their look can be reviewed. The
// tests are skipped when the variable is not set. `Base` is the suite's own fixture.
template <class Base>
class ScreenshotsOf : public Base, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    Base::SetUp();
    mFolder = qEnvironmentVariable("ORVEL_SCREENSHOTS");
    if (mFolder.isEmpty()) GTEST_SKIP() << "ORVEL_SCREENSHOTS is not set";
    ASSERT_TRUE(QDir().mkpath(mFolder));
    Appearance::setDarkModeOverride(GetParam());
    // The platform's own widgets follow the appearance too, as they would on the desktop.
    QPalette palette = mPreviousPalette;
    if (GetParam()) {
      palette.setColor(QPalette::Window, QColor(47, 47, 47));
      palette.setColor(QPalette::WindowText, Qt::white);
      palette.setColor(QPalette::Base, QColor(30, 30, 30));
      palette.setColor(QPalette::Text, Qt::white);
      // Disabled texts dimmed, and no light etching under them, as a dark desktop draws them.
      for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(128, 128, 128));
      palette.setColor(QPalette::Disabled, QPalette::Light, QColor(47, 47, 47));
    }
    QApplication::setPalette(palette);
  }
  void TearDown() override {
    QApplication::setPalette(mPreviousPalette);
    Base::TearDown();
  }

  // A window in the theme's background colour on which the controls are placed.
  static std::unique_ptr<QWidget> host(int width, int height) {
    auto window = std::make_unique<QWidget>();
    window->resize(width, height);
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, T7NGUI::themeColor(T7NGUI::BackgroundColor()));
    window->setPalette(palette);
    return window;
  }
  // The picture file <name>-light.png or <name>-dark.png.
  QString file(const QString& name) const {
    return QDir(mFolder).absoluteFilePath(name + (GetParam() ? "-dark.png" : "-light.png"));
  }
  // Shows the window and writes its picture.
  void save(QWidget& window, const QString& name) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(file(name))) << file(name).toStdString();
  }
  // Writes the window's picture with the windows that stand over it (a menu, a pop-up) drawn in
  // where they are: each window is a surface of its own, so the window's grab leaves them out.
  void saveWithWindowsOver(QWidget& window, const QList<QWidget*>& over, const QString& name) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    for (QWidget* top : over) painter.drawPixmap(window.mapFromGlobal(top->mapToGlobal(QPoint(0, 0))), top->grab());
    painter.end();
    EXPECT_TRUE(picture.save(file(name))) << file(name).toStdString();
  }

private:
  QString mFolder;
  QPalette mPreviousPalette = QApplication::palette();
};

using ScreenshotsFixture = ScreenshotsOf<ControlsTest>;

inline std::string appearanceName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; }
