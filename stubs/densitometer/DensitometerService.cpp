// A stand-in for the densitometer service, for running the program without the instrument: it
// listens on the loopback address, answers the client's handshake and requests in the
// service's framed text protocol, and announces a simulated spot reading at a fixed interval
// while a client is online.
//
//   densitometer-service [--port 20102] [--interval 5000]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cmath>
#include <cstdio>

namespace {

struct Request {
  QByteArray type, name, data;
};

QByteArray frame(const QByteArray& type, const QByteArray& name, const QByteArray& data) {
  return "BEGIN_MESSAGE\r\nTYPE: " + type + "\r\nNAME: " + name + "\r\nBEGIN_DATA\r\n" + data +
         "\r\nEND_DATA\r\nEND_MESSAGE\r\n";
}

// Client frames are LF-separated lines ending with "END_MESSAGE" and no line end.
QList<Request> takeRequests(QByteArray& buffer) {
  QList<Request> requests;
  for (qsizetype end; (end = buffer.indexOf("END_MESSAGE")) >= 0;) {
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    buffer.remove(0, end + 11);
    Request request;
    bool inData = false;
    QList<QByteArray> data;
    for (const QByteArray& line : lines) {
      if (inData) {
        if (line.trimmed() == "END_DATA") break;
        data << line;
      } else if (line.startsWith("TYPE: ")) {
        request.type = line.mid(6);
      } else if (line.startsWith("NAME: ")) {
        request.name = line.mid(6);
      } else if (line.trimmed() == "BEGIN_DATA") {
        inData = true;
      }
    }
    request.data = data.join('\n');
    requests << request;
  }
  return requests;
}

class Session : public QObject {
public:
  Session(QTcpSocket* socket, int intervalMs) : QObject(socket), mSocket(socket) {
    connect(socket, &QTcpSocket::readyRead, this, [this] { answer(); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    mReadings.setInterval(intervalMs);
    connect(&mReadings, &QTimer::timeout, this, [this] { mSocket->write(frame("Event", "Measurement", "")); });
  }

private:
  void answer() {
    mBuffer += mSocket->readAll();
    if (mBuffer.size() > 64 * 1024) {  // no client sends that much
      mSocket->abort();
      return;
    }
    for (const Request& request : takeRequests(mBuffer)) {
      if (request.name == "Connect") {
        mSocket->write(frame("Answer", "Connect", "") + frame("Answer", "ConnectionState", "true"));
      } else if (request.name == "SerialNumber") {
        mSocket->write(frame("Answer", "SerialNumber", "SD-SIM-0001"));
      } else if (request.name == "HardwareVersion") {
        mSocket->write(frame("Answer", "HardwareVersion", "1.0"));
      } else if (request.name == "DeviceType") {
        mSocket->write(frame("Answer", "DeviceType", "1"));
      } else if (request.name == "MeasurementMode") {
        mSocket->write(frame("Answer", "StartSpot", ""));
        mReadings.start();
      } else if (request.name == "MeasurementCondition" && request.type == "SetProperty") {
        mCondition = request.data.trimmed();
        mSocket->write(frame("Answer", "MeasurementCondition", mCondition));
      } else if (request.name == "MeasurementCondition") {
        mSocket->write(frame("Answer", "MeasurementCondition", mCondition));
      } else if (request.name == "SampleRemission") {
        mSocket->write(frame("Answer", "SampleRemission", remission()));
      } else if (request.name == "AbsWhiteCalibration") {
        mSocket->write(frame("Answer", "AbsWhiteCalibration", "OK"));
      }
    }
  }

  // 31 reflectance factors from 400 to 700 nm: a soft magenta that drifts a little per reading.
  QByteArray remission() {
    ++mReading;
    QList<QByteArray> values;
    for (int band = 0; band < 31; ++band) {
      const double nm = 400 + 10 * band;
      const double value = 0.55 - 0.4 * std::exp(-std::pow((nm - 540) / 45, 2)) + 0.002 * (mReading % 5);
      values << QByteArray::number(value, 'f', 4);
    }
    return values.join('\t');
  }

  QTcpSocket* mSocket;
  QByteArray mBuffer;
  QByteArray mCondition = "M1";
  QTimer mReadings;
  int mReading = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QCommandLineParser options;
  options.addOption({"port", "Port on 127.0.0.1.", "port", "20102"});
  options.addOption({"interval", "Milliseconds between simulated readings.", "ms", "5000"});
  options.addHelpOption();
  options.process(application);

  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, quint16(options.value("port").toUInt()))) {
    std::fprintf(stderr, "Cannot listen on 127.0.0.1:%s: %s\n", qPrintable(options.value("port")),
                 qPrintable(server.errorString()));
    return 1;
  }
  const int interval = std::max(100, options.value("interval").toInt());
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = server.nextPendingConnection()) new Session(socket, interval);
  });
  std::printf("Densitometer service stand-in on 127.0.0.1:%u\n", unsigned(server.serverPort()));
  std::fflush(stdout);
  return application.exec();
}
