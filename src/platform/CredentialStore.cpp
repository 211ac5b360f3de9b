#include "platform/CredentialStore.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <qt6keychain/keychain.h>

#include "platform/FileCredentialStore.h"
#include "platform/Folders.h"
#include "platform/ProcessState.h"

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

std::atomic<bool>& systemStoreReachable() {
  static std::atomic<bool> reachable{true};
  return reachable;
}

std::atomic<bool>& secretsUnreadable() {
  static std::atomic<bool> unreadable{false};
  return unreadable;
}

}  // namespace

std::optional<QString> InMemoryCredentialStore::read(const QString& entry) {
  if (!mSecrets.contains(entry)) return std::nullopt;
  return mSecrets.value(entry);
}
void InMemoryCredentialStore::write(const QString& entry, const QString& secret) { mSecrets.insert(entry, secret); }
void InMemoryCredentialStore::remove(const QString& entry) { mSecrets.remove(entry); }

SystemCredentialStore::SystemCredentialStore(const QString& service, const QString& fallbackFolder)
    : mService(service), mFallback(std::make_unique<FileCredentialStore>(fallbackFolder)) {}

SystemCredentialStore::~SystemCredentialStore() = default;

std::optional<QString> SystemCredentialStore::read(const QString& entry) {
  // An entry in the file is newer than the keychain's, since every write to the keychain takes
  // the file's away: a run that could not reach the keychain kept its renewed secret there.
  if (std::optional<QString> kept = mFallback->read(entry)) return kept;
  if (!systemStoreInReach()) return std::nullopt;
  QKeychain::ReadPasswordJob job(mService);
  job.setKey(entry);
  if (!run(job)) {
    fallBack(job.errorString());
    return std::nullopt;
  }
  if (job.error() == QKeychain::EntryNotFound) return std::nullopt;
  return job.textData();
}

void SystemCredentialStore::write(const QString& entry, const QString& secret) {
  if (systemStoreInReach()) {
    QKeychain::WritePasswordJob job(mService);
    job.setKey(entry);
    job.setTextData(secret);
    if (run(job)) {
      mFallback->remove(entry);
      return;
    }
    fallBack(job.errorString());
  }
  mFallback->write(entry, secret);
}

void SystemCredentialStore::remove(const QString& entry) {
  mFallback->remove(entry);
  if (!systemStoreInReach()) return;
  QKeychain::DeletePasswordJob job(mService);
  job.setKey(entry);
  if (!run(job)) fallBack(job.errorString());
}

bool SystemCredentialStore::systemStoreInReach() {
  if (mReachable && !systemStoreReachable()) fallBack(QStringLiteral("it is switched off"));
  return mReachable;
}

void SystemCredentialStore::fallBack(const QString& why) {
  mReachable = false;
  qWarning().noquote() << QStringLiteral("The system's credential store cannot be reached (%1). Secrets are kept "
                                         "enciphered in \"%2\", which only this user may read.")
                              .arg(why, mFallback->file());
}

namespace Credentials {
namespace {
const QString kService = QStringLiteral("Vexo Orvel 2");

std::shared_ptr<CredentialStore>& held() {
  static std::shared_ptr<CredentialStore> store;
  return store;
}
SaveListener& saveListener() {
  static SaveListener listener;
  return listener;
}
}  // namespace

CredentialStore& store() {
  if (!held())
    held() = std::make_shared<SystemCredentialStore>(kService, QDir(Folders::applicationData()).filePath(kService));
  return *held();
}
void setStore(std::shared_ptr<CredentialStore> store) { held() = std::move(store); }
void setSystemStoreReachable(bool reachable) { systemStoreReachable() = reachable; }
bool SecretsWereUnreadable() { return secretsUnreadable(); }
void noteSecretsUnreadable() { secretsUnreadable() = true; }
void setSaveListener(SaveListener listener) { saveListener() = std::move(listener); }
void noteSaved(const QString& file, bool saved) {
  if (const SaveListener listener = saveListener()) listener(file, saved);
}
// A fresh process makes its store on first use, in the home it then has.
const ProcessState::OnReset kResetWithTheProcess([] {
  setStore(nullptr);
  setSystemStoreReachable(true);
  secretsUnreadable() = false;
  setSaveListener({});
});
}  // namespace Credentials
