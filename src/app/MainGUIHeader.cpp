// The main window's header: the banner, the instrument status icon with its busy spinner, the
// account and help icons and what a click on them does.

#include <QIcon>
#include <QPainter>
#include <QTimer>
#include <QTransform>

#include "app/MainGUI.h"
#include "colour/T7NGUI.h"
#include "controls/Canvas.h"
#include "dialogs/DialogFrame.h"
#include "edition/OEMControl.h"
#include "controls/ResourcePictures.h"
#include "instruments/MYIRO.h"
#include "instruments/T7NDeviceQueries.h"
#include "instruments/VEXODriver.h"
#include "instrument_windows/deviceMenu.h"
#include "platform/Appearance.h"

namespace Shell {

namespace {

// A shipped picture at its own size: the largest rendition, so that scaling down stays sharp.
QImage picture(const QIcon& icon) {
  const QList<QSize> sizes = icon.availableSizes();
  if (sizes.isEmpty()) return {};
  const QSize largest = *std::max_element(sizes.begin(), sizes.end(),
                                          [](QSize a, QSize b) { return a.width() < b.width(); });
  return icon.pixmap(largest).toImage();
}

// The busy picture turned about its centre within its own size, so that the icon keeps its size
// at every angle; what turns out of the frame is cut and the corners stay transparent.
QImage turned(const QImage& image, double degrees) {
  if (image.isNull()) return image;
  QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
  result.fill(Qt::transparent);
  QPainter painter(&result);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QPointF centre(image.width() / 2.0, image.height() / 2.0);
  painter.setTransform(QTransform().translate(centre.x(), centre.y()).rotate(degrees).translate(-centre.x(), -centre.y()));
  painter.drawImage(0, 0, image);
  return result;
}

// The picture with its black drawing turned white and its coloured marks kept: the calibration
// picture comes only in black, which would vanish into the near-black circle of the light
// appearance, while its coloured dot is what tells of the due calibration.
QImage whitened(const QImage& image) {
  QImage result = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < result.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x)
      if (QColor::fromRgba(line[x]).hsvSaturation() < 64) line[x] = qRgba(255, 255, 255, qAlpha(line[x]));
  }
  return result;
}

}  // namespace

void MainGUI::Canvas1_Paint(QPainter& g) {
  g.setRenderHint(QPainter::SmoothPixmapTransform);
  g.setRenderHint(QPainter::Antialiasing);
  const QImage banner = OEMControl::GetBanner();
  if (banner.isNull()) return;
  const double height = Canvas1->height();
  const double scale = height * 0.9 / banner.height();
  g.drawImage(QRectF(0, height / 2 - banner.height() * scale / 2, banner.width() * scale, banner.height() * scale),
              banner);
}

void MainGUI::DeviceStatus_Paint(QPainter& g) {
  const double width = DeviceStatus->width();
  g.setRenderHint(QPainter::Antialiasing);
  g.setRenderHint(QPainter::SmoothPixmapTransform);
  g.setPen(Qt::NoPen);
  g.setBrush(T7NGUI::SmartBlack()->color());
  g.drawEllipse(QRectF(0, 0, width, DeviceStatus->height()));

  // The pictures contrast with the circle under them: white ones on the near-black circle of the
  // light appearance, black ones on the near-white circle of the dark appearance. (Matched by
  // name to the appearance, each would vanish into its circle.)
  const bool whiteOnCircle = !Appearance::isDarkMode();
  const QImage connected = picture(whiteOnCircle ? icon_device_white_15x() : icon_device_black_15x());
  const QImage calibrationBlack = picture(icon_devicecalibration_black5x());
  const QImage calibrationDue = whiteOnCircle ? whitened(calibrationBlack) : calibrationBlack;
  QImage chosen;
  switch (T7NDevice::GetConnectedDeviceType()) {
    case VEXO::DeviceType::i1Pro3:
    case VEXO::DeviceType::eXact:
    case VEXO::DeviceType::eXact2:
      chosen = connected;
      break;
    case VEXO::DeviceType::MYIRO1: {
      const auto myiro = MYIRO::CurrentMYIRO();
      chosen = myiro && myiro->Calibrated ? connected : calibrationDue;
      break;
    }
    default:
      if (VEXO::isScanning() || VEXO::isConnecting()) {
        chosen = turned(picture(whiteOnCircle ? icon_device_working_white() : icon_device_working_black()), lastSpin);
        if (!Timer1->isActive()) Timer1->start();
        break;
      }
      if (Timer1->isActive()) Timer1->stop();
      if (VEXO::isConnected())
        chosen = VEXO::DeviceCalibrationDue() ? calibrationDue : connected;
      else
        chosen = picture(whiteOnCircle ? icon_devicenotconnected_white5x() : icon_devicenotconnected_black5x());
  }
  if (chosen.isNull()) return;
  const double scale = (width - 2) / chosen.width();
  g.drawImage(QRectF(1, 1, chosen.width() * scale, chosen.height() * scale), chosen);
}

void MainGUI::iconPaint(QPainter& g, const QWidget& canvas, bool account) {
  const bool dark = Appearance::isDarkMode();
  // The account and help pictures are named after the colour of the background they suit.
  const QImage image = picture(account ? (dark ? account_black() : account_white()) : (dark ? book_black() : book_white()));
  if (image.isNull()) return;
  const double factor = std::min(double(canvas.width()) / image.width(), double(canvas.height()) / image.height());
  g.setRenderHint(QPainter::Antialiasing);
  g.setRenderHint(QPainter::SmoothPixmapTransform);
  g.drawImage(QRectF(canvas.width() / 2.0 - image.width() * factor / 2, canvas.height() / 2.0 - image.height() * factor / 2,
                     image.width() * factor, image.height() * factor),
              image);
}

void MainGUI::Timer1_Action() {
  lastSpin -= 10;
  if (lastSpin < 10) lastSpin = 360;
  DeviceStatus->update();
}

void MainGUI::DeviceStatus_MouseUp() {
  if (deviceMenu::current()) return;
  deviceMenu::OpenBelow(this);
  update();
  mContent->update();
}

void MainGUI::HelpIcon_MouseUp() {
  DialogFrame::openEditionPage(OEMControl::getSupportURL(), QStringLiteral("The help page"));
}

}  // namespace Shell
