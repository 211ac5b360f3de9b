#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTcpSocket>
#include <functional>
#include <memory>

class SDMessage;

// Client of the densitometer service on this computer. Once started it connects, introduces
// itself as "SpectroDens", reads the instrument's serial number, hardware version and device
// type, switches it to remission measurement and reports that it is online. Every spot reading
// the service announces is then answered by two requests, for the measurement condition and for
// the remission values, and the 31 values reach the owner in one event. Each answer triggers
// the next request: there is no queue of requests, no time-out and no retry.
//
// Only the loopback address is ever connected, and a frame longer than MaxFrameBytes ends the
// session rather than being buffered without end.
class SD : public QTcpSocket {
  Q_OBJECT
public:
  explicit SD(QObject* parent = nullptr);

  // Connects to the service at the address and port in the background: the socket's connected
  // or error event follows. Only this computer is reached: an address other than "localhost"
  // or a loopback address is an UnsupportedOperationException.
  void Start(const QString& address, quint16 port);
  // Start on this computer at the service port setting.
  void StartDefault();
  // Disconnects and tells the owner.
  void EndSession();
  // Asks for a white calibration; only while Available.
  void WriteSendCalibrationCommand();
  // Sets the measurement condition "M" followed by the number; only while Available.
  void WriteSetMCondition(qint64 condition);

  QString GetMeasureMode() const { return MeasurementMode; }

  // The service's port, a setting: 20102 unless set.
  static quint16 ServicePort();
  static void setServicePort(quint16 port);

  static constexpr qsizetype MaxFrameBytes = 64 * 1024;

  bool Available = false;      // the service has confirmed remission mode
  QDateTime connectionStarted;  // invalid when none; for the owner's reconnection routine
  qint64 deviceType = 0;        // -1 when the service reported no integer
  QString HW;
  QString SN;

  // Events for the owner. They are plain handlers rather than signals because a failure raised
  // by a handler has a defined fate: one raised while delivering a reading becomes
  // BadMeasurementData, others end the handling of the read that caused them.
  // A remission answer that is not 31 numbers, each a possible reflectance (ReflectanceRange),
  // is logged and raises BadMeasurementData; it never reaches MeasurementDataAvailable.
  std::function<void()> BadMeasurementData;
  std::function<void()> IsDisconnected;
  std::function<void(const QString&)> Log;
  std::function<void(const QString& condition, const QList<double>& values)> MeasurementDataAvailable;
  std::function<void()> Online;

private slots:
  void socketConnected();
  void socketDataAvailable();
  void socketError(QAbstractSocket::SocketError error);

private:
  void handleFrames();
  void ProcessResponse(const SDMessage& message);
  void ProcessMeasurement(const QString& data);
  void Send(const std::unique_ptr<SDMessage>& message);
  void sessionLost();
  void log(const QString& text);

  void WriteConnection();
  void WriteGetDeviceType();
  void WriteGetHardwareVersion();
  void WriteGetMeasurement();
  void WriteGetMeasurementCondition();
  void WriteGetSerialNumber();
  void WriteStartSpot();

  QString MeasurementMode;
};
