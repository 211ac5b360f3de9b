#pragma once

#include "controls/AwareContainer.h"

// The colour-library server administration panel of the main window. The main window only
// makes it and shows it; the administration itself comes with the server client.
class ServerControl : public AwareContainer {
  Q_OBJECT
public:
  explicit ServerControl(QWidget* parent = nullptr);
};
