/*
 * Runs the catalogue's requests one after another on a single worker thread and brings the answers
 * back to the user interface. Start numbers a job and queues it to the worker; Run makes the
 * request there and posts UserInterfaceUpdate to the application's thread, which calls the
 * receiver with that number. CreateFromWindow uses the same worker but waits for it in a nested
 * event loop. The loader's state is shared by all catalogues under one mutex, which must not be
 * held while waiting for the worker.
 */
#include "cloud_libraries/TintoryThread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QSet>
#include <QThread>
#include <QWidget>
#include <mutex>

#include "cloud_libraries/TintoryCatalogue.h"
#include "cloud_libraries/TintoryManager.h"
#include "platform/ProcessState.h"

namespace {

using Tintory::LibraryPtr;
using CategoryCode = Tintory::Library::Categories;

struct Loader {
  // Guards every other member. Run takes it on the worker thread, the starting and stopping
  // functions on their callers'.
  std::mutex mutex;
  // Jobs started and not yet swept. A finished job stays here until a later Run removes it.
  QList<std::shared_ptr<TintoryThread>> threads;
  QThread* thread = nullptr;
  QObject* worker = nullptr;  // lives on `thread`; jobs are queued to it
  // The catalogues whose requests the worker makes: stopping it ends theirs. Each catalogue
  // stops the worker as it goes, which empties this, so none here is gone.
  QSet<Tintory::Catalogue*> served;
  // Raised before use, so the first job is 1 and 0 remains free to mean that no job was started.
  quint64 lastNumber = 0;
  // Outlives the worker: one started again after a stop must not register the exit routine a
  // second time.
  bool cleanupInstalled = false;
};

Loader& loader() {
  static Loader held;
  return held;
}

// Registered with Qt to run as the application object is destroyed, so that the thread is joined
// before then.
void stopAtExit() { TintoryThread::Shutdown(); }
// The catalogue its jobs fill goes with the process state, so the loader stops before it.
const ProcessState::OnReset kStopWithTheProcess([] { TintoryThread::Shutdown(); }, ProcessState::Stage::StopWork);

// The worker, started at the first job, for the catalogue. Under the loader's lock.
QObject* worker(Tintory::Catalogue& catalogue) {
  Loader& held = loader();
  held.served.insert(&catalogue);
  if (!held.thread) {
    held.thread = new QThread;
    held.thread->setObjectName(QStringLiteral("Cloud library loader"));
    held.worker = new QObject;
    // Gives the worker object the new thread's affinity, which is what makes calls queued to it
    // run there.
    held.worker->moveToThread(held.thread);
    held.thread->start();
    if (!held.cleanupInstalled) {
      qAddPostRoutine(stopAtExit);
      held.cleanupInstalled = true;
    }
  }
  return held.worker;
}

// Must run on the thread that made the request, straight after it, because the flags are kept per
// thread and the next request clears them.
TintoryThread::Results outcomeOfLastRequest(Tintory::Catalogue& catalogue) {
  if (Tintory::Manager::FailedToConnect(catalogue)) return TintoryThread::Results::FailedToConnect;
  if (Tintory::Manager::Unauthorized(catalogue)) return TintoryThread::Results::Unauthorized;
  return TintoryThread::Results::Success;
}

// The catalogue's own record of a library the user interface holds a copy of. When the
// catalogue no longer lists it, a new record of its identity alone, so that this thread changes
// nothing the user interface reads.
LibraryPtr catalogueRecordOf(Tintory::Catalogue& catalogue, const LibraryPtr& copy) {
  for (const LibraryPtr& held : Tintory::Manager::GetLibraryArray(catalogue, copy->Category)) {
    if (held && held->ID.compare(copy->ID, Qt::CaseInsensitive) == 0) return held;
  }
  auto record = std::make_shared<Tintory::Library>();
  record->ID = copy->ID;
  record->Name = copy->Name;
  record->Category = copy->Category;
  record->CustomLibraryFileVersion = copy->CustomLibraryFileVersion;
  return record;
}

}  // namespace

// A receiver that is null or no QObject leaves mReceiver null; the job can still run, but its
// answer is dropped.
TintoryThread::TintoryThread(Tintory::Catalogue& catalogue, TintoryThreadReceiver* receiver)
    : mCatalogue(catalogue), mReceiver(dynamic_cast<QObject*>(receiver)) {}

void TintoryThread::ClearReceiver() { mReceiver.clear(); }

// Hands out a copy, so callers can walk the jobs without holding the lock.
QList<std::shared_ptr<TintoryThread>> TintoryThread::Threads() {
  std::lock_guard guard(loader().mutex);
  return loader().threads;
}

quint64 TintoryThread::Start(const std::shared_ptr<TintoryThread>& job) {
  QObject* context = nullptr;
  {
    std::lock_guard guard(loader().mutex);
    job->mNumber = ++loader().lastNumber;
    loader().threads.append(job);
    context = worker(job->mCatalogue);
  }
  // The lambda shares ownership of the job, so clearing the loader's list does not destroy one
  // that is queued or running.
  QMetaObject::invokeMethod(context, [job] { job->Run(); }, Qt::QueuedConnection);
  return job->mNumber;
}

quint64 TintoryThread::GetCategories(Tintory::Catalogue& catalogue, TintoryThreadReceiver* receiver, bool forced) {
  // The returned 0 tells the caller that no answer will come.
  if (!dynamic_cast<QObject*>(receiver)) return 0;
  auto job = std::make_shared<TintoryThread>(catalogue, receiver);
  job->Forced = forced;
  job->Action = Actions::CategoriesJob;
  return Start(job);
}

quint64 TintoryThread::GetCategories(Tintory::Catalogue& catalogue, TintoryThreadReceiver* receiver,
                                     const QList<CategoryCode>& categoriesOfInterest, bool forced) {
  if (!dynamic_cast<QObject*>(receiver) || categoriesOfInterest.isEmpty()) return 0;
  auto job = std::make_shared<TintoryThread>(catalogue, receiver);
  job->Forced = forced;
  job->Action = Actions::CategoriesJob;
  job->CategoriesOfInterest = categoriesOfInterest;
  return Start(job);
}

quint64 TintoryThread::GetLibraryList(Tintory::Catalogue& catalogue, TintoryThreadReceiver* receiver,
                                      CategoryCode category, bool forced) {
  auto job = std::make_shared<TintoryThread>(catalogue, receiver);
  job->Forced = forced;
  job->Category = category;
  job->Action = Actions::LibrariesJob;
  return Start(job);
}

quint64 TintoryThread::GetCurrent(Tintory::Catalogue& catalogue, TintoryThreadReceiver* receiver,
                                  const LibraryPtr& library) {
  if (!dynamic_cast<QObject*>(receiver) || !library) return 0;
  for (const auto& running : Threads()) {
    // A second request for a library still being loaded joins the first and gets its number.
    // Identifiers differ in case only at times, so "AB12" finds a job for "ab12".
    if (running && !running->finished() && running->Action == Actions::CurrentLibraryJob &&
        &running->mCatalogue == &catalogue && running->mLibraryID.compare(library->ID, Qt::CaseInsensitive) == 0) {
      return running->mNumber;
    }
  }
  auto job = std::make_shared<TintoryThread>(catalogue, receiver);
  job->Action = Actions::CurrentLibraryJob;
  job->TheLibrary = library;
  // Kept apart from TheLibrary, which the worker replaces when it is done, so that the search
  // above can read the identifier from another thread.
  job->mLibraryID = library->ID;
  return Start(job);
}

void TintoryThread::Run() {
  qsizetype count = 0;
  {
    std::lock_guard guard(loader().mutex);
    QList<std::shared_ptr<TintoryThread>>& threads = loader().threads;
    // Goes backwards so that removing an entry does not shift those still to be visited. This job
    // is not finished yet, so it survives the sweep and is counted.
    for (qsizetype i = threads.size() - 1; i >= 0; --i) {
      if (!threads[i] || threads[i]->finished()) {
        if (threads[i]) threads[i]->ClearReceiver();
        threads.removeAt(i);
      }
    }
    count = threads.size();
  }
  qDebug().noquote() << "Thread count: " + QString::number(count);
  try {
    switch (Action) {
    case Actions::CategoriesJob: GetCategoriesThreaded(); break;
    case Actions::LibrariesJob: GetLibraryListThreaded(); break;
    case Actions::CurrentLibraryJob: GetCurrentThreaded(); break;
    }
  } catch (const std::exception& failure) {
    qWarning().noquote() << "A cloud library job ended with an error:" << failure.what();
    mFinished = true;
    return;
  }
  // The receiver is called only on the application's thread. The shared pointer keeps the job
  // alive until then, even if the list has let go of it.
  QMetaObject::invokeMethod(qApp, [job = shared_from_this()] { job->UserInterfaceUpdate(); }, Qt::QueuedConnection);
}

bool TintoryThread::CheckForErrors() {
  Result = outcomeOfLastRequest(mCatalogue);
  return Result != Results::Success;
}

void TintoryThread::GetCategoriesThreaded() {
  const QList<CategoryCode> found = CategoriesOfInterest.isEmpty()
                                       ? Tintory::Manager::ListCategories(mCatalogue, Forced)
                                       : Tintory::Manager::ListCategories(mCatalogue, Forced, CategoriesOfInterest);
  if (CheckForErrors()) return;
  Categories.append(found);
}

void TintoryThread::GetLibraryListThreaded() {
  const QList<LibraryPtr> found = Tintory::Manager::GetLibraryList(mCatalogue, Category, Forced);
  if (CheckForErrors()) return;
  // Copies, because the worker goes on changing the catalogue's records while the user interface
  // reads these.
  for (const LibraryPtr& library : found) Libraries.append(Tintory::Manager::CopyOf(mCatalogue, library));
}

void TintoryThread::GetCurrentThreaded() {
  const LibraryPtr current = Tintory::Manager::GetCurrent(mCatalogue, catalogueRecordOf(mCatalogue, TheLibrary));
  // CheckForErrors is evaluated first and also sets Result, so a failed request leaves no library
  // behind.
  TheLibrary = CheckForErrors() ? nullptr : Tintory::Manager::CopyOf(mCatalogue, current);
}

void TintoryThread::UserInterfaceUpdate() {
  // Set before the receiver is called, so that a callback asking for the same library again starts
  // a new job instead of joining this one.
  mFinished = true;
  auto* receiver = dynamic_cast<TintoryThreadReceiver*>(mReceiver.data());
  // The receiver has let go or was never given; the answer is dropped.
  if (!receiver) return;
  if (Result == Results::FailedToConnect) return receiver->TintoryFailedToConnect(mNumber);
  if (Result == Results::Unauthorized) return receiver->TintoryUnauthorized(mNumber);
  switch (Action) {
  case Actions::CategoriesJob: receiver->TintoryGotCategoryList(mNumber, Categories); break;
  case Actions::LibrariesJob: receiver->TintoryGotLibraryList(mNumber, Category, Libraries); break;
  case Actions::CurrentLibraryJob:
    receiver->TintoryGotCollectionList(mNumber, TheLibrary, TheLibrary ? TheLibrary->Collections : QList<Tintory::CollectionPtr>());
    break;
  }
}

TintoryThread::CreateOutcome TintoryThread::CreateFromWindow(Tintory::Catalogue& catalogue, QWidget* window,
                                                           const std::function<bool()>& create) {
  // Guarded, since the nested loop below handles events and one of them may destroy the window.
  const QPointer<QWidget> top = window ? window->window() : nullptr;
  // A window that was already disabled stays so afterwards.
  const bool wasEnabled = top && top->isEnabled();
  if (top) top->setEnabled(false);
  CreateOutcome outcome;
  QEventLoop loop;
  bool done = false;
  QObject* context = nullptr;
  {
    std::lock_guard guard(loader().mutex);
    context = worker(catalogue);
  }
  // Captures locals by reference, which holds only because this function stays in the loop until
  // the worker has reported back.
  QMetaObject::invokeMethod(context, [&] {
    try {
      outcome.created = create();
    } catch (const std::exception& failure) {
      qWarning().noquote() << "Creating content on the cloud library service failed:" << failure.what();
    }
    // Read here and not after the loop, because the outcome belongs to the worker's thread.
    outcome.result = outcomeOfLastRequest(catalogue);
    // Queued to the loop's own thread, so `done` is written where it is read and quit cannot come
    // before exec has begun.
    QMetaObject::invokeMethod(&loop, [&] {
      done = true;
      loop.quit();
    }, Qt::QueuedConnection);
  }, Qt::QueuedConnection);
  if (!done) loop.exec();
  if (top && wasEnabled) top->setEnabled(true);
  return outcome;
}

void TintoryThread::Shutdown() { stopWorker(nullptr); }

void TintoryThread::StopFor(Tintory::Catalogue& ending) { stopWorker(&ending); }

// Null stops the worker for every catalogue; otherwise it is stopped only if it has served the one
// ending.
void TintoryThread::stopWorker(Tintory::Catalogue* ending) {
  QThread* thread = nullptr;
  QObject* context = nullptr;
  QSet<Tintory::Catalogue*> served;
  {
    std::lock_guard guard(loader().mutex);
    // Comes before the wait below, which would otherwise last as long as the request under way.
    if (ending) ending->abortRequests();
    // No job of a catalogue the worker never served can be under way: the others' go on.
    if (ending && !loader().served.contains(ending)) return;
    // Moves the state into locals so that the lock is free before the wait: a job entering Run
    // needs it, and the two would block each other for good. The loader is left empty, and the
    // next job starts a new worker.
    std::swap(served, loader().served);
    for (Tintory::Catalogue* catalogue : std::as_const(served)) catalogue->abortRequests();
    std::swap(thread, loader().thread);
    std::swap(context, loader().worker);
    loader().threads.clear();
  }
  if (thread) {
    thread->quit();
    thread->wait();
    // Deleted only after the thread has ended; jobs still queued to it are discarded with it.
    delete context;
    delete thread;
  }
  // When one catalogue goes, the others' sessions go on: what was cut short failed, and a new
  // worker makes their next requests.
  if (!ending) return;
  // With A and B served and A ending, both were aborted above, but only B may send again. After
  // Shutdown none is resumed.
  for (Tintory::Catalogue* catalogue : std::as_const(served)) {
    if (catalogue != ending) catalogue->resumeRequests();
  }
}
