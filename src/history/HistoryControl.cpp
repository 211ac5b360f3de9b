#include "history/HistoryControl.h"

#include "model/PatchSet.h"

HistoryControl::HistoryControl(QVDPortal::PortalState& portal, T7NApp::ColorBarRegistry& colorBars, QWidget* parent)
    : AwareContainer(parent), mPortal(portal), mColorBars(colorBars) {
  _Layout();
  CreateControls();
  AddMenuHandlers();
  whenOpening(this, [this] { Event_Opening(); });
}

HistoryControl::~HistoryControl() = default;
