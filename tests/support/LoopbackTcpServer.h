#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

// A TCP peer for tests of network clients: listens on 127.0.0.1 at a port the system picks,
// keeps what each accepted connection sends, and lets the test answer, send anything at all
// or hang up. Every wait has a time-out.
class LoopbackTcpServer : public QObject {
  Q_OBJECT
public:
  LoopbackTcpServer();

  quint16 port() const { return mServer.serverPort(); }

  // Everything the current connection has sent so far.
  QByteArray received() const { return mReceived; }
  void clearReceived() { mReceived.clear(); }
  int connectionCount() const { return mConnections; }
  bool hasClient() const;

  // Writes to the current connection; false when there is none.
  bool send(const QByteArray& bytes);
  // Closes the current connection from this side.
  void closeClient();
  // Stops listening and closes the current connection.
  void stop();

  bool waitForConnection(int count = 1, int timeoutMs = 3000);
  // Until the bytes received contain `text` (at least `times` times).
  bool waitForReceived(const QByteArray& text, int times = 1, int timeoutMs = 3000);

  // Called with each chunk as it arrives, after it was added to received().
  std::function<void(const QByteArray& chunk)> onData;

private:
  void accept();

  QTcpServer mServer;
  QPointer<QTcpSocket> mClient;
  QByteArray mReceived;
  int mConnections = 0;
};
