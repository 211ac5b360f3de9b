#pragma once

#include <QImage>
#include <array>

#include "colour_views/PanelMeasurementListener.h"
#include "controls/AwareContainer.h"
#include "instruments/MeasurementContainer.h"

class CMYKLookupControl;
class CanvasButton;
class LibraryLookupControl;
class MeasurementButton;
class MeasurementCompare;
class PagePanel;
class QPushButton;
class QuickCompareContainer;
namespace QVDPortal {
class PortalState;
}

// The tools panel of the main window: the library lookup, the CMYK calculator and the quick
// compare, one per page, chosen with a row of three options; a measure button under them and a
// copy button that puts the comparison picture of the tool on show on the clipboard. Each
// reading the panel hears while on show goes to the tool on show; the panel itself computes
// nothing.
class ToolsControl : public AwareContainer, public MeasurementContainer {
  Q_OBJECT
public:
  // Pages and options alike, in this order.
  enum Tool { LibraryLookup = 0, CMYKCalculator = 1, QuickCompare = 2 };

  // The portal state is the library lookup's (LibraryLookupControl); it outlives the panel.
  explicit ToolsControl(QVDPortal::PortalState& portal, QWidget* parent = nullptr);

  // True when this panel's measure button is the one pressed last.
  bool RequestedMeasurement() override;
  // The reading goes to the tool on show only.
  void SetMeasurement(const cmSpectralSet& measurement) override;
  // A strip scan is accepted and ignored.
  void SetScan(const QList<cmSpectralSet>& scan) override;
  // Whether an instrument of any family is connected.
  static bool HasDevice();

  // The comparison picture of the tool on show; a null picture when it gives none.
  QImage resultPicture() const;

  PagePanel* PagePanel1() const { return mPagePanel1; }
  LibraryLookupControl* LibraryLookupControl1() const { return mLibraryLookupControl1; }
  CMYKLookupControl* CMYKLookupControl1() const { return mCMYKLookupControl1; }
  QuickCompareContainer* QuickCompareContainer1() const { return mQuickCompareContainer1; }
  CanvasButton* Option(int index) const { return mOption.at(size_t(index)); }
  QPushButton* ButtonCopyResult() const { return mButtonCopyResult; }

  MeasurementButton* MeasurementButton1 = nullptr;

private:
  QVDPortal::PortalState& mPortal;

  void CreateControls();
  void Option_Opening(int index);
  void Option_Tapped(int index);
  void MeasurementButton1_Pressed();
  void ButtonCopyResult_Pressed();
  MeasurementCompare* comparisonOnShow() const;

  PagePanel* mPagePanel1 = nullptr;
  LibraryLookupControl* mLibraryLookupControl1 = nullptr;
  QuickCompareContainer* mQuickCompareContainer1 = nullptr;
  CMYKLookupControl* mCMYKLookupControl1 = nullptr;
  std::array<CanvasButton*, 3> mOption{};
  QPushButton* mButtonCopyResult = nullptr;
  PanelMeasurementListener mInstrumentListener{*this, *this};
};
