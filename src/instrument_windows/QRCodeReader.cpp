#include "instrument_windows/QRCodeReader.h"

#include <QCamera>
#include <QCloseEvent>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#include <ZXing/ReadBarcode.h>
#include <functional>

#include "colour/T7NGUI.h"
#include "controls/MainGUIHook.h"
#include "edition/OEMControl.h"
#include "controls/SimpleButton.h"
#include "controls/T7NExtensionsWindows.h"
#include "instrument_windows/T7NExtensionsCamera.h"
#include "texts/Translations.h"

namespace {

// Decoding a whole camera frame takes tens of milliseconds; a few tries a second find a code held
// in view without holding up the window.
constexpr qint64 kDecodeIntervalMs = 200;

// The camera's view with a Cancel button under it. Closing it, by the button or the window's
// close box, cancels the scan.
class PreviewWindow : public QWidget {
public:
  PreviewWindow(QWidget* over, std::function<void()> cancelled)
      : QWidget(over, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
        mCancelled(std::move(cancelled)) {
    T7NGUI::ensureColorsLoaded();
    setWindowTitle(OEMControl::GetAppTitle());
    setFixedSize(640, 520);
    Picture = new QLabel(this);
    Picture->setGeometry(0, 0, 640, 480);
    Picture->setAlignment(Qt::AlignCenter);
    Picture->setAutoFillBackground(true);
    QPalette palette = Picture->palette();
    palette.setColor(QPalette::Window, Qt::black);
    Picture->setPalette(palette);
    CancelButton = new SimpleButton(this);
    CancelButton->setGeometry(0, 480, 640, 40);
    CancelButton->setCaption(Translations::kCancel());
    CancelButton->setAlignment(SimpleButton::Center);
    CancelButton->setSquare(true);
    connect(CancelButton, &SimpleButton::Pressed, this, &QWidget::close);
    T7NExtensions::CenterMeOver(this, over);
  }

  void showFrame(const QImage& frame) {
    Picture->setPixmap(QPixmap::fromImage(frame.scaled(Picture->size(), Qt::KeepAspectRatio)));
  }

  QLabel* Picture = nullptr;
  SimpleButton* CancelButton = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override {
    QWidget::closeEvent(event);
    mCancelled();
  }

private:
  std::function<void()> mCancelled;
};

}  // namespace

QRCodeReader::QRCodeReader(QObject* parent) : QObject(parent) {}

QRCodeReader::~QRCodeReader() {
  // Deleting the window raises no close event, so nothing is cancelled on the way out. No signal
  // of the camera's is under way here, so its parts go at once, the session before the camera and
  // the sink it joins.
  delete mWindow;
  mSession.reset();
  mSink.reset();
  mCamera.reset();
}

void QRCodeReader::StartScan() {
  if (isScanning()) return;
  const QCameraDevice device = T7NExtensions::HasCamera() ? QMediaDevices::defaultVideoInput() : QCameraDevice();
  if (device.isNull()) {
    emit ScanFailed();
    return;
  }
  mCamera = std::make_unique<QCamera>(device);
  mSession = std::make_unique<QMediaCaptureSession>();
  mSink = std::make_unique<QVideoSink>();
  mSession->setCamera(mCamera.get());
  mSession->setVideoSink(mSink.get());
  connect(mCamera.get(), &QCamera::errorOccurred, this, &QRCodeReader::fail);
  connect(mSink.get(), &QVideoSink::videoFrameChanged, this, &QRCodeReader::frameArrived);
  mWindow = new PreviewWindow(MainGUI::current(), [this] { StopScan(); });
  mWindow->show();
  mLastDecode.invalidate();
  mCamera->start();
}

void QRCodeReader::StopScan() {
  if (mCamera) {
    mCamera->stop();
    mCamera->disconnect(this);
  }
  if (mSink) mSink->disconnect(this);
  // Also reached from the camera's error and the sink's new frame, whose emission is still under
  // way: each goes once control is back in the event loop, the session before the camera and the
  // sink it joins.
  for (QObject* part : {static_cast<QObject*>(mSession.release()), static_cast<QObject*>(mSink.release()),
                        static_cast<QObject*>(mCamera.release())}) {
    if (part) part->deleteLater();
  }
  // Also reached from the window's own close event: it goes once that event is over.
  if (QWidget* window = mWindow) {
    mWindow = nullptr;
    window->hide();
    window->deleteLater();
  }
}

void QRCodeReader::fail() {
  StopScan();
  emit ScanFailed();
}

void QRCodeReader::frameArrived(const QVideoFrame& frame) {
  if (!isScanning()) return;
  const QImage picture = frame.toImage();
  if (auto* window = static_cast<PreviewWindow*>(mWindow.data())) window->showFrame(picture);
  if (mLastDecode.isValid() && mLastDecode.elapsed() < kDecodeIntervalMs) return;
  mLastDecode.start();
  if (const std::optional<QString> text = DecodeQRCode(picture)) {
    StopScan();
    emit ScanCompleted(*text);
  }
}

std::optional<QString> QRCodeReader::DecodeQRCode(const QImage& picture) {
  if (picture.isNull()) return std::nullopt;
  const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
  const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                              int(grey.bytesPerLine()));
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  if (!result.isValid()) return std::nullopt;
  return QString::fromStdString(result.text());
}
