#include "history/HistoryControl.h"

#include "model/PatchSet.h"

HistoryControl::HistoryControl(T7NApp::ColorBarRegistry& colorBars, QWidget* parent)
    : AwareContainer(parent), mColorBars(colorBars) {
  _Layout();
  CreateControls();
  AddMenuHandlers();
  whenOpening(this, [this] { Event_Opening(); });
}

HistoryControl::~HistoryControl() = default;
