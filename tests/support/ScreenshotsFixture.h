#pragma once

#include <QDir>
#include <QPainter>
#include <QPalette>
#include <memory>

#include "controls/BoundaryStyle.h"
#include "support/ControlsTestSupport.h"
#include "support/ReadableTexts.h"

// Windows drawn once in the light and once in the dark appearance (the test parameter): every
// text of each must be readable, and when ORVEL_SCREENSHOTS names a folder their pictures are
// written there as PNG files, so that their look can be reviewed. `Base` is the suite's own
// fixture.
template <class Base>
class ScreenshotsOf : public Base, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    Base::SetUp();
    mFolder = qEnvironmentVariable("ORVEL_SCREENSHOTS");
    if (!mFolder.isEmpty()) {
      ASSERT_TRUE(QDir().mkpath(mFolder));
    }
    Appearance::setDarkModeOverride(GetParam());
    // The platform's own widgets follow the appearance too, as they would on the desktop.
    QPalette palette = mPreviousPalette;
    if (GetParam()) {
      palette.setColor(QPalette::Window, QColor(47, 47, 47));
      palette.setColor(QPalette::WindowText, Qt::white);
      palette.setColor(QPalette::Base, QColor(30, 30, 30));
      palette.setColor(QPalette::Text, Qt::white);
      palette.setColor(QPalette::Button, QColor(47, 47, 47));
      palette.setColor(QPalette::ButtonText, Qt::white);
      // Disabled texts dimmed, and no light etching under them, as a dark desktop draws them.
      for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(128, 128, 128));
      palette.setColor(QPalette::Disabled, QPalette::Light, QColor(47, 47, 47));
    }
    QApplication::setPalette(palette);
    // The program's style over the platform's, as the program installs it at start.
    BoundaryStyle::install();
  }
  void TearDown() override {
    QApplication::setPalette(mPreviousPalette);
    Base::TearDown();
    QApplication::setStyle(mPreviousStyle);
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
  // Writes a picture that is not a window's (a report's, a detail enlarged) when there is a folder.
  void savePicture(const QImage& picture, const QString& name) const {
    if (!mFolder.isEmpty()) {
      EXPECT_TRUE(picture.save(file(name))) << file(name).toStdString();
    }
  }
  // Shows the window, checks its texts and writes its picture.
  void save(QWidget& window, const QString& name) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    expectReadable(window, name);
    if (!mFolder.isEmpty()) {
      EXPECT_TRUE(window.grab().save(file(name))) << file(name).toStdString();
    }
  }
  // Writes the window's picture with the windows that stand over it (a menu, a pop-up) drawn in
  // where they are: each window is a surface of its own, so the window's grab leaves them out.
  void saveWithWindowsOver(QWidget& window, const QList<QWidget*>& over, const QString& name) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    expectReadable(window, name);
    for (QWidget* top : over) expectReadable(*top, name);
    if (mFolder.isEmpty()) return;
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    for (QWidget* top : over) painter.drawPixmap(window.mapFromGlobal(top->mapToGlobal(QPoint(0, 0))), top->grab());
    painter.end();
    EXPECT_TRUE(picture.save(file(name))) << file(name).toStdString();
  }

  // Checks the texts of a window that is shown, such as a menu, and writes its picture.
  void saveShown(QWidget& window, const QString& name) {
    expectReadable(window, name);
    savePicture(window.grab().toImage(), name);
  }

private:
  void expectReadable(QWidget& window, const QString& name) const {
    const QStringList faults = ReadableTexts::unreadableTexts(window);
    EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << (GetParam() ? " (dark)" : " (light)") << ":\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
  }

  QString mFolder;
  QPalette mPreviousPalette = QApplication::palette();
  QString mPreviousStyle = QApplication::style()->name();
};

using ScreenshotsFixture = ScreenshotsOf<ControlsTest>;

inline std::string appearanceName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; }
