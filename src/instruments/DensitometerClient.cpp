/*
 * Runs the client side of a conversation with the densitometer service as a chain of answers over
 * one socket. Socket signals drive it: a connection sends the introduction, incoming bytes are cut
 * into frames, and the name of each valid message decides what is sent next. The start-up chain
 * ends by setting Available, which gates the owner's commands; a reading starts a second chain
 * that ends in the remission values. Losing the socket or ending the session clears Available and
 * tells the owner through IsDisconnected.
 */
#include "instruments/DensitometerClient.h"

#include <QDebug>
#include <QHostAddress>

#include "instruments/DensitometerMessage.h"
#include "instruments/ReflectanceRange.h"
#include "platform/Errors.h"

namespace {

// One value shared by all clients. Changing it affects the next StartDefault, not a connection
// already open.
quint16& portSetting() {
  static quint16 port = 20102;
  return port;
}

std::unique_ptr<SDMessage> request(const QString& type, const QString& name, const QString& data = {}) {
  return std::make_unique<SDMessage>(type, name, data);
}

}  // namespace

SD::SD(QObject* parent) : QTcpSocket(parent) {
  // Bounded, so that a peer that never ends a frame cannot fill the memory.
  setReadBufferSize(2 * MaxFrameBytes);
  // No slot is tied to the disconnected signal: when the service closes the connection, Qt reports
  // RemoteHostClosedError through errorOccurred, so socketError covers that case too.
  connect(this, &QTcpSocket::connected, this, &SD::socketConnected);
  connect(this, &QTcpSocket::readyRead, this, &SD::socketDataAvailable);
  connect(this, &QTcpSocket::errorOccurred, this, &SD::socketError);
}

quint16 SD::ServicePort() { return portSetting(); }

void SD::setServicePort(quint16 port) { portSetting() = port; }

void SD::Start(const QString& address, quint16 port) {
  QHostAddress host;
  if (address.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
    host = QHostAddress(QHostAddress::LocalHost);
  } else if (!host.setAddress(address) || !host.isLoopback()) {
    throw UnsupportedOperationException(
        QStringLiteral("The densitometer service is reached only on this computer; \"%1\" is not a local address. "
                       "Use \"localhost\" or 127.0.0.1.")
            .arg(address));
  }
  connectToHost(host, port);
}

void SD::StartDefault() { Start(QStringLiteral("localhost"), ServicePort()); }

void SD::EndSession() {
  // Returns without waiting for the socket to close, so the owner's handler may run while data
  // already written is still going out.
  disconnectFromHost();
  Available = false;
  connectionStarted = QDateTime();
  log(QStringLiteral("Disconnected"));
  if (IsDisconnected) IsDisconnected();
}

void SD::WriteSendCalibrationCommand() {
  if (Available) Send(request(QStringLiteral("SendMessage"), QStringLiteral("AbsWhiteCalibration")));
}

void SD::WriteSetMCondition(qint64 condition) {
  if (Available) {
    // Condition 1 is sent as "M1". MeasurementMode stays as it is until the service answers with a
    // condition.
    Send(request(QStringLiteral("SetProperty"), QStringLiteral("MeasurementCondition"),
                 QStringLiteral("M%1").arg(condition)));
  }
}

void SD::socketConnected() {
  Available = false;
  MeasurementMode.clear();
  log(QStringLiteral("Socket connected"));
  WriteConnection();
}

void SD::socketDataAvailable() {
  // Qt does not support exceptions leaving a slot it has called, so they must end here.
  try {
    handleFrames();
  } catch (const std::exception& failure) {
    // The owner's handler failed; the frames still buffered wait for the next read.
    qCritical() << "Unhandled failure while handling the densitometer service's answer:" << failure.what();
  }
}

void SD::handleFrames() {
  for (;;) {
    // Peeking leaves the bytes in the socket, so an incomplete frame stays whole until more data
    // arrives. A negative length means the end of the frame is not known yet; the size test then
    // works because the read buffer holds twice MaxFrameBytes.
    const QByteArray buffered = peek(bytesAvailable());
    const qsizetype length = SDMessage::FrameLength(buffered);
    if (length > MaxFrameBytes || (length < 0 && buffered.size() > MaxFrameBytes)) {
      log(QStringLiteral("Error message longer than %1 bytes from the densitometer service").arg(MaxFrameBytes));
      // abort discards what is buffered and raises no errorOccurred, so the owner has to be told
      // here.
      abort();
      sessionLost();
      return;
    }
    if (length < 0) return;
    // Takes exactly one frame; the loop then looks at what follows, since one read signal can
    // cover several frames.
    const SDMessage message(read(length));
    if (message.valid) {
      ProcessResponse(message);
    } else {
      log(QStringLiteral("Error invalid message %1 %2 %3").arg(message.Name, message.MessageType, message.Data));
    }
  }
}

void SD::socketError(QAbstractSocket::SocketError error) {
  Available = false;
  log(QStringLiteral("Error %1 %2").arg(int(error)).arg(errorString()).trimmed());
  sessionLost();
}

void SD::sessionLost() {
  Available = false;
  connectionStarted = QDateTime();
  if (IsDisconnected) IsDisconnected();
}

// Names match in any letter case, and unknown ones are ignored. The start-up chain begins at a
// ConnectionState of "true"; the Connect answer is only logged.
void SD::ProcessResponse(const SDMessage& message) {
  const auto is = [&](const char* name) { return message.Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
  if (is("ConnectionState")) {
    if (message.Data.trimmed().toLower() == QLatin1String("true")) WriteGetSerialNumber();
  } else if (is("Connect")) {
    log(QStringLiteral("Connected!"));
  } else if (is("SerialNumber")) {
    SN = message.Data.trimmed();
    WriteGetHardwareVersion();
  } else if (is("HardwareVersion")) {
    HW = message.Data.trimmed();
    WriteGetDeviceType();
  } else if (is("DeviceType")) {
    bool isNumber = false;
    const qint64 type = message.Data.trimmed().toLongLong(&isNumber);
    // "12" gives 12, while "12a" or an empty answer gives -1; the chain goes on either way.
    deviceType = isNumber ? type : -1;
    WriteStartSpot();
  } else if (is("StartSpot")) {
    Available = true;
    if (Online) Online();
  } else if (is("Measurement")) {
    WriteGetMeasurementCondition();
  } else if (is("MeasurementCondition")) {
    // Stored before the values are requested, so that ProcessMeasurement hands over the condition
    // belonging to this reading.
    MeasurementMode = message.Data.trimmed();
    WriteGetMeasurement();
  } else if (is("SampleRemission")) {
    ProcessMeasurement(message.Data);
  }
}

void SD::ProcessMeasurement(const QString& data) {
  // Trimming also removes tabs at the ends, so 31 values need exactly 30 tabs between them. An
  // empty answer is dropped with neither event raised.
  const QString text = data.trimmed();
  if (text.isEmpty()) return;
  try {
    const QStringList fields = text.split(QLatin1Char('\t'));
    if (fields.size() != 31) throw OutOfBoundsException(QStringLiteral("%1 remission values").arg(fields.size()));
    QList<double> values;
    for (const QString& field : fields) {
      bool isNumber = false;
      const double value = field.toDouble(&isNumber);
      // An empty field between two tabs fails as a number, and one bad field rejects the whole
      // reading.
      if (!isNumber || !ReflectanceRange::contains(value)) {
        log(QStringLiteral("Error remission value that is no reflectance: %1").arg(field.left(40)));
        throw OutOfBoundsException(QStringLiteral("Remission value %1").arg(field.left(40)));
      }
      values.append(value);
    }
    if (MeasurementDataAvailable) MeasurementDataAvailable(MeasurementMode, values);
  } catch (const std::exception&) {
    if (BadMeasurementData) BadMeasurementData();
  }
}

void SD::Send(const std::unique_ptr<SDMessage>& message) {
  if (!message) return;
  const QByteArray frame = message->toFrame();
  // write returns -1 on failure, which never equals the frame's size.
  if (write(frame) != frame.size()) {
    log(QStringLiteral("Error sending command to socket"));
    return;
  }
  flush();
}

void SD::log(const QString& text) {
  if (Log) Log(text);
}

void SD::WriteConnection() {
  if (state() != QAbstractSocket::ConnectedState) {
    log(QStringLiteral("Attemption connect but not connected"));
    return;
  }
  Send(request(QStringLiteral("Connect"), QStringLiteral("Connect"), QStringLiteral("SpectroDens")));
}

void SD::WriteGetSerialNumber() { Send(request(QStringLiteral("GetProperty"), QStringLiteral("SerialNumber"))); }

void SD::WriteGetHardwareVersion() { Send(request(QStringLiteral("GetProperty"), QStringLiteral("HardwareVersion"))); }

void SD::WriteGetDeviceType() { Send(request(QStringLiteral("GetProperty"), QStringLiteral("DeviceType"))); }

void SD::WriteStartSpot() {
  Send(request(QStringLiteral("SetProperty"), QStringLiteral("MeasurementMode"), QStringLiteral("Remission")));
}

void SD::WriteGetMeasurementCondition() {
  Send(request(QStringLiteral("GetProperty"), QStringLiteral("MeasurementCondition")));
}

void SD::WriteGetMeasurement() { Send(request(QStringLiteral("GetValues"), QStringLiteral("SampleRemission"))); }
