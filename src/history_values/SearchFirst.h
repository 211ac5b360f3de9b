#pragma once

#include <functional>

namespace QVDPortal {
class PortalState;
}

// The operator's history search goes before the background reading of the filter values. At a
// large history their collection and the counts behind the lists read the history for seconds,
// share after share, and a search pressed meanwhile reads the same history on the user-interface
// thread when its answer arrives: each of its reads waited for a share of theirs, and the search
// took many times its usual time.
namespace HistoryValuesWork {

// Waits, off the user-interface thread, while a history search of the portal state runs and for
// a moment after it, in which its end lists and draws its records; returns at once when none ran
// lately, or when `stop` says the work is no longer wanted. Call before each share of a long
// reading.
void GiveWayToTheSearch(QVDPortal::PortalState& portal, const std::function<bool()>& stop = {});

}  // namespace HistoryValuesWork
