#pragma once

#include "controls/AwareContainer.h"
#include "instruments/MeasurementContainer.h"

class MeasurementButton;
class SpotLibraryListBox;

// The library manager of the main window. It will keep the colour libraries and their colours;
// for now it holds the list of libraries, in which they can be renamed, and its measure button,
// which the main window's hot key presses and by which the main window tells the readings this
// panel asked for.
class LibraryManager : public AwareContainer, public MeasurementContainer {
  Q_OBJECT
public:
  explicit LibraryManager(QWidget* parent = nullptr);

  // True when this panel's measure button is the one pressed last.
  bool RequestedMeasurement() override;
  // A reading is measured into the selected library; with no library list yet it is dropped.
  void SetMeasurement(const cmSpectralSet& measurement) override;
  // A strip scan is accepted and ignored.
  void SetScan(const QList<cmSpectralSet>& scan) override;

  // Presses the measure button as the user would.
  void remoteMeasurementCalled();

  MeasurementButton* measureBtn = nullptr;
  SpotLibraryListBox* libraryList = nullptr;
};
