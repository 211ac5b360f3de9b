#include "history/HistoryControl.h"

#include "history_values/HistoryValuesSession.h"
#include "model/PatchSet.h"

HistoryControl::HistoryControl(QVDPortal::PortalClient& client, QVDPortal::HistoryValuesSession& values,
                               T7NApp::ColorBarRegistry& colorBars, QWidget* parent)
    : AwareContainer(parent), mClient(client), mValues(values), mPortal(client.portal()), mColorBars(colorBars) {
  _Layout();
  CreateControls();
  AddMenuHandlers();
  whenOpening(this, [this] { Event_Opening(); });
}

// A local count under way reads the portal's state, which need not outlive the browser.
HistoryControl::~HistoryControl() { mLocalCount.waitForFinished(); }
