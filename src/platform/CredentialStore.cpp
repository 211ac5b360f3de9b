#include "platform/CredentialStore.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

// How long a store that does not answer is waited for before it counts as unreachable.
constexpr int kStoreTimeoutMs = 5000;

// Runs the job to its end; false when the store could not be reached (the error is the job's).
bool run(QKeychain::Job& job) {
  job.setAutoDelete(false);
  job.setInsecureFallback(false);  // never a plain-text file in place of the store
  QEventLoop loop;
  bool finished = false;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
    finished = true;
    loop.quit();
  });
  QTimer::singleShot(kStoreTimeoutMs, &loop, &QEventLoop::quit);
  job.start();
  if (!finished) loop.exec();
  return finished && (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound);
}

}  // namespace

std::optional<QString> InMemoryCredentialStore::read(const QString& entry) {
  if (!mSecrets.contains(entry)) return std::nullopt;
  return mSecrets.value(entry);
}
void InMemoryCredentialStore::write(const QString& entry, const QString& secret) { mSecrets.insert(entry, secret); }
void InMemoryCredentialStore::remove(const QString& entry) { mSecrets.remove(entry); }

SystemCredentialStore::SystemCredentialStore(const QString& service) : mService(service) {}

std::optional<QString> SystemCredentialStore::read(const QString& entry) {
  if (mReachable) {
    QKeychain::ReadPasswordJob job(mService);
    job.setKey(entry);
    if (run(job)) {
      if (job.error() == QKeychain::EntryNotFound) return std::nullopt;
      return job.textData();
    }
    mReachable = false;
  }
  return mFallback.read(entry);
}

void SystemCredentialStore::write(const QString& entry, const QString& secret) {
  if (mReachable) {
    QKeychain::WritePasswordJob job(mService);
    job.setKey(entry);
    job.setTextData(secret);
    if (run(job)) return;
    mReachable = false;
  }
  mFallback.write(entry, secret);
}

void SystemCredentialStore::remove(const QString& entry) {
  mFallback.remove(entry);
  if (!mReachable) return;
  QKeychain::DeletePasswordJob job(mService);
  job.setKey(entry);
  if (!run(job)) mReachable = false;
}

namespace Credentials {
namespace {
std::shared_ptr<CredentialStore>& held() {
  static std::shared_ptr<CredentialStore> store;
  return store;
}
}  // namespace

CredentialStore& store() {
  if (!held()) held() = std::make_shared<SystemCredentialStore>(QStringLiteral("Vexo Orvel 2"));
  return *held();
}
void setStore(std::shared_ptr<CredentialStore> store) { held() = std::move(store); }
}  // namespace Credentials
