#include "history/HistoryControl.h"

#include "model/PatchSet.h"

HistoryControl::HistoryControl(QVDPortal::PortalState& portal, QWidget* parent)
    : AwareContainer(parent), mPortal(portal) {
  _Layout();
  CreateControls();
  AddMenuHandlers();
  whenOpening(this, [this] { Event_Opening(); });
}

HistoryControl::~HistoryControl() = default;
