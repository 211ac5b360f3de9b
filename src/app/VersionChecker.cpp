#include "app/VersionChecker.h"

#include <QDate>
#include <QNetworkReply>
#include <QRegularExpression>

VersionChecker::VersionChecker(QObject* parent) : QObject(parent) {}

std::optional<VersionChecker::Offer> VersionChecker::readOffer(const QString& finalAddress, const AppVersion& running) {
  const QString address = finalAddress.trimmed().toLower();
  if (!address.endsWith(QStringLiteral(".zip"))) return std::nullopt;
  static const QRegularExpression pattern(QStringLiteral("(\\d{4,4})_(\\d{1,2})_(\\d{1,2})_(\\d+?)\\D"),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = pattern.match(address);
  if (!match.hasMatch()) return std::nullopt;
  const int year = match.captured(1).toInt(), month = match.captured(2).toInt(), day = match.captured(3).toInt();
  bool buildRead = false;
  const qint64 build = match.captured(4).toLongLong(&buildRead);
  const QDate offered(year, month, day);
  if (!offered.isValid() || !buildRead) return std::nullopt;  // month 13 or day 0 names no version
  const QDate runningDate(running.MajorVersion, running.MinorVersion, running.BugVersion);
  const bool newer = offered > runningDate || (offered == runningDate && running.NonReleaseVersion < build);
  const QString text = QStringLiteral("%1.%2.%3 (%4)")
                           .arg(year, 4, 10, QLatin1Char('0'))
                           .arg(month, 2, 10, QLatin1Char('0'))
                           .arg(day, 2, 10, QLatin1Char('0'))
                           .arg(build);
  return Offer{text, newer};
}

void VersionChecker::check() {
  if (mRunning.StageCode == AppVersion::Stage::Development || mBusy || mAddress.trimmed().isEmpty()) return;
  QNetworkRequest request{QUrl(mAddress.trimmed())};
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(mTimeoutMs);
  mBusy = true;
  QNetworkReply* reply = mNetwork.head(request);
  connect(reply, &QNetworkReply::finished, this, [this, reply] { headersArrived(reply); });
}

void VersionChecker::headersArrived(QNetworkReply* reply) {
  reply->deleteLater();
  mBusy = false;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) {
    emit finished();  // no answer at all: no network, a refused or stalled connection
    return;
  }
  const auto offer = status.toInt() == 200 ? readOffer(reply->url().toString(), mRunning) : std::nullopt;
  if (offer)
    emit CurrentVersion(offer->text, offer->newer);
  else
    emit NotAvailable();
  emit finished();
}
