#pragma once

#include <QList>
#include <QThread>

#include "instruments/MYIRO.h"

// One search for the ports of Konica Minolta instruments, off the user-interface thread: the
// port listing can take its time. It hands its one result back through UserInterfaceUpdate;
// a listing that fails (the library is missing, say) is written to the debug log and hands
// back no ports, so that the search always ends.
class MYIROThread : public QThread {
  Q_OBJECT
public:
  using QThread::QThread;

signals:
  void UserInterfaceUpdate(const QList<MYIROPortInfo>& found);

protected:
  void run() override;
};
