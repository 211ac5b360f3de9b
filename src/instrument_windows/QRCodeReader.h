#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;
class QWidget;

// The camera QR-code reader that reads a calibration tile's code. While it scans, a small window
// shows what the camera sees; the first readable QR code in a frame ends the scan and is raised
// as ScanCompleted. Without a camera, or when the camera fails, the scan ends with ScanFailed.
// Closing the window cancels the scan, which raises nothing.
class QRCodeReader : public QObject {
  Q_OBJECT
public:
  explicit QRCodeReader(QObject* parent = nullptr);
  ~QRCodeReader() override;

  // Opens the default camera and its window; nothing while a scan runs.
  void StartScan();
  // Closes the camera and its window; raises nothing.
  void StopScan();
  bool isScanning() const { return bool(mCamera); }

  // The text of the QR code in the picture; none when it holds no code or only one that cannot
  // be read.
  static std::optional<QString> DecodeQRCode(const QImage& picture);

signals:
  void ScanCompleted(const QString& text);
  void ScanFailed();

private:
  void frameArrived(const QVideoFrame& frame);
  void fail();

  std::unique_ptr<QCamera> mCamera;
  std::unique_ptr<QMediaCaptureSession> mSession;
  std::unique_ptr<QVideoSink> mSink;
  QPointer<QWidget> mWindow;
  QElapsedTimer mLastDecode;
};
