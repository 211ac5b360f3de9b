#include <QThread>
#include <thread>

#include "support/InstrumentTestSupport.h"

using T7NDevice::Notifier;
using Cause = T7NDevice::Notifier::DisconnectionCauses;

namespace {

// A listener that notes its name in a shared list when asked for a battery change.
struct Named {
  Named(const QString& name, QStringList& heard, bool handles = false) {
    listener.BatteryChanged = [=, &heard](double) {
      heard << name;
      return handles;
    };
  }
  Notifier listener;
};

}  // namespace

TEST(NotifierTest, RegisteringPutsTheListenerFirstAndNeverTwice) {
  Notifier a, b;
  a.Register();
  b.Register();
  a.Register();
  const auto queue = Notifier::CopyQueue();
  ASSERT_EQ(queue.size(), 2);
  EXPECT_EQ(queue[0], &a);
  EXPECT_EQ(queue[1], &b);
  a.Deregister();
  a.Deregister();  // not registered any more: nothing happens
  EXPECT_EQ(Notifier::CopyQueue().size(), 1);
}

TEST(NotifierTest, NewestFirstWalkStopsAtTheFirstListenerThatHandles) {
  QStringList heard;
  Named oldest("oldest", heard), middle("middle", heard, true), newest("newest", heard);
  Notifier silent;  // no handler: counts as not handled
  for (Notifier* n : {&oldest.listener, &middle.listener, &silent, &newest.listener}) n->Register();
  VEXO::AnnounceBatteryStateChanged(50);
  EXPECT_EQ(heard, QStringList({"newest", "middle"}));
}

TEST(NotifierTest, EachWalkVisitsInItsOwnOrder) {
  struct Case {
    T7NDevice::Walk walk;
    QStringList expected;
  };
  for (const Case& c : {Case{T7NDevice::Walk::NewestFirst, {"C", "B"}}, Case{T7NDevice::Walk::OldestFirst, {"A", "B"}},
                        Case{T7NDevice::Walk::Everyone, {"C", "B", "A"}}}) {
    QStringList heard;
    Named a("A", heard), b("B", heard, true), c2("C", heard);
    for (Named* n : {&a, &b, &c2}) n->listener.Register();
    T7NDevice::broadcast(c.walk, [](Notifier& n) { return n.announceBatteryStateChanged(1); });
    EXPECT_EQ(heard, c.expected);
  }
}

TEST(NotifierTest, WithNoListenerEveryBroadcastDoesNothing) {
  ASSERT_TRUE(Notifier::CopyQueue().isEmpty());
  VEXO::AnnounceMeasurementStatusChanged();
  VEXO::announceFoundDevices({});
  VEXO::ClearFoundDevices();
  VEXO::AnnounceMeasurementComplete(cmSpectralSet(QList<std::shared_ptr<cmSpectral>>{}));
}

TEST(NotifierTest, ABroadcastVisitsTheListenersOfItsSnapshot) {
  QStringList heard;
  Named late("late", heard), older("older", heard), removed("removed", heard);
  auto doomed = std::make_unique<Named>("destroyed", heard);
  removed.listener.Register();
  doomed->listener.Register();
  older.listener.Register();
  Named first("first", heard);
  first.listener.BatteryChanged = [&](double) {
    heard << "first";
    late.listener.Register();        // not in this broadcast's snapshot
    removed.listener.Deregister();   // still visited by this broadcast
    doomed.reset();                  // gone: skipped
    return false;
  };
  first.listener.Register();

  VEXO::AnnounceBatteryStateChanged(1);
  EXPECT_EQ(heard, QStringList({"first", "older", "removed"}));
  heard.clear();
  VEXO::AnnounceBatteryStateChanged(1);
  EXPECT_EQ(heard, QStringList({"late", "first", "older"}));
}

TEST(NotifierTest, AHandlerErrorEndsTheBroadcastAndReachesItsCaller) {
  QStringList heard;
  Named older("older", heard);
  older.listener.Register();
  Notifier failing;
  failing.BatteryChanged = [](double) -> bool { throw RuntimeException("broken handler"); };
  failing.Register();
  EXPECT_THROW(VEXO::AnnounceBatteryStateChanged(1), RuntimeException);
  EXPECT_TRUE(heard.isEmpty());
}

TEST(NotifierTest, CausesHaveTheirWords) {
  EXPECT_EQ(Notifier::CauseToString(Cause::None), "");
  EXPECT_EQ(Notifier::CauseToString(Cause(3)), "");
  EXPECT_EQ(Notifier::CauseToString(Cause(255)), "");
  EXPECT_EQ(Notifier::CauseToString(Cause::Unknown), "Unknown");
  EXPECT_EQ(Notifier::CauseToString(Cause::ProblemConnecting), "Problem connecting");
  EXPECT_EQ(Notifier::CauseToString(Cause::TimedOut), "Timed out");
  EXPECT_EQ(Notifier::CauseToString(Cause::DroppedConnection), "Dropped connection");
  EXPECT_EQ(Notifier::CauseToString(Cause::Unauthorized), "Device unauthorized");
  EXPECT_EQ(Notifier::CauseToString(Cause::InternalError), "Internal error");
}

TEST(NotifierTest, TellsWhichEventsAreImplemented) {
  Notifier n;
  n.ScanningChanged = [](bool) { return false; };
  EXPECT_TRUE(n.IsEventImplemented("ScanningChanged"));
  EXPECT_FALSE(n.IsEventImplemented("MeasurementAvailable"));
  EXPECT_FALSE(n.IsEventImplemented("NoSuchEvent"));
  EXPECT_FALSE(n.AnnounceMeasurementAvailable(std::shared_ptr<CMLab>()));
}

TEST(DeferredCallsTest, CallsFromAnyThreadRunOnTheInterfaceThreadInPostingOrder) {
  QStringList ran;
  bool onInterfaceThread = true;
  auto record = [&](const QString& what) {
    return [&, what] {
      onInterfaceThread = onInterfaceThread && QThread::currentThread() == qApp->thread();
      ran << what;
    };
  };
  std::thread library([&] {
    DeferredCalls::post(30, record("first, 30 ms"));
    DeferredCalls::post(0, record("second, at once"));  // never before an earlier call
    DeferredCalls::post(10, record("third"));
  });
  library.join();
  DeferredCalls::post(10, record("fourth, from the interface thread"));
  ASSERT_TRUE(eventually([&] { return ran.size() == 4; }));
  EXPECT_EQ(ran, QStringList({"first, 30 ms", "second, at once", "third", "fourth, from the interface thread"}));
  EXPECT_TRUE(onInterfaceThread);
}

TEST(DeferredCallsTest, ACallThatFailsDoesNotStopTheQueue) {
  bool later = false;
  DeferredCalls::post(0, [] { throw JSONException("bad answer"); });
  DeferredCalls::post(0, [&] { later = true; });
  EXPECT_TRUE(eventually([&] { return later; }));
  EXPECT_EQ(DeferredCalls::pending(), 0);
}

TEST(DeferredCallsTest, ClearDropsWhatHasNotRun) {
  bool ran = false;
  DeferredCalls::post(10, [&] { ran = true; });
  DeferredCalls::clear();
  EXPECT_EQ(DeferredCalls::pending(), 0);
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}
