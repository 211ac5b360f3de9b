#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "analytics/GA4Client.h"

class QNetworkReply;
class QTimer;

// The analytics client's state and the pieces its files share. Used on the
// user-interface thread only.
namespace GA4::detail {

struct Item {
  QString name;
  Parameters properties;
};

// Ordered like a list, keyed like a dictionary: setting a key that is there
// replaces its value in place.
using Dictionary = QList<std::pair<QString, QVariant>>;
void setEntry(Dictionary &dictionary, const QString &key,
              const QVariant &value);
void removeEntry(Dictionary &dictionary, const QString &key);

// One batch request from its start until the first purge after its answer or
// error.
class Sender : public QObject {
public:
  ~Sender() override;
  QString data;
  bool done = false;
  QPointer<QNetworkReply> reply;
};

struct State {
  bool hasInit = false;
  bool initFails = false;
  QString appName, measurementID, secret, collector;
  QString clientID, userID, sessionID;
  Dictionary defaults, userProperties;
  QList<Item> queue;
  QStringList toSend; // newest first; sent from the end
  bool busy = false;
  QString currentScreen;
  double screenStart = 0;
  QList<RecordedEvent> recorded;
  TestHooks hooks;
  std::unique_ptr<QTimer> timer;
  std::unique_ptr<QNetworkAccessManager> ownNetwork;
  std::vector<std::unique_ptr<Sender>> senders;
};

State &state();
double milliseconds();
void enqueue(Item item);
void Trigger();
// The JSON body of one batch, the module's identities, properties and defaults
// as they are now.
QByteArray toJSON(const QList<Item> &batch);
// Posts one batch without waiting; nothing when the body is empty or no
// collector is allowed.
void Send(const QString &body);
void purgeSenders();
void screenChanged(const QString &name, const QString &className,
                   QWidget *window, const Parameters &extra);

} // namespace GA4::detail
