#pragma once

#include <QCoreApplication>
#include <utility>
#include <QString>

// A set-up made once for the whole benchmark program and started at its first use: its start
// (`bool start(QString& message)`, reached as a friend) runs once, and a start that failed
// tells why at every later use, so that each case skips with the same message.
template <class SetUp>
class StartedOnce {
public:
  // Made at the first call and let go with the application object, while what its end reaches
  // (the portal client's workers and listeners) still stands, rather than among the statics
  // after main.
  static SetUp& instance() {
    static SetUp* setUp = nullptr;
    if (!setUp) {
      setUp = new SetUp;
      qAddPostRoutine([] { delete std::exchange(setUp, nullptr); });
    }
    return *setUp;
  }
  bool ready(QString& message) {
    if (!mStarted) {
      mStarted = true;
      mReady = static_cast<SetUp*>(this)->start(mMessage);
    }
    message = mMessage;
    return mReady;
  }

private:
  bool mStarted = false;
  bool mReady = false;
  QString mMessage;
};
