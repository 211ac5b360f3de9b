/*
 * Builds a small calibration window, shows it modally and reports its closing. The constructor,
 * protected so that other windows derive from it, lays out the label and the buttons; showModally
 * then places the window and ties its lifetime to its closing. Cancel does no more than close the
 * window, so the button, Escape and the close box all end in closeEvent, which announces the
 * status change.
 */
#include "instrument_windows/ThirdPartyCalibrationWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QLabel>

#include "colour/T7NGUI.h"
#include "controls/MainGUIHook.h"
#include "controls/SimpleButton.h"
#include "controls/WindowKeys.h"
#include "controls/T7NExtensionsWindows.h"
#include "dialogs/T7NMessageBox.h"
#include "instruments/VEXODriver.h"
#include "platform/Fonts.h"
#include "texts/Translations.h"

namespace {

// CustomizeWindowHint drops the default title-bar buttons, so a close box appears only when the
// constructor adds its hint.
constexpr Qt::WindowFlags kFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

void setColour(QWidget* widget, QPalette::ColorRole role, const std::shared_ptr<const T7NGUI::ColorGroup>& group) {
  // Without a colour group the widget keeps the colour it has.
  if (!group) return;
  QPalette colours = widget->palette();
  colours.setColor(role, group->color());
  widget->setPalette(colours);
}

}  // namespace

ThirdPartyCalibrationWindow::ThirdPartyCalibrationWindow(const QString& title, const QString& instructions,
                                                         bool closeBox)
    : QWidget(nullptr, closeBox ? kFlags | Qt::WindowCloseButtonHint : kFlags) {
  setWindowTitle(title);
  resize(320, 196);
  setMinimumSize(64, 64);
  setColour(this, QPalette::Window, T7NGUI::SmartWhite());
  setAutoFillBackground(true);

  Label2 = new QLabel(instructions, this);
  Label2->setGeometry(20, 20, 280, 92);
  Label2->setFont(Fonts::font(QStringLiteral("Arial"), 14));
  Label2->setWordWrap(true);
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setColour(Label2, QPalette::WindowText, T7NGUI::SmartBlack());

  mCancelButton = new SimpleButton(this);
  mCancelButton->setGeometry(20, 136, 130, 40);
  CalibrateButton = new SimpleButton(this);
  CalibrateButton->setGeometry(170, 136, 130, 40);
  for (SimpleButton* button : {mCancelButton, CalibrateButton}) {
    button->setAlignment(SimpleButton::Center);
    button->setSquare(true);
    button->hasOutline = true;
  }
  mCancelButton->setCaption(Translations::kCancel());
  CalibrateButton->setCaption(Translations::kCalibrate());
  CalibrateButton->isReversed = true;
  setTabOrder(mCancelButton, CalibrateButton);
  connect(mCancelButton, &SimpleButton::Pressed, this, &QWidget::close);
  WindowKeys::install(this, CalibrateButton, mCancelButton);  // Escape cancels, Return calibrates
}

void ThirdPartyCalibrationWindow::showModally() {
  // Closing deletes the window, so it must be created with new, and a pointer to it must not be
  // used after the close. The modality has to be set before show() to take effect.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::ApplicationModal);
  QWidget* mainWindow = MainGUI::current();
  T7NExtensions::CenterMeOver(this, mainWindow);
  T7NExtensions::BelongTo(this, mainWindow);
  show();
}

void ThirdPartyCalibrationWindow::showStatus(const QString& text) {
  Label2->setText(text);
  // AllEvents includes user input, so a press of Cancel can close the window during this call.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
}

void ThirdPartyCalibrationWindow::tellFailure(const QString& text) {
  T7NMessageBox::ShowPlain(text);
}

void ThirdPartyCalibrationWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Qt does not support exceptions passing through its event handling, so a listener's failure
  // ends here in the log and the window still closes.
  try {
    VEXO::announceThirdPartyStatusChanged();
  } catch (const std::exception& failure) {
    qCritical() << "A listener failed on the calibration window's status change:" << failure.what();
  }
}
