#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <optional>

#include "platform/AppVersion.h"

// Asks the download site whether a newer version exists: a HEAD request to the update-check
// address (a setting, empty by default: then nothing is sent), whose redirects end at the
// current installer archive; the archive's name carries the version, "…_2026_11_20_241.zip".
// Failures of the network report nothing; a reply that names no version raises NotAvailable.
class VersionChecker : public QObject {
  Q_OBJECT
public:
  explicit VersionChecker(QObject* parent = nullptr);

  // The newest version named by a final address, as "2026.11.20 (241)", and whether it is newer
  // than `running`; none when the address names no version (or no calendar date).
  struct Offer {
    QString text;
    bool newer = false;
  };
  static std::optional<Offer> readOffer(const QString& finalAddress, const AppVersion& running);

  // Starts a check unless one is under way, the build is a development build, or no address is
  // set. The answer comes through the signals.
  void check();
  bool busy() const { return mBusy; }

  QString address() const { return mAddress; }
  void setAddress(const QString& address) { mAddress = address; }
  // 60 s unless set (tests).
  void setTimeoutMs(int milliseconds) { mTimeoutMs = milliseconds; }
  void setRunningVersion(const AppVersion& version) { mRunning = version; }

signals:
  void CurrentVersion(const QString& version, bool newer);
  void NotAvailable();
  // The check ended, with or without an answer (tests and the benchmark wait for it).
  void finished();

private:
  void headersArrived(class QNetworkReply* reply);

  QNetworkAccessManager mNetwork;
  QString mAddress;
  AppVersion mRunning = AppVersion::current();
  int mTimeoutMs = 60000;
  bool mBusy = false;
};
