#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class PortalStandInStore;
namespace QVDPortal {
class PortalState;
}

// Puts the local history's jobs onto a stand-in portal's data file as the content sync's uploads
// would have left them, and notes them in the history as the sync notes a verified upload, so
// that the sync finds nothing left to send. For trial homes of many jobs: the sync sends a few
// jobs a second, which for a hundred thousand is most of a working day.
namespace PortalStandInSeed {

struct Outcome {
  qint64 stored = 0;        // jobs the data file got
  qint64 held = 0;          // jobs whose capture id the data file held already, now noted too
  qint64 alreadyNoted = 0;  // jobs the history noted as uploaded, not looked at
  QStringList leftOut;      // jobs the sync would not send either, each with the reason
};

// Called after each batch with the jobs dealt with and the number to deal with.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Every job the content sync would upload to the selected workspace for the signed-in account
// (as the program holds them: the open history, and the workspace and user of `portal`), its upload body
// built as the sync builds it and made into the stand-in's record as its upload route makes it,
// a batch at a time: the bodies and records are made on every core, each batch is stored in one
// transaction and then noted in the history in one. The account must be in the data file, a
// member of the workspace. Raises with what to do when it cannot start or a batch cannot be
// stored; the batches before stay stored and noted, and a second call goes on from there.
Outcome seedHistory(QVDPortal::PortalState& portal, PortalStandInStore& store, const Progress& progress = {});

}  // namespace PortalStandInSeed
