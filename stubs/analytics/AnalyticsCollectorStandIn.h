#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// The usage-analytics collector on 127.0.0.1 at an ephemeral port, over plain
// HTTP. It records every request it reads whole and answers it as told: 204
// with no body (the collector's acknowledgement), 400 or 500 with a short body,
// no answer at all (a stall, the connection kept open until the stand-in goes),
// a hang-up without an answer, or a 200 whose long body comes one byte every
// 50 ms (a trickle).
class AnalyticsCollectorStandIn {
public:
  enum class Answer { Acknowledge, BadRequest, ServerError, Stall, HangUp, Trickle };

  struct Request {
    QByteArray method;
    QByteArray target; // path and query as sent
    QByteArray contentType;
    QByteArray body;
  };

  AnalyticsCollectorStandIn();
  ~AnalyticsCollectorStandIn();
  AnalyticsCollectorStandIn(const AnalyticsCollectorStandIn &) = delete;
  AnalyticsCollectorStandIn &
  operator=(const AnalyticsCollectorStandIn &) = delete;

  QString baseURL() const; // "http://127.0.0.1:<port>"
  void setAnswer(Answer answer) { mAnswer = answer; }
  const QList<Request> &requests() const { return mRequests; }
  // Each request's body as JSON; an empty object for one that is not.
  QList<QJsonObject> batches() const;

  // A batch's event names in order, and the parameters of its event at that
  // index.
  static QStringList eventNames(const QJsonObject &batch);
  static QJsonObject eventParameters(const QJsonObject &batch, int index);

private:
  void readFrom(QTcpSocket *socket);
  // Takes one whole request off the front of the buffer; false while it is not
  // all there.
  bool takeRequest(QByteArray &buffer, Request &request);
  void answer(QTcpSocket *socket);

  QTcpServer mServer;
  Answer mAnswer = Answer::Acknowledge;
  QList<Request> mRequests;
  QHash<QTcpSocket *, QByteArray> mBuffers;
};
