#pragma once

#include <QString>
#include <utility>

namespace QVDPortal {
class PortalState;
}

// Those above the store that keep counts made from the history's rows (the history's filter
// values) hear of this program's own writes to it, so that their counts are carried over a write
// instead of every job being counted again; the store cannot name them. One object of type
// OnHistoryWrites at namespace scope, in the file that keeps the counts, registers the handlers
// once for the run, as ProcessState::OnReset does. The marks are the history's change marks
// (Sqlite::Connection::changeMark) read inside the write's transaction before and after its
// writes; the portal state is the one the job store was made with, with which the counts are kept. What
// a handler raises passes to the writer, as from any step of the write.
namespace T7NApp {

using HistoryChangeMark = std::pair<qint64, qint64>;

struct HistoryWriteHandlers {
  // A new job (not one under an identifier already stored) was saved: after the commit, the
  // history let go of.
  void (*newJobSaved)(QVDPortal::PortalState& portal, const QString& jobID, const HistoryChangeMark& before,
                      const HistoryChangeMark& after) = nullptr;
  // Upload marks alone were written, which no count reads: told after the commit with the
  // history's lock still held from those writes, then again once it is let go of.
  void (*uploadMarksWrittenLocked)(QVDPortal::PortalState& portal, const HistoryChangeMark& before,
                                   const HistoryChangeMark& after) = nullptr;
  void (*uploadMarksWritten)(QVDPortal::PortalState& portal, const HistoryChangeMark& before,
                             const HistoryChangeMark& after) = nullptr;
};

class OnHistoryWrites {
public:
  explicit OnHistoryWrites(HistoryWriteHandlers handlers);
};

// The store's writes tell each registered handler.
void TellNewJobSaved(QVDPortal::PortalState& portal, const QString& jobID, const HistoryChangeMark& before,
                     const HistoryChangeMark& after);
void TellUploadMarksWrittenLocked(QVDPortal::PortalState& portal, const HistoryChangeMark& before,
                                  const HistoryChangeMark& after);
void TellUploadMarksWritten(QVDPortal::PortalState& portal, const HistoryChangeMark& before,
                            const HistoryChangeMark& after);

}  // namespace T7NApp
