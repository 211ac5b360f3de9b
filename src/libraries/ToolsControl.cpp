#include "libraries/ToolsControl.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

#include "colour/T7NGUI.h"
#include "controls/CanvasButton.h"
#include "controls/MainGUIHook.h"
#include "colour_views/MeasurementButton.h"
#include "controls/PagePanel.h"
#include "dialogs/T7NMessageBox.h"
#include "instruments/T7NDeviceQueries.h"
#include "instruments/VEXODriver.h"
#include "instrument_windows/DueCalibration.h"
#include "libraries/CMYKLookupControl.h"
#include "libraries/DesignPlacement.h"
#include "libraries/LibraryLookupControl.h"
#include "libraries/MeasurementCompare.h"
#include "libraries/QuickCompareContainer.h"
#include "platform/Fonts.h"
#include "platform/GA4.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

namespace {

using L = LockingLayout::Lock;
const QRect kToolArea(20, 62, 1420, 647);

// The screen names analytics reports for each tool, title and class alike.
const char* const kScreenNames[] = {"Library Lookup", "CMYK Calculator", "Quick Check"};

}  // namespace

ToolsControl::ToolsControl(QVDPortal::PortalState& portal, QWidget* parent) : AwareContainer(parent), mPortal(portal) {
  T7NGUI::ensureColorsLoaded();
  resize(1440, 801);
  setAutoFillBackground(false);
  CreateControls();
}

void ToolsControl::CreateControls() {
  mPagePanel1 = placeInDesign(this, new PagePanel(this, 3, kToolArea), kToolArea, L::LockAll);
  mLibraryLookupControl1 =
      placeInDesign(this, new LibraryLookupControl(mPortal, mPagePanel1->page(LibraryLookup)), kToolArea, L::LockAll);
  mQuickCompareContainer1 =
      placeInDesign(this, new QuickCompareContainer(mPagePanel1->page(QuickCompare)), kToolArea, L::LockAll);
  mCMYKLookupControl1 =
      placeInDesign(this, new CMYKLookupControl(mPagePanel1->page(CMYKCalculator)), kToolArea, L::LockAll);

  // Outside the page panel, so that they serve every tool.
  MeasurementButton1 = placeInDesign(this, new MeasurementButton(this), QRect(20, 721, 1408, 60),
                                     L::LockLeft | L::LockRight | L::LockBottom);
  for (int i = 0; i < int(mOption.size()); ++i) {
    mOption[size_t(i)] = placeInDesign(this, new CanvasButton(this), QRect(20 + 192 * i, 10, 180, 40),
                                       L::LockLeft | L::LockTop);
    mOption[size_t(i)]->setFocusPolicy(Qt::NoFocus);
    connect(mOption[size_t(i)], &CanvasButton::Opening, this, [this, i] { Option_Opening(i); });
    connect(mOption[size_t(i)], &CanvasButton::Tapped, this, [this, i] { Option_Tapped(i); });
  }
  mButtonCopyResult = placeInDesign(this, new QPushButton(Translations::kCopy(), this), QRect(1334, 20, 86, 22),
                                    L::LockTop | L::LockRight);
  mButtonCopyResult->setFont(Fonts::font(QStringLiteral("System"), 12));

  connect(MeasurementButton1, &MeasurementButton::Pressed, this, &ToolsControl::MeasurementButton1_Pressed);
  connect(mButtonCopyResult, &QPushButton::clicked, this, &ToolsControl::ButtonCopyResult_Pressed);
}

// --- Choosing a tool -----------------------------------------------------------------------------

void ToolsControl::Option_Opening(int index) {
  CanvasButton* option = mOption.at(size_t(index));
  option->FontName = QStringLiteral("Arial Narrow");
  option->FontSize = 18;
  option->hasRadioButton = true;
  option->ButtonFillColor = T7NGUI::SmartWhite();
  option->TextColor = T7NGUI::SmartBlack();
  option->setTopline(false);
  const QString titles[] = {Translations::kLibraryLookup(), Translations::kCMYKCalculator(),
                            Translations::kQuickCompare()};
  option->setTitle(titles[index]);
  if (index == QuickCompare) option->isBottom = false;
  option->setSelected(index == LibraryLookup);
}

void ToolsControl::Option_Tapped(int index) {
  for (int i = 0; i < int(mOption.size()); ++i) mOption[size_t(i)]->setSelected(i == index);
  const QString screen = QLatin1String(kScreenNames[index]);
  GA4::ScreenChanged(screen, screen, MainGUI::current(), {});
  mPagePanel1->setCurrentIndex(index);
}

// --- Measuring -----------------------------------------------------------------------------------

bool ToolsControl::RequestedMeasurement() { return MeasurementButton::wasPressed == MeasurementButton1; }

bool ToolsControl::HasDevice() { return T7NDevice::GetConnectedDeviceType() != VEXO::DeviceType::Unknown; }

// A press that opens a calibration window takes no measurement: the user presses again after it.
void ToolsControl::MeasurementButton1_Pressed() {
  if (VEXO::isMeasuring()) return;
  if (!HasDevice()) {
    T7NApp::T7NMessageBox(Translations::kNoDevice(), Translations::kConnectToADevice());
    return;
  }
  if (openCalibrationWhenDue()) return;
  VEXO::Measure();
}

void ToolsControl::SetMeasurement(const cmSpectralSet& measurement) {
  switch (mPagePanel1->currentIndex()) {
    case LibraryLookup: mLibraryLookupControl1->SetMeasurement(measurement); break;
    case CMYKCalculator: mCMYKLookupControl1->SetMeasurement(measurement); break;
    case QuickCompare: mQuickCompareContainer1->SetMeasurement(&measurement); break;
    default: break;
  }
}

void ToolsControl::SetScan(const QList<cmSpectralSet>&) {}

// --- Copying the result --------------------------------------------------------------------------

MeasurementCompare* ToolsControl::comparisonOnShow() const {
  switch (mPagePanel1->currentIndex()) {
    // The lookup embeds its comparison view like the other tools; it is found among its controls.
    case LibraryLookup: return mLibraryLookupControl1->findChild<MeasurementCompare*>();
    case CMYKCalculator: return mCMYKLookupControl1->MeasurementCompare1();
    case QuickCompare: return mQuickCompareContainer1->MeasurementCompare1();
    default: return nullptr;
  }
}

QImage ToolsControl::resultPicture() const {
  const MeasurementCompare* comparison = comparisonOnShow();
  return comparison ? comparison->toImage() : QImage();
}

void ToolsControl::ButtonCopyResult_Pressed() {
  const QImage picture = resultPicture();
  if (picture.isNull()) {
    T7NMessageBox::ShowPlain(Translations::KCantCopy());
    return;
  }
  QGuiApplication::clipboard()->setImage(picture);
  T7NMessageBox::ShowPlain(Translations::kCopied());
}
