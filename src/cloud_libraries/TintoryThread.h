#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "cloud_libraries/Tintory.h"

class QWidget;

namespace Tintory {
class Catalogue;
}

// What asks for catalogue jobs. It must be a QObject as well: it is held weakly, and called on
// the user-interface thread once per job, with the job's number (what the shared operations
// answered) and copies of the records, which no other thread touches.
class TintoryThreadReceiver {
public:
  virtual ~TintoryThreadReceiver() = default;
  virtual void TintoryFailedToConnect(quint64 job) = 0;
  virtual void TintoryGotCategoryList(quint64 job, const QList<Tintory::Library::Categories>& categories) = 0;
  // The library as the service has it now (none when it no longer offers it) and its collections.
  virtual void TintoryGotCollectionList(quint64 job, const Tintory::LibraryPtr& library,
                                        const QList<Tintory::CollectionPtr>& collections) = 0;
  virtual void TintoryGotLibraryList(quint64 job, Tintory::Library::Categories category,
                                     const QList<Tintory::LibraryPtr>& libraries) = 0;
  virtual void TintoryUnauthorized(quint64 job) = 0;
};

// One catalogue job of the cloud library service. Jobs run one after another on one worker
// thread of the program, so that the user-interface thread never waits for the service; each
// reports once, on the user-interface thread, to its receiver if that still exists. The outcome
// of a job's requests travels with the job.
class TintoryThread : public std::enable_shared_from_this<TintoryThread> {
public:
  enum class Actions { CategoriesJob = 0, LibrariesJob = 1, CurrentLibraryJob = 2 };
  enum class Results { FailedToConnect = 0, Unauthorized = 1, Success = 2 };

  // Each answers the number of the job that will report, 0 when none will. Nothing starts
  // without a receiver, or for an empty list of categories. The job reads and fills the
  // catalogue given, which stops the jobs before it goes.
  static quint64 GetCategories(Tintory::Catalogue& catalogue, TintoryThreadReceiver* receiver, bool forced);
  static quint64 GetCategories(Tintory::Catalogue& catalogue, TintoryThreadReceiver* receiver,
                               const QList<Tintory::Library::Categories>& categoriesOfInterest, bool forced);
  // Runs also without a receiver; its result then reaches nobody.
  static quint64 GetLibraryList(Tintory::Catalogue& catalogue, TintoryThreadReceiver* receiver,
                                Tintory::Library::Categories category, bool forced);
  // While a job for the same library (by ID) is under way, starts nothing and answers that job.
  static quint64 GetCurrent(Tintory::Catalogue& catalogue, TintoryThreadReceiver* receiver,
                            const Tintory::LibraryPtr& library);

  // Runs a create operation of the service for the catalogue on the worker while the window (the
  // one that holds `window`) waits disabled, so that nothing else is asked of it meanwhile.
  struct CreateOutcome {
    bool created = false;
    Results result = Results::Success;
  };
  static CreateOutcome CreateFromWindow(Tintory::Catalogue& catalogue, QWidget* window,
                                        const std::function<bool()>& create);

  // The jobs started and not yet cleared out by a later one.
  static QList<std::shared_ptr<TintoryThread>> Threads();
  // Ends the requests under way of every catalogue the worker served, refusing their new ones,
  // and stops the worker (the program is closing).
  static void Shutdown();
  // Stops the worker as the catalogue goes: its requests are ended for good, those of the other
  // catalogues only cut short.
  static void StopFor(Tintory::Catalogue& ending);

  TintoryThread(Tintory::Catalogue& catalogue, TintoryThreadReceiver* receiver);
  void ClearReceiver();
  quint64 number() const { return mNumber; }
  // True once the job has reported, or will never report.
  bool finished() const { return mFinished; }

  Actions Action = Actions::CategoriesJob;
  QList<Tintory::Library::Categories> Categories;
  QList<Tintory::Library::Categories> CategoriesOfInterest;
  Tintory::Library::Categories Category = Tintory::Library::Categories::Custom;
  bool Forced = false;
  QList<Tintory::LibraryPtr> Libraries;
  Results Result = Results::FailedToConnect;
  Tintory::LibraryPtr TheLibrary;

private:
  static void stopWorker(Tintory::Catalogue* ending);
  static quint64 Start(const std::shared_ptr<TintoryThread>& job);
  void Run();
  void UserInterfaceUpdate();
  bool CheckForErrors();
  void GetCategoriesThreaded();
  void GetCurrentThreaded();
  void GetLibraryListThreaded();

  Tintory::Catalogue& mCatalogue;
  QPointer<QObject> mReceiver;
  QString mLibraryID;  // of a current-library job, fixed when it is made
  quint64 mNumber = 0;
  std::atomic<bool> mFinished{false};
};
