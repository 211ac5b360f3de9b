/*
 * Checks the background jobs that ask the service and report to a receiver. A call returns a job
 * number, or 0 when nothing starts; the job does its work, and its one answer reaches the receiver
 * through the event loop with that number. Tests must therefore keep the loop running, with
 * answered() to wait for an answer and settled() to let the jobs end before counting. The last
 * test covers the blocking way, in which a window waits for a create to end.
 */
#include <QPushButton>
#include <gtest/gtest.h>

#include "TintoryFixture.h"
#include "cloud_libraries/TintoryThread.h"

namespace {

using Kind = CloudLibraryStandIn::Fault::Kind;
using Categories = Tintory::Library::Categories;
using Tintory::LibraryPtr;

// Writes down every answer it gets, on the thread it gets it on.
class RecordingReceiver : public QObject, public TintoryThreadReceiver {
public:
  // One struct for all kinds of answer. kind tells which of the lists were filled, and the others
  // stay empty.
  struct Answer {
    QString kind;
    quint64 job = 0;
    QList<Categories> categories;
    LibraryPtr library;
    QList<Tintory::CollectionPtr> collections;
    QList<LibraryPtr> libraries;
    bool onUserInterfaceThread = false;
  };
  QList<Answer> answers;
  // Every answer of every receiver, counted where it outlives them.
  static inline int sAnswersGiven = 0;

  void TintoryFailedToConnect(quint64 job) override { record("FailedToConnect", job); }
  void TintoryUnauthorized(quint64 job) override { record("Unauthorized", job); }
  void TintoryGotCategoryList(quint64 job, const QList<Categories>& categories) override {
    record("Categories", job).categories = categories;
  }
  void TintoryGotCollectionList(quint64 job, const LibraryPtr& library, const QList<Tintory::CollectionPtr>& collections) override {
    Answer& answer = record("Collections", job);
    answer.library = library;
    answer.collections = collections;
  }
  // The category is not recorded, so tests can check just the job and the libraries.
  void TintoryGotLibraryList(quint64 job, Categories, const QList<LibraryPtr>& libraries) override {
    record("Libraries", job).libraries = libraries;
  }

private:
  // Returns a reference into the list, so callers can add what belongs to their kind of answer. It
  // is good only until the next append, so they must fill it in at once.
  Answer& record(const QString& kind, quint64 job) {
    ++sAnswersGiven;
    Answer answer;
    answer.kind = kind;
    answer.job = job;
    // Taken at the moment of the call, as the thread cannot be told afterwards.
    answer.onUserInterfaceThread = QThread::currentThread() == qApp->thread();
    answers.append(answer);
    return answers.last();
  }
};

class TintoryLoader : public TintoryTest {
protected:
  // Waits until the receiver has `count` answers.
  static bool answered(const RecordingReceiver& receiver, int count) {
    // Stops as soon as there are enough answers and accepts more than asked for. A test that needs
    // an exact number waits for settled() and then checks the size.
    return QTest::qWaitFor([&] { return receiver.answers.size() >= count; }, 10000);
  }
  // Waits until every job has reported.
  static bool settled() {
    // A job that is still running keeps this waiting even if its receiver already has an answer or
    // no longer exists.
    return QTest::qWaitFor([] {
      const auto jobs = TintoryThread::Threads();
      return std::all_of(jobs.begin(), jobs.end(), [](const auto& job) { return job->finished(); });
    }, 10000);
  }
};

TEST_F(TintoryLoader, EachJobAnswersOnceOnTheUserInterfaceThreadWithCopies) {
  addLibrary("custom", "House", 4);
  RecordingReceiver receiver;
  const quint64 categories = TintoryThread::GetCategories(catalogue, &receiver, {Categories::Custom, Categories::Shared}, true);
  ASSERT_TRUE(answered(receiver, 1));
  EXPECT_EQ(receiver.answers[0].kind, "Categories");
  EXPECT_EQ(receiver.answers[0].job, categories);
  // Shared was asked for too but holds no library, so the answer leaves it out.
  EXPECT_EQ(receiver.answers[0].categories, QList<Categories>{Categories::Custom});
  EXPECT_TRUE(receiver.answers[0].onUserInterfaceThread);

  const quint64 libraries = TintoryThread::GetLibraryList(catalogue, &receiver, Categories::Custom, false);
  ASSERT_TRUE(answered(receiver, 2));
  EXPECT_EQ(receiver.answers[1].job, libraries);
  ASSERT_EQ(receiver.answers[1].libraries.size(), 1);
  const LibraryPtr shown = receiver.answers[1].libraries[0];
  EXPECT_NE(shown, Tintory::Manager::GetLibraryArray(catalogue, Categories::Custom).value(0));  // a copy

  const quint64 current = TintoryThread::GetCurrent(catalogue, &receiver, shown);
  ASSERT_TRUE(answered(receiver, 3));
  const auto& answer = receiver.answers[2];
  EXPECT_EQ(answer.kind, "Collections");
  EXPECT_EQ(answer.job, current);
  ASSERT_TRUE(answer.library);
  // The library in the answer has the four colours, while the one passed in stays without, so the
  // window has to take over the new object.
  EXPECT_EQ(answer.library->Colors.size(), 4);
  EXPECT_EQ(answer.collections.size(), 1);
  EXPECT_TRUE(shown->Colors.isEmpty());  // what the window held is not changed behind its back
  EXPECT_TRUE(Tintory::Manager::GetLibraryArray(catalogue, Categories::Custom).value(0)->hasLoaded);
  ASSERT_TRUE(settled());
  // Counted once more after the jobs have ended: three calls, three answers.
  EXPECT_EQ(receiver.answers.size(), 3);
}

TEST_F(TintoryLoader, NothingStartsWithoutSomeoneToAnswerOrSomethingToAsk) {
  RecordingReceiver receiver;
  // A job number of 0 says that nothing was started: here for an empty category list, then for a
  // missing receiver and a missing library.
  EXPECT_EQ(TintoryThread::GetCategories(catalogue, &receiver, {}, true), 0u);
  EXPECT_EQ(TintoryThread::GetCategories(catalogue, nullptr, true), 0u);
  EXPECT_EQ(TintoryThread::GetCurrent(catalogue, &receiver, nullptr), 0u);
  // Gives a job started by mistake the time to send its request. Without the wait the next check
  // could pass too early.
  QTest::qWait(50);
  EXPECT_TRUE(mService->requests().isEmpty());

  // Found nothing: an empty answer, not a failure.
  TintoryThread::GetCategories(catalogue, &receiver, true);
  ASSERT_TRUE(answered(receiver, 1));
  EXPECT_EQ(receiver.answers[0].kind, "Categories");
  EXPECT_TRUE(receiver.answers[0].categories.isEmpty());
}

TEST_F(TintoryLoader, AFailedJobAnswersOnlyWithItsFailure) {
  struct Case {
    const char* what;
    Kind kind;
    const char* answer;
  };
  // The two failures are told apart: a refusal by the service arrives as Unauthorized, a reply
  // that is no JSON as FailedToConnect.
  const Case cases[] = {{"a refusal", Kind::Message, "Unauthorized"}, {"no JSON", Kind::NotJson, "FailedToConnect"}};
  for (const Case& c : cases) {
    mService->setFault(CloudLibraryStandIn::kCategory, fault(c.kind));
    // A new receiver for each case, so the count starts at zero and must end at one.
    RecordingReceiver receiver;
    TintoryThread::GetLibraryList(catalogue, &receiver, Categories::Shared, true);
    ASSERT_TRUE(answered(receiver, 1)) << c.what;
    ASSERT_TRUE(settled());
    ASSERT_EQ(receiver.answers.size(), 1) << c.what;
    EXPECT_EQ(receiver.answers[0].kind, c.answer) << c.what;
  }
}

// The receiver goes before its job can answer (answers arrive through the event loop): the job
// still runs to its end and reports to no one.
TEST_F(TintoryLoader, AReceiverThatIsGoneIsNotCalled) {
  addLibrary("custom", "House");
  // The counter is static and other tests in the same process raise it too, so it starts again
  // here.
  RecordingReceiver::sAnswersGiven = 0;
  {
    auto receiver = std::make_unique<RecordingReceiver>();
    // The receiver is destroyed at the end of this block, before the event loop has run, so no
    // answer can have reached it yet.
    ASSERT_NE(TintoryThread::GetCategories(catalogue, receiver.get(), true), 0u);
  }
  ASSERT_TRUE(settled());
  QTest::qWait(50);
  // No categories were named, so the job asks for four. The full count shows that it went on after
  // its receiver was gone.
  EXPECT_EQ(mService->requestCount(CloudLibraryStandIn::kCategory), 4);
  EXPECT_EQ(RecordingReceiver::sAnswersGiven, 0);
}

TEST_F(TintoryLoader, AnotherRequestForALibraryUnderWayJoinsTheJobUnderWay) {
  const QString id = addLibrary("custom", "House");
  // Fills the catalogue on this thread first, so that there is a library to copy and ask for.
  Tintory::Manager::GetLibraryList(catalogue, Categories::Custom, false);
  const LibraryPtr copy = Tintory::Manager::CopyOf(catalogue, Tintory::Manager::GetLibraryArray(catalogue, Categories::Custom).value(0));
  // The stalled reply keeps the first job under way while the second request is made.
  mService->setFault(CloudLibraryStandIn::kLibrary, fault(Kind::Stall, 1));
  Tintory::ServiceSettings settings = Tintory::Settings();
  // Lets the stalled request fail after half a second, well within the ten seconds that answered()
  // waits.
  settings.requestTimeoutMs = 500;
  Tintory::setSettings(settings);

  RecordingReceiver first, second;
  const quint64 job = TintoryThread::GetCurrent(catalogue, &first, copy);
  auto sameLibrary = std::make_shared<Tintory::Library>(*copy);
  // Another object with the ID in capitals. It still joins the job, so a match goes by the ID
  // without regard to case and not by the pointer.
  sameLibrary->ID = id.toUpper();
  EXPECT_EQ(TintoryThread::GetCurrent(catalogue, &second, sameLibrary), job);
  ASSERT_TRUE(answered(first, 1));
  EXPECT_EQ(first.answers[0].kind, "FailedToConnect");
  ASSERT_TRUE(settled());
  // Joining returns the number of the running job but does not add a receiver: the answer goes to
  // the one that started it.
  EXPECT_TRUE(second.answers.isEmpty());
  EXPECT_EQ(mService->requestCount(CloudLibraryStandIn::kLibrary), 1);

  // Once it has answered, the same request starts a job of its own.
  const quint64 again = TintoryThread::GetCurrent(catalogue, &second, sameLibrary);
  EXPECT_NE(again, job);
  ASSERT_TRUE(answered(second, 1));
  EXPECT_EQ(second.answers[0].kind, "Collections");
}

TEST_F(TintoryLoader, ALibraryTheServiceNoLongerOffersAnswersNoCollections) {
  addLibrary("custom", "House");
  Tintory::Manager::GetLibraryList(catalogue, Categories::Custom, false);
  const LibraryPtr copy = Tintory::Manager::CopyOf(catalogue, Tintory::Manager::GetLibraryArray(catalogue, Categories::Custom).value(0));
  // The reply describes a library with another ID than the one asked for, which is taken as the
  // library being gone.
  mService->setFault(CloudLibraryStandIn::kLibrary, okReply(R"({"id": "another", "customLibraryFileVersion": 1})"));
  RecordingReceiver receiver;
  TintoryThread::GetCurrent(catalogue, &receiver, copy);
  ASSERT_TRUE(answered(receiver, 1));
  EXPECT_EQ(receiver.answers[0].kind, "Collections");
  // The kind is still Collections, so a receiver has to check for a null library before it uses
  // the answer.
  EXPECT_FALSE(receiver.answers[0].library);
  EXPECT_TRUE(receiver.answers[0].collections.isEmpty());
  // The library also leaves the catalogue's own list, not just the answer.
  EXPECT_TRUE(Tintory::Manager::GetLibraryArray(catalogue, Categories::Custom).isEmpty());
}

TEST_F(TintoryLoader, ACreateFromAWindowWaitsWithTheWindowDisabled) {
  QWidget window;
  // The window is the button's parent and deletes it.
  auto* button = new QPushButton("Create", &window);
  window.show();
  auto library = std::make_shared<Tintory::Library>();
  library->Name = "New";
  // Starts as true, so the later false can come only from the observer, which proves that a
  // request was seen while the window was disabled.
  bool enabledWhileSending = true;
  mService->setRequestObserver([&](const CloudLibraryStandIn::Request&) { enabledWhileSending = window.isEnabled(); });
  // The button is passed, yet its whole window is disabled until the create has ended.
  const auto created = TintoryThread::CreateFromWindow(catalogue, button, [&] { return Tintory::Manager::Create(catalogue, library); });
  EXPECT_TRUE(created.created);
  EXPECT_EQ(created.result, TintoryThread::Results::Success);
  EXPECT_FALSE(enabledWhileSending);
  EXPECT_TRUE(window.isEnabled());
  // Create() writes the new ID into the library it was given.
  EXPECT_FALSE(library->ID.isEmpty());

  mService->setFault(CloudLibraryStandIn::kCreateLibrary, fault(Kind::Message));
  auto refused = std::make_shared<Tintory::Library>();
  const auto outcome = TintoryThread::CreateFromWindow(catalogue, button, [&] { return Tintory::Manager::Create(catalogue, refused); });
  EXPECT_FALSE(outcome.created);
  EXPECT_EQ(outcome.result, TintoryThread::Results::Unauthorized);
  // A refusal must enable the window again just as a success does.
  EXPECT_TRUE(window.isEnabled());
}

}  // namespace
