#include "analytics/GA4Client.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <chrono>

#include "platform/AppVersion.h"
#include "platform/Folders.h"
#include "platform/ProcessState.h"
#include "platform/SafeFile.h"
#include "analytics/GA4ClientState.h"
#include "analytics/GA4Settings.h"

namespace GA4::detail {

namespace {

// The queue waits for a screen; a run that never reports one must not grow
// without end.
constexpr qsizetype kQueueLimit = 500;
constexpr qsizetype kRecordLimit = 1000;

QString secondsNow() {
  return QString::number(QDateTime::currentSecsSinceEpoch());
}

QString newClientID() {
  return QString::number(
             QRandomGenerator::global()->bounded(10'000'000, 100'000'001)) +
         u'.' + secondsNow();
}

// Reports may come from a worker (an instrument driver's thread); the client's
// timer and requests live on the user-interface thread, so the report is handed
// over to it.
void onUserInterfaceThread(std::function<void()> work) {
  QCoreApplication *application = QCoreApplication::instance();
  if (!application)
    return;
  if (QThread::currentThread() == application->thread())
    work();
  else
    QMetaObject::invokeMethod(application, std::move(work),
                              Qt::QueuedConnection);
}

void addEvent(const QString &name, const Parameters &parameters) {
  if (!state().hasInit || name.trimmed().isEmpty())
    return;
  enqueue({name, parameters});
  Trigger();
}

void clearContext() {
  if (state().hasInit)
    state().userID = AnonymousUserID();
}

void installRecorders() {
  setEventRecorder([](const QString &name, const Parameters &parameters) {
    onUserInterfaceThread([=] { addEvent(name, parameters); });
  });
  setScreenRecorder([](const QString &name, const QString &className,
                       QWidget *window, const Parameters &extra) {
    const QPointer<QWidget> guarded(window);
    onUserInterfaceThread(
        [=] { screenChanged(name, className, guarded, extra); });
  });
  setContextClearer([] { onUserInterfaceThread(clearContext); });
}

void resettimer() {
  State &s = state();
  if (!s.timer) {
    s.timer = std::make_unique<QTimer>();
    s.timer->setSingleShot(true);
    QObject::connect(s.timer.get(), &QTimer::timeout, [] { Trigger(); });
  }
  s.timer->start(s.hooks.triggerIntervalMs);
}

QString localeIdentifier() {
  const auto &source = state().hooks.localeIdentifier;
  return source ? source() : QLocale::system().name();
}

void LoadDefaults() {
  State &s = state();
  const SystemFacts facts =
      s.hooks.systemFacts ? s.hooks.systemFacts() : ReadSystemFacts();
  const QString locale = localeIdentifier();
  s.userProperties = {
      {QStringLiteral("app_name"), s.appName},
      {QStringLiteral("app_version"), AppVersion::current().ShortVersion},
      {QStringLiteral("country"), CountryCode(locale)},
      {QStringLiteral("language"), LanguageCode(locale)},
      {QStringLiteral("os_version"), facts.osVersion},
      {QStringLiteral("physical_ram"),
       facts.physicalMemory > 0 ? QVariant(facts.physicalMemory) : QVariant()},
      {QStringLiteral("os_name"), facts.osName},
      {QStringLiteral("cpu_brand"), facts.cpuBrand},
      {QStringLiteral("mac_model"), facts.machineModel},
  };
  s.userProperties.removeIf(
      [](const auto &entry) { return entry.second.toString().isEmpty(); });
}

// The identifier kept in the file, trimmed; empty when there is none or it
// cannot be opened. False when an opened file cannot be read.
bool readIdentity(const QString &path, QString &identity) {
  QFile file(path);
  if (!file.exists() || !file.open(QIODevice::ReadOnly))
    return true;
  const QByteArray content = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return false;
  identity = QString::fromUtf8(content).trimmed();
  return true;
}

// Written whole or not at all, so a full disk never leaves half an identifier
// for the next run.
bool keepIdentity(const QString &path, const QString &identity) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  return SafeFile::write(path, identity.toUtf8());
}

void queueOpeningEvent(bool newInstallation) {
  if (newInstallation) {
    const qint64 micros = QDateTime::currentSecsSinceEpoch() * 1'000'000;
    enqueue({QStringLiteral("new_installation"),
             {{QStringLiteral("timestamp_micros"), QString::number(micros)},
              {QStringLiteral("duration_msec"), qint64(100)}}});
  } else {
    enqueue({QStringLiteral("session_start"), {}});
  }
  Trigger();
}

} // namespace

State &state() {
  static State s;
  return s;
}

double milliseconds() {
  if (const auto &clock = state().hooks.clockMilliseconds)
    return clock();
  // Counted from the boot, so it is well above 0 by the first screen view.
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return double(std::chrono::duration_cast<std::chrono::microseconds>(since)
                    .count()) /
         1000.0;
}

void setEntry(Dictionary &dictionary, const QString &key,
              const QVariant &value) {
  for (auto &entry : dictionary) {
    if (entry.first != key)
      continue;
    entry.second = value;
    return;
  }
  dictionary.append({key, value});
}

void removeEntry(Dictionary &dictionary, const QString &key) {
  dictionary.removeIf([&](const auto &entry) { return entry.first == key; });
}

void enqueue(Item item) {
  State &s = state();
  // Without an identifier no batch can ever be sent in this run.
  if (s.clientID.trimmed().isEmpty())
    return;
  if (s.queue.size() >= kQueueLimit)
    s.queue.removeFirst();
  if (s.recorded.size() >= kRecordLimit)
    s.recorded.removeFirst();
  s.recorded.append({item.name, item.properties});
  s.queue.append(std::move(item));
}

// One send attempt: the waiting events become one batch while a screen is
// current, then every waiting body goes out, oldest first. Nothing here waits
// for the network.
void Trigger() {
  State &s = state();
  try {
    purgeSenders();
    if (s.clientID.trimmed().isEmpty())
      return;
    if (s.busy || (s.queue.isEmpty() && s.currentScreen.isEmpty() &&
                   s.toSend.isEmpty())) {
      resettimer();
      return;
    }
    s.busy = true;
    if (!s.queue.isEmpty() && !s.currentScreen.isEmpty()) {
      QList<Item> batch;
      while (!s.queue.isEmpty())
        batch.append(s.queue.takeLast());
      if (s.screenStart > 0) {
        const qint64 engaged = qRound64(milliseconds() - s.screenStart);
        batch.append({QStringLiteral("engagement"),
                      {{QStringLiteral("duration_msec"),
                        engaged > 0 ? engaged : 1000}}});
      }
      const QString body = QString::fromUtf8(toJSON(batch));
      if (!body.trimmed().isEmpty())
        s.toSend.prepend(body);
    }
    for (qsizetype waiting = s.toSend.size(); waiting > 0; --waiting)
      Send(s.toSend.takeLast());
  } catch (const std::exception &) {
    // Analytics never troubles the user: the failed batch is lost, the rest
    // goes next time.
  }
  s.busy = false;
  resettimer();
}

} // namespace GA4::detail

namespace GA4 {

using namespace detail;

bool Init(const QString &applicationName, const QString &measurementID,
          const QString &apiSecret) {
  State &s = state();
  if (s.hasInit)
    return true;
  s.hasInit = true;
  s.appName = applicationName;
  s.defaults = {
      {QStringLiteral("client_platform"), QStringLiteral("linux")},
      {QStringLiteral("client_version"), AppVersion::current().ShortVersion},
      {QStringLiteral("environment"), QStringLiteral("production")}};
  s.sessionID = secondsNow();
  s.measurementID = measurementID;
  s.secret = apiSecret;
  s.collector = Settings().collectorURL;
  if (s.initFails)
    return false;
  installRecorders();
  if (QCoreApplication *application = QCoreApplication::instance())
    QObject::connect(application, &QObject::destroyed, [] { resetClient(); });

  const QString path = IdentityFile(applicationName);
  QString identity;
  if (!readIdentity(path, identity))
    return false;
  const bool newInstallation = identity.isEmpty();
  if (newInstallation) {
    s.clientID = newClientID();
    if (!keepIdentity(path, s.clientID))
      return false;
  } else {
    s.clientID = identity;
  }
  LoadDefaults();
  s.userID = AnonymousUserID();
  queueOpeningEvent(newInstallation);
  return true;
}

bool isInitialized() { return state().hasInit; }

QList<RecordedEvent> recordedEvents() { return state().recorded; }

QString ClientID() { return state().clientID; }

QString UserID() { return state().userID; }

qint64 StableHash(const QString &text) {
  quint64 hash = 0xcbf29ce484222325ULL;
  for (const char byte : text.toUtf8()) {
    hash ^= quint8(byte);
    hash *= 0x100000001b3ULL;
  }
  return qint64(hash);
}

QString AnonymousUserID() {
  const qint64 hash = StableHash(state().clientID);
  // The magnitude in unsigned arithmetic, which holds that of the most negative
  // hash too.
  const quint64 magnitude = hash < 0 ? 0 - quint64(hash) : quint64(hash);
  return QString::number(magnitude);
}

QString IdentityFile(const QString &applicationName) {
  return QDir(Folders::preferences())
      .filePath(QString::number(StableHash(applicationName)) +
                QStringLiteral(".ga4"));
}

QString CountryCode(const QString &localeIdentifier) {
  return LanguageCode(localeIdentifier).section(u'_', 1, 1);
}

QString LanguageCode(const QString &localeIdentifier) {
  return localeIdentifier.section(u'=', 0, 0).section(u'@', 0, 0);
}

void setTestHooks(const TestHooks &hooks) { state().hooks = hooks; }

void setInitFails(bool fails) { state().initFails = fails; }

void resetClient() {
  setEventRecorder({});
  setScreenRecorder({});
  setContextClearer({});
  State &s = state();
  s.senders.clear(); // before the network manager that their requests belong to
  s = State();
}
const ProcessState::OnReset kResetWithTheProcess(&resetClient, ProcessState::Stage::StopWork);

} // namespace GA4
