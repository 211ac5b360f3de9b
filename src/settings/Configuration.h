#pragma once

#include "controls/AwareContainer.h"

// The settings panel of the main window. The main window only makes it and shows it; the
// measurement, tolerance, profile and output settings come with the settings window.
class Configuration : public AwareContainer {
  Q_OBJECT
public:
  explicit Configuration(QWidget* parent = nullptr);
};
