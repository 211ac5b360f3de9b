#include "history/HistoryControl.h"

#include "model/PatchSet.h"

HistoryControl::HistoryControl(QWidget* parent) : AwareContainer(parent) {
  _Layout();
  CreateControls();
  AddMenuHandlers();
  whenOpening(this, [this] { Event_Opening(); });
}

HistoryControl::~HistoryControl() = default;
