#include "support/LoopbackTcpServer.h"

#include <QtCore/qtestsupport_core.h>

LoopbackTcpServer::LoopbackTcpServer() {
  connect(&mServer, &QTcpServer::newConnection, this, &LoopbackTcpServer::accept);
  mServer.listen(QHostAddress::LocalHost, 0);
}

void LoopbackTcpServer::accept() {
  while (QTcpSocket* socket = mServer.nextPendingConnection()) {
    if (mClient) mClient->deleteLater();
    mClient = socket;
    mReceived.clear();
    ++mConnections;
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
      const QByteArray chunk = socket->readAll();
      if (socket != mClient) return;
      mReceived += chunk;
      if (onData) onData(chunk);
    });
  }
}

bool LoopbackTcpServer::hasClient() const { return mClient && mClient->state() == QAbstractSocket::ConnectedState; }

bool LoopbackTcpServer::send(const QByteArray& bytes) {
  if (!hasClient()) return false;
  const bool written = mClient->write(bytes) == bytes.size();
  mClient->flush();
  return written;
}

void LoopbackTcpServer::closeClient() {
  if (mClient) {
    mClient->flush();
    mClient->disconnectFromHost();
  }
}

void LoopbackTcpServer::stop() {
  closeClient();
  mServer.close();
}

bool LoopbackTcpServer::waitForConnection(int count, int timeoutMs) {
  return QTest::qWaitFor([&] { return mConnections >= count && hasClient(); }, timeoutMs);
}

bool LoopbackTcpServer::waitForReceived(const QByteArray& text, int times, int timeoutMs) {
  return QTest::qWaitFor([&] { return mReceived.count(text) >= times; }, timeoutMs);
}
