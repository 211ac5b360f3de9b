// The references document the portal cache keeps of a catalogue library while its pages are
// read: how far the reading had come, and the colours of what it holds.
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <limits>

#include "fuzz/ColourScience.h"
#include "fuzz/FuzzTarget.h"
#include "portal/QVDPortalLibrarySyncModule.h"

ORVEL_FUZZ_TARGET(LibraryReferences) {
  FuzzInput::startColourScience();
  const QJsonObject stored = QJsonDocument::fromJson(FuzzInput::bytes(data, size)).object();
  // Listed counts as the portal's list gives them: none, a few pages, and the largest.
  for (const qint64 listed : {qint64(0), qint64(1200), std::numeric_limits<qint64>::max()}) {
    const auto reading = QVDPortal::LibrarySync::resumedReading(stored, listed);
    // The next page is counted on from the kept count.
    if (reading.pages < 0 || reading.pages == std::numeric_limits<qint64>::max()) std::abort();
  }
  const auto reading = QVDPortal::LibrarySync::resumedReading(stored, 1200);
  for (const char* condition : {"M0", "M1", "M2"})
    QVDPortal::LibrarySync::coloursOfRecords(reading.references, QString::fromLatin1(condition));
}
