/*
 * Builds the measuring panel and routes what its controls raise to the panel's handlers. An outer
 * page panel switches between measuring and trend; the measuring page holds a second one for the
 * view area, whose page 0 is the dashboard. Controls are created at fixed design coordinates,
 * collected in mControls and connected only once all exist; the first show then runs the openings
 * and applies the panel's colours. Key presses that reach the panel become a tap on the
 * measurement button. The advance mode is one value shared by all panels, while two single-shot
 * timers lead to keepAndRetry().
 */
#include "qc/ColorTool.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <utility>

#include "colour/T7NGUI.h"
#include "controls/Canvas.h"
#include "colour_views/ColorBar.h"
#include "colour_views/MeasurementButton.h"
#include "colour_views/NumericWidget.h"
#include "controls/PagePanel.h"
#include "controls/RoundRectangle.h"
#include "controls/SegmentedControl.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeCheckBox.h"
#include "controls/ThemeLabel.h"
#include "controls/UpDownArrows.h"
#include "graphs/DensityDeltaEWidget.h"
#include "graphs/LCHGraphWidget.h"
#include "graphs/SpectralCurveWidget.h"
#include "instruments/VEXODriver.h"
#include "platform/Fonts.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "g7_results/G7Results.h"
#include "platform/ProcessState.h"
#include "trends/trending.h"
#include "texts/Translations.h"

namespace {

using L = LockingLayout::Lock;
// The frames below are written in coordinates of a panel of this size. The view area, for example,
// starts at (412, 81) and measures 1008 by 720, so it ends at x = 1420, 20 short of the right
// edge, and at y = 801, the bottom edge.
constexpr QSize kDesignSize(1440, 801);
constexpr int kPagesOfViewArea = 9;
// Three segments make 378, which fits the 380 wide frame of the advance mode control.
constexpr int kSegmentWidth = 126;

// Modifier and lock keys pressed on their own: a capital is typed with Shift, and no user means a
// measurement by it.
bool isModifierAlone(const QKeyEvent& event) {
  // key() names the key that went down, not the modifiers held with it. Shift pressed alone
  // arrives as Key_Shift and is caught here; Shift with A arrives as Key_A and falls to the
  // default.
  switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
      return true;
    default:
      return false;
  }
}

// A key that says something else: one held with Ctrl, Alt or Meta is a shortcut (it reaches the
// panel when its menu item is disabled), and Escape means "leave this", never "measure". Shift
// and the keypad's or the layout's own modifiers type plain keys.
bool isCommandKey(const QKeyEvent& event) {
  // Shift, keypad and group-switch modifiers are left out on purpose of the test: Ctrl+S gives
  // true, Shift+S gives false. Escape counts with or without a modifier.
  constexpr Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  return (event.modifiers() & commands) || event.key() == Qt::Key_Escape;
}

// Returns a reference so that the setter can assign through it. The value is created at the first
// call, which makes it usable even from code that runs during static initialisation, and it
// outlives any single panel.
ColorTool::AdvanceMode& sharedAdvanceMode() {
  static ColorTool::AdvanceMode mode = ColorTool::AdvanceMode::Manual;
  return mode;
}

}  // namespace

ColorTool::AdvanceMode ColorTool::AutoSelect() { return sharedAdvanceMode(); }
void ColorTool::setAutoSelect(AdvanceMode mode) { sharedAdvanceMode() = mode; }
// The shared mode is not tied to a panel's lifetime, so closing a panel does not bring it back to
// Manual; this registered function does. The object must stay at namespace scope to be registered
// without a panel.
const ProcessState::OnReset kResetWithTheProcess([] { ColorTool::setAutoSelect(ColorTool::AdvanceMode::Manual); });

ColorTool::ColorTool(T7NApp::JobStore& jobs, T7NApp::ColorBarRegistry& colorBars, Tintory::Catalogue& catalogue,
                     QWidget* parent)
    : AwareContainer(parent), mJobs(jobs), mColorBars(colorBars), mCatalogue(catalogue) {
  // The theme has to be loaded first, because creating the controls already reads its colours, for
  // instance for the borders of the title bars.
  T7NGUI::ensureColorsLoaded();
  // The panel takes its design size before any control is placed, since the frames and their locks
  // refer to that size.
  _Layout();
  CreateControls();
  // With an interval of 0 the timer fires once control is back in the event loop, so
  // keepAndRetry() never runs inside the code that started it. Several starts before then still
  // give one call. Both timers are children of the panel and are deleted with it.
  mRecoveryTimer = new QTimer(this);
  mRecoveryTimer->setSingleShot(true);
  mRecoveryTimer->setInterval(0);
  connect(mRecoveryTimer, &QTimer::timeout, this, &ColorTool::keepAndRetry);
  // A sheet that could not be written is tried again until the disk has room, measured on or not.
  mKeepRetryTimer = new QTimer(this);
  // Being single-shot, it makes one try per start, at the earliest 2000 ms later; a further try
  // needs another start.
  mKeepRetryTimer->setSingleShot(true);
  mKeepRetryTimer->setInterval(2000);
  connect(mKeepRetryTimer, &QTimer::timeout, this, &ColorTool::keepAndRetry);
  // Lab-only results are the panel's while it is on show, so that no other window takes them; the
  // panel judges spectra, so it has no use for them and lets them go.
  mInstrumentListener.takeLabResults([](const std::shared_ptr<CMLab>&) {});
}

ColorTool::~ColorTool() = default;

// --- Layout --------------------------------------------------------------------------------------

void ColorTool::_Layout() {
  resize(kDesignSize);
  setFocusPolicy(Qt::NoFocus);  // keys reach the panel from its controls
  // Transparent: the panel paints no background of its own.
  setAutoFillBackground(false);
}

// Places a control by its frame in panel coordinates, whatever its parent: the parent's origin
// within the panel is subtracted. The exit canvas at (1195, 12) inside the title bar at (412, 10)
// thus gets the local position (783, 2). The parent must be the panel or lie within it, and must
// already be in position, so containers are placed before their contents.
template <typename Control>
Control* ColorTool::place(Control* control, const QRect& frame, Locks locks) {
  control->setGeometry(frame.translated(-control->parentWidget()->mapTo(this, QPoint(0, 0))));
  LockingLayout::lock(control, locks);
  // Event_Opening() recolours the labels and rectangles found in this list, so a control set up
  // without place() keeps its own colours.
  mControls.append(control);
  return control;
}

// Gives the common look; callers change it on the returned button, as with the bold save button or
// the font size 32 of the return button.
SimpleButton* ColorTool::button(QWidget* parent, const QString& caption, const QRect& frame, Locks locks) {
  auto* button = new SimpleButton(parent);
  button->setCaption(caption);
  button->setAlignment(SimpleButton::Center);
  button->setBold(false);
  button->setFontSize(0);
  return place(button, frame, locks);
}

ThemeLabel* ColorTool::title(QWidget* parent, const QString& text, const QRect& frame, Locks locks) {
  return place(new ThemeLabel(parent, text, Fonts::font(QStringLiteral("Arial"), 28), Qt::AlignCenter), frame, locks);
}

// Sets the outline only. The fill comes at the first show, when Event_Opening() gives smartGray to
// the rectangles in mControls.
RoundRectangle* ColorTool::titleBar(QWidget* parent, const QRect& frame, Locks locks) {
  auto* bar = new RoundRectangle(parent);
  bar->BorderColor = T7NGUI::allBlack();
  bar->BorderThickness = 1;
  bar->CornerSize = 10;
  return place(bar, frame, locks);
}

void ColorTool::CreateControls() {
  // The page panels are made here, and the next step asks mPagePanel2 for its page, so the order
  // is fixed.
  _CreateControls0();
  _CreateControls1();
  createJobResults();
  // Handlers come last, so that nothing a control raises while it is set up reaches the panel.
  ConnectHandlers();
}

void ColorTool::_CreateControls0() {
  const Locks all = L::LockAll;
  const QRect whole(QPoint(0, 0), kDesignSize);
  // Page 0 is for measuring and page 1 for the trend. Both cover the whole panel, so frames on
  // either one use the same coordinates.
  mPagePanel2 = place(new PagePanel(this, 2, whole), whole, all);
  QWidget* measuring = mPagePanel2->page(0);
  QWidget* trend = mPagePanel2->page(1);

  const QRect viewArea(412, 81, 1008, 720);
  mPagePanel1 = place(new PagePanel(measuring, kPagesOfViewArea, viewArea), viewArea, all);
  // Page numbers carry meaning, as Event_KeyDown() relies on 0 being the dashboard. Those filled
  // here are 0 dashboard, 1 colour-bar builder, 2 spectral curve, 3 LCH graph, 4 density and delta
  // E, 5 numbers and 7 G7 results.
  const auto view = [this](int page) { return mPagePanel1->page(page); };

  mCurveWidget = place(new SpectralCurveWidget(view(2)), QRect(412, 81, 1006, 720), all);
  mTheLCHGraph = place(new LCHGraphWidget(view(3)), viewArea, all);
  // The bottom row of page 0 shares its width with gaps of 12: the trend button spans x = 412 to
  // 592, this one 604 to 1254 and the save button 1266 to 1420. Changing one width means moving
  // its neighbours.
  mMeasurementButton1 = place(new MeasurementButton(view(0)), QRect(604, 721, 650, 60),
                              L::LockLeft | L::LockRight | L::LockBottom);
  mDensityDeltaEWidget1 = place(new DensityDeltaEWidget(view(4)), viewArea, all);
  mGraphButton = button(view(0), Translations::kShowTrend(), QRect(412, 721, 180, 60), L::LockLeft | L::LockBottom);
  mGraphButton->setEnabled(false);
  mG7 = place(new G7Results(view(7)), viewArea, all);
  mColorBarBuilder1 = place(new ColorBarBuilder(mColorBars, mCatalogue, view(1)), viewArea, all);
  mNumericWidget1 = place(new NumericWidget(view(5)), viewArea, all);
  mColorMeasurementDashboard1 = place(new ColorMeasurementDashboard(view(0)), QRect(412, 81, 1008, 628), all);
  // With BlockEdit clear, the getCanUpdate callback set in ConnectHandlers() alone decides whether
  // the tolerance popover may open.
  mColorMeasurementDashboard1->BlockEdit = false;
  mPrimarySaveButton = button(view(0), Translations::kSave(), QRect(1266, 721, 154, 60), L::LockRight | L::LockBottom);
  mPrimarySaveButton->reversedColor = saveButtonGrey();
  mPrimarySaveButton->isReversed = true;
  mPrimarySaveButton->setBold(true);

  mStatusButton = place(new Canvas(measuring), QRect(1266, 10, 154, 60), L::LockTop | L::LockRight);
  mCurrentSwatch = titleBar(measuring, QRect(412, 10, 842, 60), L::LockLeft | L::LockTop | L::LockRight);
  // A child of the title bar, so it moves and hides with it. Its right edge at 1251 lies 3 inside
  // the bar's edge at 1254, and the title's frame ends at 1177, clear of it.
  mExitbutton = place(new Canvas(mCurrentSwatch), QRect(1195, 12, 56, 56), L::LockTop | L::LockRight);
  mExitbutton->hide();
  mTheTitle = title(mCurrentSwatch, Translations::kNoPatchSelected(), QRect(432, 11, 745, 55),
                    L::LockLeft | L::LockTop | L::LockRight);
  mTheTitle->setElidedAtEnd(true);  // a long patch name narrower than the bar, not cut at both ends

  mTrending1 = place(new trending(trend), QRect(20, 73, 1400, 636), all);
  mCurrentSwatch1 = titleBar(trend, QRect(20, 10, 1400, 60), L::LockLeft | L::LockTop | L::LockRight);
  mExitbutton2 = place(new Canvas(mCurrentSwatch1), QRect(1361, 12, 56, 56), L::LockTop | L::LockRight);
  mTheTitle1 = title(mCurrentSwatch1, Translations::kTrendAndAnalysis(), QRect(29, 11, 1330, 55),
                     L::LockLeft | L::LockTop | L::LockRight);
  // The bottom row of the trend page again keeps gaps of 12: history from x = 20 to 212, return
  // from 224 to 1078 and this button from 1090 to 1420.
  mClearTrendButton = button(trend, Translations::kClearTrendHistory(), QRect(1090, 721, 330, 60),
                             L::LockRight | L::LockBottom);
  mLoadInHisoryButton = button(trend, Translations::kViewInHistoryTool(), QRect(20, 721, 192, 60),
                               L::LockLeft | L::LockBottom);
  mReturnToMeasure = button(trend, Translations::kReturnToMeasurement(), QRect(224, 721, 854, 60),
                            L::LockLeft | L::LockRight | L::LockBottom);
  mReturnToMeasure->setFontSize(32);
  mReturnToMeasure->isReversed = true;

  // The left column runs from x = 20 to 400, 12 short of the view area. Downwards, the colour bar
  // ends at y = 647 and the advance mode control starts at 659.
  mAddToColorBarButton = button(measuring, Translations::kDefineColorBar(), QRect(20, 10, 380, 60),
                                L::LockLeft | L::LockTop);
  mTheColorBar = place(new ColorBar(measuring), QRect(20, 82, 380, 565), L::LockLeft | L::LockTop | L::LockBottom);
  mTheColorBar->setTinyRows(false);
  mRemoveButton = button(measuring, Translations::kRemovePatch(), QRect(20, 721, 176, 60), L::LockLeft | L::LockBottom);
  mClearButton = button(measuring, Translations::kClearMeasurement(), QRect(208, 721, 192, 60),
                        L::LockLeft | L::LockBottom);

  mAdvanceModeControl = place(new SegmentedControl(measuring), QRect(20, 659, 380, 24), L::LockLeft | L::LockBottom);
  // The segments are added before ConnectHandlers() runs, so setting them up cannot reach
  // AdvanceModeControl_Pressed() and change the mode all panels share.
  mAdvanceModeControl->addSegment({Translations::kManual(), kSegmentWidth, {}}, true);
  mAdvanceModeControl->addSegment({Translations::kAutoSelect(), kSegmentWidth, {}});
  mAdvanceModeControl->addSegment({Translations::kAutoAdvance(), kSegmentWidth, {}});
  mAdvanceModeControl->sizeToFit();

  mTheRowCount = place(new ThemeLabel(measuring, QStringLiteral("1 Row"), Fonts::font(QStringLiteral("Arial"), 14),
                                      Qt::AlignLeft | Qt::AlignVCenter),
                       QRect(46, 689, 354, 20), L::LockLeft | L::LockBottom);
  mUpDownArrows1 = place(new UpDownArrows(measuring), QRect(20, 689, 14, 23), L::LockLeft | L::LockBottom);
}

void ColorTool::_CreateControls1() {
  QWidget* measuring = mPagePanel2->page(0);
  // The frame overlaps that of the row count at x = 300 to 400 and y = 695 to 709. Made later
  // under the same parent, the check box is stacked on top and receives the clicks there.
  mCheckBox1 = place(new ThemeCheckBox(QStringLiteral("Compact"), measuring), QRect(300, 695, 100, 20),
                     L::LockLeft | L::LockBottom);
  // Placed wholly above the panel's top edge and hidden: it is never seen.
  mExitbutton1 = place(new Canvas(this), QRect(1206, -84, 56, 56), L::LockTop | L::LockRight);
  // The canvas has to exist although it stays hidden, because ConnectHandlers() assigns its
  // callbacks without testing the pointer.
  mExitbutton1->hide();
}

// Notifications are connected as signals; where a control needs an answer or hands over a painter,
// a function member is set instead. Those lambdas hold the bare panel pointer, so they are valid
// only while the panel lives. All controls must have been created by now.
void ColorTool::ConnectHandlers() {
  connect(mPagePanel2, &QStackedWidget::currentChanged, this, &ColorTool::PagePanel2_PanelChanged);
  connect(mPagePanel1, &QStackedWidget::currentChanged, this, &ColorTool::PagePanel1_PanelChanged);
  mCurveWidget->Small = [this] { return curveWidget_Small(); };
  connect(mMeasurementButton1, &MeasurementButton::Pressed, this, &ColorTool::MeasurementButton1_Pressed);
  connect(mGraphButton, &SimpleButton::Pressed, this, &ColorTool::GraphButton_Pressed);

  mG7->getPatchSet = [this] { return G7_getPatchSet(); };
  connect(mG7, &G7Results::ReportComplete, this, &ColorTool::G7_ReportComplete);
  connect(mColorBarBuilder1, &ColorBarBuilder::ClosePressed, this, &ColorTool::ColorBarBuilder1_ClosePressed);
  connect(mColorBarBuilder1, &ColorBarBuilder::AddPatchSet, this, &ColorTool::ColorBarBuilder1_AddPatchSet);
  // The builder asks for the bar and its tolerances when it needs them, so it keeps no copy that
  // could go stale when the panel's bar changes. Patches come back the other way, through
  // AddPatches and AddPatchSet.
  mColorBarBuilder1->GetPatchSet = [this] { return ColorBarBuilder1_GetPatchSet(); };
  mColorBarBuilder1->getTolerances = [this] { return ColorBarBuilder1_getTolerances(); };
  connect(mColorBarBuilder1, &ColorBarBuilder::AddPatches, this, &ColorTool::ColorBarBuilder1_AddPatches);
  connect(mColorBarBuilder1, &ColorBarBuilder::dismissMe, this, &ColorTool::ColorBarBuilder1_dismissMe);

  ColorMeasurementDashboard* dashboard = mColorMeasurementDashboard1;
  // Left unset, this would make the dashboard refuse every tolerance update, as
  // doPopToleranceChanger() treats a missing callback as a no.
  dashboard->getCanUpdate = [this] { return ColorMeasurementDashboard1_getCanUpdate(); };
  connect(dashboard, &ColorMeasurementDashboard::ShowDensityDeltaE, this,
          &ColorTool::ColorMeasurementDashboard1_ShowDensityDeltaE);
  connect(dashboard, &ColorMeasurementDashboard::showLCHGraph, this, &ColorTool::ColorMeasurementDashboard1_showLCHGraph);
  connect(dashboard, &ColorMeasurementDashboard::ShowNumbers, this, &ColorTool::ColorMeasurementDashboard1_ShowNumbers);
  connect(dashboard, &ColorMeasurementDashboard::showSpectralCurve, this,
          &ColorTool::ColorMeasurementDashboard1_showSpectralCurve);
  // The last step of the tolerance update: the dashboard only raises the request, and changing the
  // bar is left to the panel.
  connect(dashboard, &ColorMeasurementDashboard::UpdateToleranceRequested, this,
          &ColorTool::ColorMeasurementDashboard1_UpdateToleranceRequested);

  connect(mPrimarySaveButton, &SimpleButton::Opening, this, &ColorTool::PrimarySaveButton_Opening);
  connect(mPrimarySaveButton, &SimpleButton::Pressed, this, &ColorTool::PrimarySaveButton_Pressed);
  mStatusButton->Paint = [this](QPainter& painter) { statusButton_Paint(painter); };
  mStatusButton->MouseDown = [this] { return statusButton_MouseDown(); };
  mStatusButton->MouseUp = [this] { statusButton_MouseUp(); };
  mExitbutton->Paint = [this](QPainter& painter) { exitbutton_Paint(painter); };
  mExitbutton->MouseDown = [this] { return exitbutton_MouseDown(); };
  // The canvas is passed along because exitbutton_MouseUp() also serves mExitbutton1.
  mExitbutton->MouseUp = [this] { exitbutton_MouseUp(mExitbutton); };
  mTrending1->isLive = [this] { return trending1_isLive(); };
  connect(mTrending1, &trending::SelectedPatch, this, &ColorTool::trending1_SelectedPatch);
  connect(mTrending1, &trending::TestTypeUpdated, this, &ColorTool::trending1_TestTypeUpdated);
  mExitbutton2->Paint = [this](QPainter& painter) { exitbutton2_Paint(painter); };
  mExitbutton2->MouseDown = [this] { return exitbutton2_MouseDown(); };
  mExitbutton2->MouseUp = [this] { exitbutton2_MouseUp(); };
  connect(mClearTrendButton, &SimpleButton::Pressed, this, &ColorTool::ClearTrendButton_Pressed);
  connect(mLoadInHisoryButton, &SimpleButton::Pressed, this, &ColorTool::LoadInHisoryButton_Pressed);
  connect(mReturnToMeasure, &SimpleButton::Pressed, this, &ColorTool::ReturnToMeasure_Pressed);
  connect(mAddToColorBarButton, &SimpleButton::Pressed, this, &ColorTool::addToColorBarButton_Pressed);

  connect(mTheColorBar, &ColorBar::ShowPatch, this, &ColorTool::TheColorBar_ShowPatch);
  connect(mTheColorBar, &ColorBar::Opening, this, &ColorTool::TheColorBar_Opening);
  mTheColorBar->GetMode = [this] { return TheColorBar_GetMode(); };
  connect(mTheColorBar, &ColorBar::PatchDoubleClicked, this, &ColorTool::TheColorBar_PatchDoubleClicked);
  connect(mTheColorBar, &ColorBar::StripReferenceUpdated, this, &ColorTool::TheColorBar_StripReferenceUpdated);
  // The signal carries only the item and the action, so the lambda adds the colour bar that
  // received the drop. Naming the panel as context ends the connection with it.
  connect(mTheColorBar, &ColorBar::DropObject, this, [this](const QMimeData* item, Qt::DropAction action) {
    TheColorBar_DropObject(mTheColorBar, item, action);
  });
  connect(mRemoveButton, &SimpleButton::Pressed, this, &ColorTool::RemoveButton_Pressed);
  connect(mClearButton, &SimpleButton::Pressed, this, &ColorTool::ClearButton_Pressed);

  connect(mAdvanceModeControl, &SegmentedControl::Opening, this, &ColorTool::AdvanceModeControl_Opening);
  connect(mAdvanceModeControl, &SegmentedControl::Pressed, this, &ColorTool::AdvanceModeControl_Pressed);
  connect(mUpDownArrows1, &UpDownArrows::DownPressed, this, &ColorTool::UpDownArrows1_DownPressed);
  connect(mUpDownArrows1, &UpDownArrows::UpPressed, this, &ColorTool::UpDownArrows1_UpPressed);
  // toggled also fires when code changes the check state, not just on a click, so setting the box
  // from within the handler's own path would call it again if the state differs.
  connect(mCheckBox1, &QCheckBox::toggled, this, &ColorTool::CheckBox1_ValueChanged);
  mExitbutton1->Paint = [this](QPainter& painter) { exitbutton1_Paint(painter); };
  mExitbutton1->MouseDown = [this] { return exitbutton1_MouseDown(); };
  mExitbutton1->MouseUp = [this] { exitbutton1_MouseUp(); };
  AddMenuHandlers();
}

// --- The panel's own events ----------------------------------------------------------------------

void ColorTool::showEvent(QShowEvent* event) {
  AwareContainer::showEvent(event);
  // The flag is set before the opening runs, so a show event raised during it cannot start it a
  // second time. Hiding the panel and showing it again does not repeat it either.
  if (!std::exchange(mOpened, true)) Event_Opening();
}

void ColorTool::Event_Opening() {
  // The openings of the controls that raise none of their own; the others ran as they were
  // shown, before the panel.
  CurrentSwatch_Opening(mCurrentSwatch);
  // The trend page's bar is opened here too, although that page may not be showing yet.
  CurrentSwatch1_Opening();
  TheRowCount_Opening();
  // The panel's colours override what those openings set.
  for (QWidget* control : std::as_const(mControls)) {
    // The list holds controls of many kinds, so the type is tested at run time; whatever is
    // neither a label nor a rectangle stays untouched.
    if (auto* label = dynamic_cast<ThemeLabel*>(control))
      label->setTextColor(T7NGUI::SmartBlack());
    else if (auto* rectangle = dynamic_cast<RoundRectangle*>(control)) {
      // FillColor is a plain field, and assigning it repaints nothing; update() asks for the
      // repaint.
      rectangle->FillColor = T7NGUI::smartGray();
      rectangle->update();
    }
  }
  centerDashboard();
}

// Returns true only when a measurement was asked for; false lets the key travel on. Which key it
// was makes no difference here, since keyPressEvent() has already sorted out modifiers and
// commands.
bool ColorTool::Event_KeyDown(const QString&) {
  if (mPagePanel1->currentIndex() != 0) return false;
  // A disabled button or a reading in progress leaves the key untaken, so typing during a
  // measurement does not queue another one.
  if (!mMeasurementButton1->isEnabled() || VEXO::isMeasuring()) return false;
  // The key works through the button rather than calling MeasurementButton1_Pressed() directly.
  mMeasurementButton1->Tap();
  return true;
}

// A modifier alone is no key, and a command key takes no reading: both go on to the window. A
// held key asks for one measurement: on the dashboard page its repeats go no further than its
// first press and start nothing, also not through the main window's hot key.
void ColorTool::keyPressEvent(QKeyEvent* event) {
  if (isModifierAlone(*event) || isCommandKey(*event)) return AwareContainer::keyPressEvent(event);
  // Holding the space bar on page 0 gives one call of Event_KeyDown() and then only swallowed
  // repeats. That holds even if the first press was refused because a reading was running: the
  // press went on to the window, its repeats end here. On other pages the repeats are passed on as
  // well.
  const bool taken = event->isAutoRepeat() ? mPagePanel1->currentIndex() == 0 : Event_KeyDown(event->text());
  if (taken)
    event->accept();
  else
    AwareContainer::keyPressEvent(event);
}

// --- Handlers whose answer is fixed, and those that share another's code -------------------------

bool ColorTool::statusButton_MouseDown() { return true; }
// The exit canvases and the status canvas take a press wherever it lands; the action itself sits
// in their MouseUp handlers.
bool ColorTool::exitbutton_MouseDown() { return true; }
bool ColorTool::exitbutton1_MouseDown() { return true; }
bool ColorTool::exitbutton2_MouseDown() { return true; }
// Asked by the trend view through its isLive callback.
bool ColorTool::trending1_isLive() { return true; }
// The builder's two ways of leaving end in the same code, so a change to closing covers both.
void ColorTool::ColorBarBuilder1_dismissMe() { ColorBarBuilder1_ClosePressed(); }
// Called from Event_Opening() rather than by a signal, because a rectangle raises no opening of
// its own.
void ColorTool::CurrentSwatch1_Opening() { CurrentSwatch_Opening(mCurrentSwatch1); }
void ColorTool::exitbutton1_Paint(QPainter& painter) { exitbutton_Paint(painter); }
// Hands over its own canvas, so the shared code can tell it from mExitbutton.
void ColorTool::exitbutton1_MouseUp() { exitbutton_MouseUp(mExitbutton1); }
