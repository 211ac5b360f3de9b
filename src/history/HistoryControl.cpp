#include "history/HistoryControl.h"

#include "model/PatchSet.h"

HistoryControl::HistoryControl(QVDPortal::PortalClient& client, T7NApp::ColorBarRegistry& colorBars, QWidget* parent)
    : AwareContainer(parent), mClient(client), mPortal(client.portal()), mColorBars(colorBars) {
  _Layout();
  CreateControls();
  AddMenuHandlers();
  whenOpening(this, [this] { Event_Opening(); });
}

HistoryControl::~HistoryControl() = default;
