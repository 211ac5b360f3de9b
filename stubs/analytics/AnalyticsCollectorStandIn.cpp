#include "AnalyticsCollectorStandIn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

AnalyticsCollectorStandIn::AnalyticsCollectorStandIn() {
  QObject::connect(&mServer, &QTcpServer::newConnection, [this] {
    while (QTcpSocket *socket = mServer.nextPendingConnection()) {
      mBuffers.insert(socket, {});
      QObject::connect(socket, &QTcpSocket::readyRead, socket,
                       [this, socket] { readFrom(socket); });
      QObject::connect(socket, &QTcpSocket::disconnected, socket,
                       [this, socket] {
                         mBuffers.remove(socket);
                         socket->deleteLater();
                       });
    }
  });
  mServer.listen(QHostAddress::LocalHost, 0);
}

AnalyticsCollectorStandIn::~AnalyticsCollectorStandIn() {
  const QList<QTcpSocket *> sockets = mBuffers.keys();
  mBuffers.clear();
  for (QTcpSocket *socket : sockets) {
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abort();
    delete socket;
  }
}

QString AnalyticsCollectorStandIn::baseURL() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(mServer.serverPort());
}

QList<QJsonObject> AnalyticsCollectorStandIn::batches() const {
  QList<QJsonObject> bodies;
  for (const Request &request : mRequests)
    bodies << QJsonDocument::fromJson(request.body).object();
  return bodies;
}

QStringList AnalyticsCollectorStandIn::eventNames(const QJsonObject &batch) {
  QStringList names;
  for (const QJsonValue event : batch.value("events").toArray())
    names << event.toObject().value("name").toString();
  return names;
}

QJsonObject AnalyticsCollectorStandIn::eventParameters(const QJsonObject &batch,
                                                       int index) {
  return batch.value("events")
      .toArray()
      .at(index)
      .toObject()
      .value("params")
      .toObject();
}

void AnalyticsCollectorStandIn::readFrom(QTcpSocket *socket) {
  QByteArray &buffer = mBuffers[socket];
  buffer += socket->readAll();
  Request request;
  while (takeRequest(buffer, request)) {
    mRequests << request;
    answer(socket);
    if (socket->state() != QAbstractSocket::ConnectedState)
      return;
  }
}

bool AnalyticsCollectorStandIn::takeRequest(QByteArray &buffer,
                                            Request &request) {
  const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
  if (headerEnd < 0)
    return false;
  const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
  qsizetype length = 0;
  request = {requestLine.value(0), requestLine.value(1), {}, {}};
  for (const QByteArray &line : lines.mid(1)) {
    const qsizetype colon = line.indexOf(':');
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "content-length")
      length = value.toLongLong();
    if (name == "content-type")
      request.contentType = value;
  }
  const qsizetype bodyStart = headerEnd + 4;
  if (buffer.size() < bodyStart + length)
    return false;
  request.body = buffer.mid(bodyStart, length);
  buffer.remove(0, bodyStart + length);
  return true;
}

void AnalyticsCollectorStandIn::answer(QTcpSocket *socket) {
  switch (mAnswer) {
  case Answer::Acknowledge:
    socket->write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n");
    return;
  case Answer::BadRequest:
    socket->write("HTTP/1.1 400 Bad Request\r\nContent-Type: "
                  "text/plain\r\nContent-Length: 11\r\n\r\nbad request");
    return;
  case Answer::ServerError:
    socket->write("HTTP/1.1 500 Internal Server Error\r\nContent-Type: "
                  "text/plain\r\nContent-Length: 6\r\n\r\nbroken");
    return;
  case Answer::Stall:
    return;
  case Answer::HangUp:
    socket->abort();
    return;
  case Answer::Trickle: {
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                  "Content-Length: 100000\r\n\r\n");
    auto *drip = new QTimer(socket);
    QObject::connect(drip, &QTimer::timeout, socket,
                     [socket] { socket->write("."); });
    drip->start(50);
    return;
  }
  }
}
