/*
 * Lays out one measurement result: spectral and colour graphs on top, four tiles for reference,
 * sample, difference and prediction or tint below, and the job's name, metadata and comments at
 * the right. The constructor builds every control at the design size, with frames given in the
 * dashboard's own coordinates. The first show reads the read-only state and fits the metadata list
 * to it; from then on each resize event recomputes the columns in doResizeFired. Clicks on tiles
 * run through one event filter, which looks the widget up in mClicks and calls the handler stored
 * there. The tolerance warning depends on comparing currentTol with the default tolerance set.
 */
#include "job_results/ColorMeasurementDashboard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "controls/Canvas.h"
#include "colour_views/ColorContainer.h"
#include "colour_views/ColorContainerGray.h"
#include "colour_views/DensityPrediction.h"
#include "controls/Graphics.h"
#include "colour_views/MetaDataTableCtrl.h"
#include "controls/OrvelTextArea.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/RoundRectangle.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "dialogs/T7NExtensionsDialogs.h"
#include "graphs/CHGraph.h"
#include "graphs/LStarGraph.h"
#include "graphs/SpectralCurveDiagram.h"
#include "graphs/TintContainer.h"
#include "platform/Fonts.h"
#include "texts/Translations.h"

namespace {

using L = LockingLayout::Lock;
// The frames in CreateControls0 and CreateControls1 are written for this width. Below it the
// result area stays at kNarrowResultArea and the details column shrinks; from it upwards the
// details column stays at kDetailsWidth and the results grow.
constexpr int kDesignWidth = 1138;
constexpr int kNarrowResultArea = 851;
constexpr int kDetailsWidth = 280;

}  // namespace

ColorMeasurementDashboard::ColorMeasurementDashboard(QWidget* parent) : QWidget(parent) {
  // The colours must be loaded first, because label() and rectangle() read them while the controls
  // are being made.
  T7NGUI::ensureColorsLoaded();
  // Sized before any control exists, so that the frames are locked against a dashboard of the
  // design size. Qt holds back the resize event of a hidden widget until it is shown, so
  // doResizeFired does not run here on controls that are not made yet.
  resize(kDesignWidth, 628);
  setFocusPolicy(Qt::StrongFocus);
  CreateControls0();
  CreateControls1();
  setTabOrder(mJobName, mComments);
  setTabOrder(mComments, mMetadataList);
  setTabOrder(mMetadataList, mButtonCopyResult);
}

// Converts a frame from dashboard coordinates to those of the parent, by subtracting where the
// parent's origin now lies. The prediction at (658, 259) in a tile at (637, 239) lands at (21,
// 20). The parent must be the dashboard or lie inside it, and must already be in its final place,
// so tiles are placed before their contents.
QRect ColorMeasurementDashboard::local(QWidget* parent, const QRect& frame) const {
  return frame.translated(-parent->mapTo(this, QPoint(0, 0)));
}

// Sets the geometry first and the locks second, an order that setSpan and Event_Opening keep too.
// Returns the control, so that making, placing and storing it fit in one statement.
template <typename Control>
Control* ColorMeasurementDashboard::place(Control* control, const QRect& frame, Locks locks) {
  control->setGeometry(local(control->parentWidget(), frame));
  LockingLayout::lock(control, locks);
  return control;
}

ThemeLabel* ColorMeasurementDashboard::label(QWidget* parent, const QString& text, const QString& face, double size,
                                             const QRect& frame, Locks locks, Qt::Alignment alignment) {
  auto* label = new ThemeLabel(parent, text, Fonts::font(face, size), alignment);
  label->setTextColor(T7NGUI::SmartBlack());
  return place(label, frame, locks);
}

// The tile serves as parent for the controls drawn on it, whose frames are still given in
// dashboard coordinates.
RoundRectangle* ColorMeasurementDashboard::rectangle(QWidget* parent, const QRect& frame, Locks locks) {
  auto* rectangle = new RoundRectangle(parent);
  rectangle->FillColor = T7NGUI::BackgroundColor();
  rectangle->BorderColor = T7NGUI::BorderColor();
  rectangle->BorderThickness = 1;
  rectangle->CornerSize = 10;
  return place(rectangle, frame, locks);
}

// Makes the three rows of one tile, top to bottom, each reading N/A until a value is set. The tops
// are dashboard coordinates like all other frames.
ColorMeasurementDashboard::Labels ColorMeasurementDashboard::conditionRows(QWidget* parent, int left,
                                                                           const std::array<int, 3>& tops) {
  Labels rows{};
  for (int i = 0; i < 3; ++i)
    rows[i] = label(parent, QStringLiteral("N/A"), QStringLiteral("Arial Narrow"), 14, QRect(left, tops[i], 140, 20),
                    L::LockLeft | L::LockTop);
  return rows;
}

// Registers the handler and the filter together: eventFilter ignores a widget that is missing from
// mClicks, and a widget without the filter never reaches it. A mouse press goes to the innermost
// control first, so callers register a tile and the views on it separately.
void ColorMeasurementDashboard::clickable(QWidget* control, Click click) {
  mClicks.insert(control, click);
  control->installEventFilter(this);
}

// The result columns, the metadata buttons and the comments.
void ColorMeasurementDashboard::CreateControls0() {
  const Locks tile = L::LockLeft | L::LockTop;
  // The right lock ties a control to its parent's right edge, so that it follows when
  // doResizeFired changes the tile's width.
  const Locks stretching = L::LockLeft | L::LockTop | L::LockRight;
  // A page panel sizes its pages when made, before anything is locked on them.
  const QRect tonePages(637, 239, 200, 370);
  mPagePanel1 = place(new PagePanel(this, 3, tonePages), tonePages, L::LockLeft | L::LockRight | L::LockBottom);

  mResultOval = rectangle(mPagePanel1->page(0), QRect(637, 239, 200, 365), tile);
  mPrediction = place(new DensityPrediction(mResultOval), QRect(658, 259, 160, 265), stretching);
  mClickToExpandDensityDE1 = label(mResultOval, Translations::kPredictionValueShownMessage(),
                                   QStringLiteral("Arial Narrow"), 12, QRect(657, 531, 168, 67), stretching);
  mResultOval1 = rectangle(mPagePanel1->page(1), QRect(637, 239, 200, 365), stretching);
  mTheTintContainer = place(new TintContainer(mResultOval1), QRect(658, 259, 160, 265), stretching);
  mClickToExpandDensityDE3 = label(mResultOval1, Translations::kTintValueInstruction(),
                                   QStringLiteral("Arial Narrow"), 12, QRect(658, 531, 160, 62), stretching);
  mResultOval_Black = rectangle(mPagePanel1->page(2), QRect(637, 239, 200, 365), tile);
  mClickToExpandDensityDE4 = label(mResultOval_Black, Translations::kTintValueShownMessage(),
                                   QStringLiteral("Arial Narrow"), 12, QRect(657, 531, 162, 62), tile);
  mTheTintContainerBlack = place(new TintContainerBlack(mResultOval_Black), QRect(658, 259, 160, 265), tile);
  for (ThemeLabel* explanation : {mClickToExpandDensityDE1, mClickToExpandDensityDE3, mClickToExpandDensityDE4})
    explanation->setWordWrap(true);
  for (QWidget* control : std::initializer_list<QWidget*>{mResultOval, mPrediction, mResultOval1, mTheTintContainer,
                                                          mResultOval_Black, mTheTintContainerBlack})
    clickable(control, &ColorMeasurementDashboard::ShowDensityDeltaE);

  mResultBorder = rectangle(this, QRect(425, 239, 200, 365), L::LockLeft | L::LockBottom);
  const QRect deltaPages(434, 252, 182, 284);
  // The same frame is given twice in different coordinates: the panel's constructor needs it
  // relative to mResultBorder, here (9, 13), while place() takes it relative to the dashboard and
  // converts it itself.
  mTheDeltaPanel = place(new PagePanel(mResultBorder, 2, local(mResultBorder, deltaPages)), deltaPages, stretching);
  mLabDelta = place(new ColorContainer(mTheDeltaPanel->page(0)), QRect(446, 263, 160, 265), stretching);
  mGrayDelta = place(new ColorContainerGray(mTheDeltaPanel->page(1)), QRect(446, 263, 160, 265), stretching);
  mDelta411 = conditionRows(mResultBorder, 458, {537, 555, 574});

  mSampleOval = rectangle(this, QRect(212, 240, 200, 365), L::LockLeft | L::LockBottom);
  mLabSample = place(new ColorContainer(mSampleOval), QRect(232, 260, 160, 265), stretching);
  mSample411 = conditionRows(mSampleOval, 247, {538, 556, 575});

  mStandardOval = rectangle(this, QRect(0, 239, 200, 365), L::LockLeft | L::LockBottom);
  mLabReference = place(new ColorContainer(mStandardOval), QRect(20, 260, 160, 265), stretching);
  mReference411 = conditionRows(mStandardOval, 35, {537, 555, 574});
  for (QWidget* control : std::initializer_list<QWidget*>{mResultBorder, mLabDelta, mGrayDelta, mSampleOval, mLabSample,
                                                          mStandardOval, mLabReference})
    clickable(control, &ColorMeasurementDashboard::ShowNumbers);
  // Given their modes at once rather than when they open, so that a patch shown before the
  // dashboard appears is not cleared again.
  mLabReference->setLabValue(nullptr, ColorContainer::Modes::Reference);
  mLabSample->setLabValue(nullptr, ColorContainer::Modes::Sample);
  mLabDelta->setLabValue(nullptr, ColorContainer::Modes::Delta);

  const Locks footer = L::LockRight | L::LockBottom;
  mAddButton = place(new SimpleButton(this), QRect(981, 438, 75, 40), footer);
  mDeleteButton = place(new SimpleButton(this), QRect(1063, 438, 75, 40), footer);
  // Nothing is selected yet; MetadataList_SelectionChanged enables the button once rows are.
  mDeleteButton->setEnabled(false);
  for (SimpleButton* button : {mAddButton, mDeleteButton}) {
    // Without a focus policy, pressing Add or Remove does not take the keyboard focus away from
    // the control that has it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAlignment(1);
    button->setBold(false);
  }
  mAddButton->setCaption(Translations::kAdd());
  mDeleteButton->setCaption(Translations::kRemove());
  mDeleteButton->setFontSize(14);
  connect(mAddButton, &SimpleButton::Pressed, this, [this] { mMetadataList->AddField(); });
  connect(mDeleteButton, &SimpleButton::Pressed, this, &ColorMeasurementDashboard::deleteButton_Pressed);

  mComments = place(new OrvelTextArea(this), QRect(849, 521, 287, 83), footer);
}

// The caption row, the graphs, the job details and the footer.
void ColorMeasurementDashboard::CreateControls1() {
  const Locks topRight = L::LockTop | L::LockRight;
  const Locks graphTile = L::LockLeft | L::LockTop | L::LockBottom;
  mLabelComments = label(this, Translations::kComments(), QStringLiteral("Arial"), 16, QRect(851, 490, 286, 20),
                         L::LockRight | L::LockBottom);
  mLabelMetadata = label(this, Translations::kMetadata(), QStringLiteral("Arial Bold"), 16, QRect(851, 58, 285, 32),
                         topRight);
  mToleranceLabel = label(this, Translations::kNoSelection(), QStringLiteral("Arial Bold"), 16,
                          QRect(78, 0, 672, 32), L::LockLeft | L::LockTop, Qt::AlignCenter);
  mClickInfo = label(this, Translations::kClickOnDashBoardItem(), QStringLiteral("Arial"), 12, QRect(0, 607, 478, 21),
                     L::LockLeft | L::LockBottom);
  // The canvas stays in place whether or not the tolerances differ; ToleranceCaution_Paint decides
  // at each paint whether the icon is drawn.
  mToleranceCaution = place(new Canvas(this, [this](QPainter& painter) { ToleranceCaution_Paint(painter); }),
                            QRect(479, 607, 18, 18), L::LockLeft | L::LockBottom);
  mToleranceCaution->MouseDown = [this] { return mToleranceCaution->isVisible(); };
  mToleranceCaution->MouseUp = [this] { doPopToleranceChanger(); };

  mSpectralOval = rectangle(this, QRect(0, 30, 413, 202), graphTile);
  mSpecCurve = place(new SpectralCurveDiagram(mSpectralOval), QRect(23, 50, 373, 162), L::LockAll);
  mSpecCurve->Small = [] { return true; };
  mGraphBackground = rectangle(this, QRect(425, 30, 414, 202), graphTile);
  mAbGraph = place(new CHGraph(mGraphBackground), QRect(445, 50, 160, 160), L::LockAll);
  mAbGraph->SetIsSmall = [] { return true; };
  mLGraph = place(new LStarGraph(mGraphBackground), QRect(633, 33, 182, 196),
                  L::LockTop | L::LockRight | L::LockBottom);
  for (QWidget* control : std::initializer_list<QWidget*>{mSpectralOval, mSpecCurve})
    clickable(control, &ColorMeasurementDashboard::showSpectralCurve);
  for (QWidget* control : std::initializer_list<QWidget*>{mGraphBackground, mAbGraph, mLGraph})
    clickable(control, &ColorMeasurementDashboard::showLCHGraph);

  mLabelJobName = label(this, Translations::kJobName(), QStringLiteral("Arial Bold"), 16, QRect(849, 0, 285, 32),
                        topRight);
  mJobName = place(new OrvelTextField(this), QRect(851, 30, 285, 28), topRight);
  mMetadataList = place(new MetaDataTableCtrl(this), QRect(849, 102, 285, 324), topRight | L::LockBottom);
  // Passed as a function because BlockEdit gets its value only in Event_Opening, after the list is
  // made; a copy taken here would miss it.
  mMetadataList->BlockEdit = [this] { return BlockEdit; };
  connect(mMetadataList, &MetaDataTableCtrl::SelectionChanged, this,
          &ColorMeasurementDashboard::MetadataList_SelectionChanged);
  mTolWarningText = label(this, Translations::kTolerancesDontMatch(), QStringLiteral("Arial"), 12,
                          QRect(509, 607, 629, 21), L::LockLeft | L::LockRight | L::LockBottom);
  mTolWarningText->setCursor(Qt::PointingHandCursor);
  // Hidden until updateToleranceWarning finds a mismatch.
  mTolWarningText->hide();
  clickable(mTolWarningText, &ColorMeasurementDashboard::doPopToleranceChanger);

  mButtonCopyResult = place(new QPushButton(Translations::kCopy(), this), QRect(751, 4, 86, 22), topRight);
  QFont system = QApplication::font();
  system.setPointSizeF(12);
  mButtonCopyResult->setFont(system);
  mButtonCopyResult->setFocusPolicy(Qt::TabFocus);
  mButtonCopyResult->hide();
  connect(mButtonCopyResult, &QPushButton::clicked, this, [this] {
    runHandler("Copy result", [this] { buttonCopyResult_Pressed(); });
  });
}

// Runs the opening step on the first show only, since mOpened stays true afterwards. Hiding and
// showing the dashboard again does not reread isReadOnly.
void ColorMeasurementDashboard::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!std::exchange(mOpened, true)) Event_Opening();
}

void ColorMeasurementDashboard::Event_Opening() {
  // An unset isReadOnly means the dashboard can be edited.
  BlockEdit = isReadOnly && isReadOnly();
  mAddButton->setVisible(!BlockEdit);
  mDeleteButton->setVisible(!BlockEdit);
  const int listTop = mMetadataList->y();
  // Read-only, the list also takes the space of the hidden buttons; otherwise it ends 20 pixels
  // above them. At the design size the buttons span 438 to 478 and the list starts at 102, giving
  // 376 or 316. The 1 is added because QRect::bottom() is the last row inside the rectangle.
  const int listHeight = BlockEdit ? mDeleteButton->geometry().bottom() + 1 - listTop : mDeleteButton->y() - listTop - 20;
  mMetadataList->resize(mMetadataList->width(), listHeight);
  LockingLayout::lock(mMetadataList, L::LockTop | L::LockRight | L::LockBottom);
  mJobName->readOnly(BlockEdit);
  mComments->readOnly(BlockEdit);
  // Recomputes the columns and locks; setSpan leaves top and height alone, so the list height
  // chosen above survives.
  doResizeFired();
}

void ColorMeasurementDashboard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  doResizeFired();
}

// Changes only the horizontal extent and keeps top and height. Fractions are cut off, and the
// locks are set again to go with the new geometry.
void ColorMeasurementDashboard::setSpan(QWidget* control, double left, double width, Locks locks) {
  control->setGeometry(int(left), control->y(), int(width), control->height());
  LockingLayout::lock(control, locks);
}

// Splits the width between results and details. At 1138 the results get 858 and the details 280;
// at 1000 they get 851 and 149; at 800 the details are clamped to 0 instead of going negative.
void ColorMeasurementDashboard::doResizeFired() {
  if (width() == 0 && height() == 0) return;
  const double w = width();
  const bool narrow = w < kDesignWidth;
  const double results = narrow ? kNarrowResultArea : w - kDetailsWidth;
  const double details = narrow ? std::max(0.0, w - kNarrowResultArea) : kDetailsWidth;
  // In the narrow layout the details controls are held at the left edge as well as the right, so
  // their width is what gives way.
  const Locks left = narrow ? Locks(L::LockLeft) : Locks();

  // Two graph tiles with a gap of 12: for results of 858, half is 423, so the tiles span 0 to 417
  // and 429 to 846.
  const double half = (results - 12) / 2;
  const Locks graphTile = L::LockLeft | L::LockTop | L::LockBottom;
  setSpan(mSpectralOval, 0, half - 6, graphTile);
  setSpan(mGraphBackground, half + 6, half - 6, graphTile);
  // Read back after setSpan so that the copy button lines up with the tile's edge as rounded, not
  // as computed.
  const int graphRight = mGraphBackground->x() + mGraphBackground->width();
  setSpan(mButtonCopyResult, graphRight - mButtonCopyResult->width(), mButtonCopyResult->width(),
          L::LockTop | L::LockRight);
  setSpan(mToleranceLabel, mToleranceLabel->x(), graphRight - mButtonCopyResult->width() - 10,
          L::LockLeft | L::LockTop);

  const Locks topRight = L::LockTop | L::LockRight;
  const Locks bottomRight = L::LockRight | L::LockBottom;
  setSpan(mMetadataList, results, details, left | topRight | L::LockBottom);
  setSpan(mJobName, results, details, left | topRight);
  setSpan(mLabelJobName, results, details, left | topRight);
  setSpan(mLabelMetadata, results, details, left | topRight);
  setSpan(mLabelComments, results, details, left | bottomRight);
  setSpan(mComments, results, details, left | bottomRight);

  // Four equal columns with gaps of 12. For results of 858 the width is int(208.5 - 6) = 202,
  // which puts the tiles at 0, 214, 428 and 642. Each tile starts from the position of the one
  // before, so the order of these calls matters.
  const int column = int((results - 24) / 4 - 6);
  const Locks resultTile = L::LockLeft | L::LockBottom;
  setSpan(mStandardOval, 0, column, resultTile);
  setSpan(mSampleOval, 12 + column, column, resultTile);
  setSpan(mResultBorder, mSampleOval->x() + column + 12, column, resultTile);
  setSpan(mPagePanel1, mResultBorder->x() + column + 12, column, resultTile | L::LockRight);
  // This tile lies on a page of the panel and is locked only left and top, so it needs its width
  // set here. Its x is relative to the page, unlike those above.
  setSpan(mResultOval, mResultOval->x(), column, L::LockLeft | L::LockTop);
}

// A press on a tile is taken while it shows, so that its release raises the tile's click.
bool ColorMeasurementDashboard::eventFilter(QObject* watched, QEvent* event) {
  const auto click = mClicks.constFind(watched);
  if (click == mClicks.cend()) return QWidget::eventFilter(watched, event);
  const bool press = event->type() == QEvent::MouseButtonPress;
  // Other events go on to the widget. That includes the second press of a double click, which Qt
  // sends as MouseButtonDblClick: mPressed is not set again, its release finds no match, and the
  // handler runs once.
  if (!press && event->type() != QEvent::MouseButtonRelease) return false;
  if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
  if (press) {
    // Remembers which widget took the press; a hidden one clears the memory, so a later release
    // cannot match it.
    mPressed = static_cast<QWidget*>(watched)->isVisible() ? watched : nullptr;
    return mPressed != nullptr;
  }
  if (mPressed == watched) {
    // Cleared before the handler runs, since a handler may open a window and process further mouse
    // events before it returns. The captured iterator stays valid because mClicks is filled only
    // during construction.
    mPressed = nullptr;
    runHandler("Dashboard click", [this, click] { (this->*click.value())(); });
    return true;
  }
  return false;
}

void ColorMeasurementDashboard::deleteButton_Pressed() {
  // Without confirmation the selected rows stay untouched.
  if (!T7NExtensions::Confirm(QStringLiteral("Are you sure you wish to remove these metadata rows?"), false)) return;
  mMetadataList->DeleteSelected();
}

void ColorMeasurementDashboard::MetadataList_SelectionChanged() {
  // Read-only, the button is hidden and keeps its state.
  if (BlockEdit) return;
  mDeleteButton->setEnabled(mMetadataList->SelectedRowCount() > 0);
}

// Outer spaces are dropped on reading, not on setting, so a name set as " A " shows as given but
// is returned as "A". Comments behave the same.
QString ColorMeasurementDashboard::getJobName() const { return mJobName->getText().trimmed(); }
void ColorMeasurementDashboard::setJobName(const QString& name) {
  mJobName->setText(name);
  // Shown from its start, as a name is read: a field keeps its cursor, and with it its view, at
  // the end of a text set in it.
  mJobName->theText->setCursorPosition(0);
}
QString ColorMeasurementDashboard::getComment() const { return mComments->getText().trimmed(); }
void ColorMeasurementDashboard::setComment(const QString& comment) { mComments->setText(comment); }
QList<MetadataPair> ColorMeasurementDashboard::getMetadata() const { return mMetadataList->getMetadata(); }
void ColorMeasurementDashboard::setMetadata(const QList<MetadataPair>& pairs) { mMetadataList->setMetadata(pairs); }
void ColorMeasurementDashboard::clearMetadata() { mMetadataList->RemoveAll(); }

// True only if both sets exist and differ in content; without a current or a default set there is
// nothing to compare and no warning. isSame is used because equal sets may be separate objects.
bool ColorMeasurementDashboard::showsMismatch() const {
  const std::shared_ptr<const T7NCM::ToleranceSet> settings = T7NCM::defaultTolerance();
  return currentTol && settings && !currentTol->isSame(settings);
}

// Call after currentTol or the default set changes: the icon is repainted and the text shown or
// hidden. Painting alone can hide the text but never brings it back.
void ColorMeasurementDashboard::updateToleranceWarning() {
  mToleranceCaution->update();
  mTolWarningText->setVisible(showsMismatch());
}

void ColorMeasurementDashboard::ToleranceCaution_Paint(QPainter& painter) {
  if (!showsMismatch()) {
    mTolWarningText->hide();
    return;
  }
  // Drawn once from the style's warning icon and kept for later paints. The inner painter ends
  // with this block, before the image is itself drawn.
  if (cautionIcon.isNull()) {
    cautionIcon = QImage(32, 32, QImage::Format_ARGB32_Premultiplied);
    cautionIcon.fill(Qt::transparent);
    QPainter icon(&cautionIcon);
    icon.drawPixmap(0, 0, style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  }
  const QSizeF area = mToleranceCaution->size();
  // The smaller ratio keeps the icon's proportions and fits it inside the canvas, centred. On 18
  // by 18 the scale is 18 / 32 = 0.5625 and the icon fills it; on 24 by 18 it is drawn 18 wide
  // with 3 pixels free on either side.
  const double scale = std::min(area.width() / cautionIcon.width(), area.height() / cautionIcon.height());
  const QSizeF drawn = QSizeF(cautionIcon.size()) * scale;
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(QPointF(area.width() / 2 - drawn.width() / 2, area.height() / 2 - drawn.height() / 2), drawn),
                    cautionIcon);
}

// Reached from both the caution icon and the warning text, so the guard sits here: nothing opens
// when read-only, when getCanUpdate is unset or when it returns false.
void ColorMeasurementDashboard::doPopToleranceChanger() {
  if (BlockEdit || !getCanUpdate || !getCanUpdate()) return;
  auto* dialogue = new ToleranceUpdateDialogue(this);
  dialogue->parentControl = this;
  dialogue->showAbove(mToleranceCaution);
}

// Only passes the request on as a signal; currentTol and the warning stay as they are until a
// receiver changes them.
void ColorMeasurementDashboard::fireUpdateTolerances() { emit UpdateToleranceRequested(); }
