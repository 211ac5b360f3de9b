/*
 * Builds the history panel's two pages, a record view and a search page, and ties their controls
 * to the panel's handler methods. CreateControls runs the steps in order: both groups of controls,
 * then the job results that need them, the tab order, and the handlers last. Frames are given in
 * the coordinates of one 1440 by 801 design, and place turns them into the parent's coordinates
 * before it sets the locks. Work that must wait until a control first appears goes through
 * whenOpening. The portal and repair notices share one label, and placeNotice moves the colour bar
 * to make room for it.
 */
#include <QComboBox>
#include <QFontMetrics>
#include <algorithm>
#include <QDateEdit>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>

#include "controls/Canvas.h"
#include "controls/CanvasButton.h"
#include "colour_views/ColorBar.h"
#include "controls/ListBox.h"
#include "colour_views/MetaDataTableCtrl.h"
#include "colour_views/NumericWidget.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/ReadableItemDelegate.h"
#include "controls/RoundRectangle.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "graphs/DensityDeltaEWidget.h"
#include "graphs/LCHGraphWidget.h"
#include "graphs/SpectralCurveWidget.h"
#include "history/HistoryControl.h"
#include "platform/Fonts.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "g7_results/G7Results.h"
#include "texts/Translations.h"

namespace {

using L = LockingLayout::Lock;
constexpr QSize kDesignSize(1440, 801);
// Page numbers of mPagePanel2. ClearALL1_Pressed goes to page 0 with a plain number and
// HistoryFilters.cpp has its own kSearchPage, so a change of page order has to reach those places
// too.
constexpr int kRecordView = 0;
constexpr int kSearchPage = 1;
// The number of option buttons and also of pages in mDateOptionPanel: dateoption_Tapped uses the
// index of the tapped option as the page index, so the two must stay equal.
constexpr int kDateOptions = 7;
// Option i starts at 418 + i * 40: option 0 at 418 and option 6 at 658, whose end at 698 stays
// within the date panel beside it (418 + 281 = 699).
constexpr int kDateOptionTop = 418;
constexpr int kDateOptionPitch = 40;
constexpr int kListRowHeight = 28;
constexpr int kCountColumnWidth = 120;

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

QFont arial(double size) { return Fonts::font(QStringLiteral("Arial"), size); }

// Runs a handler once, at the first Show of the control it watches, and then goes away.
class FirstShow : public QObject {
 public:
  // The watched control is the parent, so a control that is destroyed without ever being shown
  // takes its watcher and the handler with it.
  FirstShow(QWidget* control, std::function<void()> handler) : QObject(control), mHandler(std::move(handler)) {
    control->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      // The filter goes before the handler runs, so a handler that hides and shows the control
      // again does not start itself a second time. deleteLater puts the deletion off to the event
      // loop, which keeps mHandler alive while it is being called.
      watched->removeEventFilter(this);
      deleteLater();
      mHandler();
    }
    // The event is only observed: returning true would keep the Show from the control itself.
    return false;
  }

 private:
  std::function<void()> mHandler;
};

// Rows of one height, their texts kept readable on the view's colours.
class FixedRowHeightDelegate : public ReadableItemDelegate {
 public:
  FixedRowHeightDelegate(QObject* parent, int height) : ReadableItemDelegate(parent), mHeight(height) {}

  // The width still comes from the base class; just the height is replaced, so neither a row's
  // font nor its text can change it.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {ReadableItemDelegate::sizeHint(option, index).width(), mHeight};
  }

 private:
  int mHeight;
};

}  // namespace

// --- The container ------------------------------------------------------------------------------

void HistoryControl::_Layout() {
  // The frames below are drawn against this size. The bottom buttons, for example, end at 721 + 60
  // = 781 and so leave 20 below them, and the right-hand controls end at 1420 of 1440.
  resize(kDesignSize);
  // Transparent: the panel paints no background of its own, and keys reach it from its controls.
  setAutoFillBackground(false);
  setFocusPolicy(Qt::NoFocus);
}

// The order matters. _CreateControls1 needs the pages that _CreateControls0 makes,
// createJobResults hands on pointers to the result views and the colour bar, and the tab order
// names controls from both groups.
void HistoryControl::CreateControls() {
  _CreateControls0();
  _CreateControls1();
  createJobResults();
  setSearchTabOrder();
  // Handlers come last, so that nothing a control raises while it is set up reaches the panel.
  connectRecordView();
  connectSearchPage();
}

// Names a control, puts it at a frame given in the panel's design coordinates and locks it. The
// control must already have a parent inside this panel, and that parent must already be in its own
// place, since its position enters the calculation. Returns the same pointer, so creation and
// assignment fit in one expression.
template <typename Control>
Control* HistoryControl::place(Control* control, const QString& name, const QRect& frame, Locks locks) {
  control->setObjectName(name);
  // mapTo gives the parent's origin within the panel, and subtracting it makes the frame relative
  // to the parent. The title at (443, 11) inside the swatch at (412, 10) lands at (31, 1).
  control->setGeometry(frame.translated(-control->parentWidget()->mapTo(this, QPoint(0, 0))));
  // Locks are taken from where the control stands, so the geometry has to be set first.
  LockingLayout::lock(control, locks);
  return control;
}

// Gives a button the common look; callers that want another size, a reversed face or no outline
// set that on the returned button.
SimpleButton* HistoryControl::button(QWidget* parent, const QString& name, const QString& caption, const QRect& frame,
                                     Locks locks) {
  auto* button = new SimpleButton(parent);
  button->setCaption(caption);
  button->setAlignment(SimpleButton::Center);
  button->setBold(false);
  button->setFontSize(0);
  button->reversedColor = T7NGUI::allBlack();
  return place(button, name, frame, locks);
}

// Labels take the theme's text colour from the start: the design's fixed black would vanish on
// the dark appearance's background.
ThemeLabel* HistoryControl::label(QWidget* parent, const QString& name, const QString& text, const QFont& font,
                                  Qt::Alignment alignment, const QRect& frame, Locks locks) {
  auto* label = new ThemeLabel(parent, text, font, alignment);
  label->setTextColor(T7NGUI::SmartBlack());
  return place(label, name, frame, locks);
}

// The date is set before connectSearchPage runs, so this first value does not reach the handlers
// that limit the two range pickers. The upper limit is not set here but in datePicker_Opening,
// when the picker first shows.
QDateEdit* HistoryControl::datePicker(QWidget* page, const QString& name, const QRect& frame) {
  auto* picker = new QDateEdit(page);
  picker->setCalendarPopup(false);
  picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  picker->setDate(QDate::currentDate());
  picker->setFocusPolicy(Qt::StrongFocus);
  return place(picker, name, frame, L::LockLeft | L::LockTop);
}

// Keeps the portal's text apart from the repair text, so either can change or go without losing
// the other. An empty text takes the portal's line away.
void HistoryControl::showPortalNotice(const QString& text) {
  mPortalNoticeText = text;
  placeNotice();
}

// Without a value the repair line goes. With a pair, the first number is what is done and the
// second the total; a total of zero or less gives the text without a percentage, which also keeps
// the division below from dividing by zero.
void HistoryControl::showHistoryRepair(std::optional<std::pair<qint64, qint64>> progress) {
  if (!progress) {
    mRepairNoticeText.clear();
  } else if (progress->second <= 0) {
    mRepairNoticeText = Translations::kHistoryBeingRepaired();
  } else {
    // Multiplying before dividing keeps the fraction in whole numbers: 3 of 8 gives 300 / 8 = 37,
    // where 3 / 8 first would give 0. The clamp holds a count that overshoots its total, such as 9
    // of 8, at 100.
    const qint64 percent = std::clamp<qint64>(progress->first * 100 / progress->second, 0, 100);
    mRepairNoticeText = Translations::fill(Translations::kHistoryBeingRepairedSoFar(), percent);
  }
  placeNotice();
}

// Asks whether the notice itself is hidden, not whether it is on screen, so the text is also
// returned while the search page covers the record view.
QString HistoryControl::shownNotice() const {
  return mHistoryPortalNotice->isVisibleTo(mHistoryPortalNotice->parentWidget()) ? mHistoryPortalNotice->text()
                                                                                 : QString();
}

// Joins the two texts, repair first, sizes the label to them and moves the top of the colour bar.
// Runs after a change of either text and may be called with nothing changed.
void HistoryControl::placeNotice() {
  QStringList texts;
  for (const QString& text : {mRepairNoticeText, mPortalNoticeText})
    if (!text.isEmpty()) texts << text;
  const QString text = texts.join(QLatin1Char('\n'));
  const bool shown = !text.isEmpty();
  // Measured against the parent, because isVisible would be false whenever the search page is up:
  // a notice withdrawn at that moment would count as hidden already, the early return would be
  // taken, and it would stay.
  const bool wasShown = mHistoryPortalNotice->isVisibleTo(mHistoryPortalNotice->parentWidget());
  // Read before the new geometry is set, as the early return below compares the old height with
  // the new one.
  const int heightBefore = mHistoryPortalNotice->height();
  mHistoryPortalNotice->setText(text);
  // As tall as its lines, two of them at least, as the design has it.
  constexpr int kLeastHeight = 34;
  if (shown) {
    // Position and width stay; only the height follows the wrapped text. The large height passed
    // to boundingRect leaves room for any number of lines. If the lines need 42 the label becomes
    // 42 high, and if they need 14 it stays at 34.
    QRect notice = mHistoryPortalNotice->geometry();
    const int lines = mHistoryPortalNotice->fontMetrics()
                          .boundingRect(QRect(0, 0, notice.width(), 1 << 16), Qt::TextWordWrap | Qt::AlignLeft, text)
                          .height();
    notice.setHeight(std::max(kLeastHeight, lines));
    mHistoryPortalNotice->setGeometry(notice);
    LockingLayout::lock(mHistoryPortalNotice, L::LockLeft | L::LockTop);
  }
  // The bar depends only on whether the notice shows and how tall it is, so a new text of the same
  // height leaves the bar alone. While the notice stays hidden its height does not matter.
  if (wasShown == shown && (!shown || heightBefore == mHistoryPortalNotice->height())) return;
  mHistoryPortalNotice->setVisible(shown);
  // The bar keeps its bottom edge; its top follows the notice, and its locks are taken again
  // from where it now stands.
  constexpr int kGap = 2;
  QRect frame = mTheColorBar->geometry();
  // With the notice at 120 and 34 high, bottom() is 153, as QRect counts the last row inside, and
  // the bar starts at 153 + 1 + 2 = 156. Hidden, it starts at 120 + 2 = 122, the top it was
  // created with. setTop leaves the bottom edge in place, so the bar shrinks or grows instead of
  // sliding.
  frame.setTop(shown ? mHistoryPortalNotice->geometry().bottom() + 1 + kGap : mHistoryPortalNotice->y() + kGap);
  mTheColorBar->setGeometry(frame);
  LockingLayout::lock(mTheColorBar, L::LockLeft | L::LockTop | L::LockBottom);
}

// The watcher needs no pointer here: it belongs to the control and deletes itself after the first
// Show.
void HistoryControl::whenOpening(QWidget* control, std::function<void()> handler) {
  new FirstShow(control, std::move(handler));
}

// --- Record view, and the first rows of the search page ------------------------------------------

void HistoryControl::_CreateControls0() {
  const QRect whole(QPoint(0, 0), kDesignSize);
  mPagePanel2 = place(new PagePanel(this, 2, whole), QStringLiteral("PagePanel2"), whole, L::LockAll);
  QWidget* view = mPagePanel2->page(kRecordView);
  createRecordViewBars(view);
  createResultViews(view);
  // The top of 122 is the notice's top of 120 plus the gap of 2 in placeNotice. Change them
  // together, or the bar jumps the first time a notice comes and goes.
  mTheColorBar = place(new ColorBar(view), QStringLiteral("TheColorBar"), QRect(20, 122, 380, 587),
                       L::LockLeft | L::LockTop | L::LockBottom);
  mTheColorBar->setTinyRows(false);
  createSearchRows(mPagePanel2->page(kSearchPage));
}

void HistoryControl::createRecordViewBars(QWidget* view) {
  mModifyFIlterButton = button(view, QStringLiteral("ModifyFIlterButton"), Translations::kModifySearchParameters(),
                               QRect(412, 721, 742, 60), L::LockLeft | L::LockRight | L::LockBottom);
  mModifyFIlterButton->setFontSize(32);
  mModifyFIlterButton->isReversed = true;
  mModifyFIlterButton->hasOutline = false;
  mClearRecord = button(view, QStringLiteral("ClearRecord"), Translations::kClose(), QRect(220, 721, 180, 60),
                        L::LockLeft | L::LockBottom);
  mClearALL = button(view, QStringLiteral("ClearALL"), Translations::kCloseAll(), QRect(20, 721, 180, 60),
                     L::LockLeft | L::LockBottom);
  const Locks topLeft = L::LockLeft | L::LockTop;
  // The texts and the "0/0" below stand for a panel with no record, which is also why the record
  // and close buttons are disabled at the end of this block.
  mTheRecordTitle = label(view, QStringLiteral("theRecordTitle"), Translations::kNoSelection(), arial(18),
                          Qt::AlignCenter, QRect(20, 82, 380, 22), topLeft);
  mRecordCreator = label(view, QStringLiteral("RecordCreator"), QString(), arial(12), Qt::AlignCenter,
                         QRect(20, 102, 380, 16), topLeft);
  // Hidden unless the search shown had to leave the portal's jobs out; the colour bar moves down
  // under it while it shows.
  mHistoryPortalNotice = label(view, QStringLiteral("HistoryPortalNotice"), QString(), arial(11),
                               Qt::AlignLeft | Qt::AlignTop, QRect(20, 120, 380, 34), topLeft);
  mHistoryPortalNotice->setWordWrap(true);
  mHistoryPortalNotice->hide();
  mRecordNumber =
      label(view, QStringLiteral("RecordNumber"), QStringLiteral("0/0"),
            Fonts::font(QStringLiteral("Courier New Bold"), 16), Qt::AlignCenter, QRect(124, 10, 172, 60), topLeft);
  mLastRecord = button(view, QStringLiteral("LastRecord"), QStringLiteral(">|"), QRect(360, 10, 40, 60), topLeft);
  mNextRecord = button(view, QStringLiteral("nextRecord"), QStringLiteral(">"), QRect(308, 10, 40, 60), topLeft);
  mPrevousRecord = button(view, QStringLiteral("PrevousRecord"), QStringLiteral("<"), QRect(72, 10, 40, 60), topLeft);
  mFirstRecord = button(view, QStringLiteral("FirstRecord"), QStringLiteral("|<"), QRect(20, 10, 40, 60), topLeft);
  for (QWidget* control :
       {static_cast<QWidget*>(mClearRecord), static_cast<QWidget*>(mClearALL), static_cast<QWidget*>(mLastRecord),
        static_cast<QWidget*>(mNextRecord), static_cast<QWidget*>(mPrevousRecord), static_cast<QWidget*>(mFirstRecord)})
    control->setEnabled(false);
  // The status button keeps its distance to the right edge while the swatch beside it is locked on
  // both sides, so the swatch takes up a change of width: it ends at 412 + 842 = 1254, 12 before
  // the button.
  mStatusButton =
      place(new Canvas(view), QStringLiteral("statusButton"), QRect(1266, 10, 154, 60), L::LockRight | L::LockTop);

  mCurrentSwatch = place(new RoundRectangle(view), QStringLiteral("CurrentSwatch"), QRect(412, 10, 842, 60),
                         L::LockLeft | L::LockRight | L::LockTop);
  mCurrentSwatch->BorderColor = T7NGUI::allBlack();
  mCurrentSwatch->FillColor = T7NGUI::allWhite();
  mCurrentSwatch->BorderThickness = 1;
  mCurrentSwatch->CornerSize = 0;
  // The title and the exit button are children of the swatch, so they move with it, although their
  // frames are written in panel coordinates like the others.
  mTheTitle = place(new ThemeLabel(mCurrentSwatch, Translations::kNoPatchSelected(),
                                   Fonts::font(QStringLiteral("Arial Bold"), 28), Qt::AlignCenter),
                    QStringLiteral("theTitle"), QRect(443, 11, 749, 55), L::LockLeft | L::LockRight | L::LockTop);
  mTheTitle->setElidedAtEnd(true);  // a long patch name narrower than the bar, not cut at both ends
  mExitbutton = place(new Canvas(mCurrentSwatch), QStringLiteral("exitbutton"), QRect(1195, 12, 56, 56),
                      L::LockRight | L::LockTop);
  mExitbutton->hide();
}

void HistoryControl::createResultViews(QWidget* view) {
  const QRect area(412, 81, 1008, 637);
  const Locks all = L::LockAll;
  mPagePanel1 = place(new PagePanel(view, 6, area), QStringLiteral("PagePanel1"), area, all);
  // The page numbers are fixed here: 0 dashboard, 1 spectral curve, 2 LCH graph, 3 density and
  // Delta E, 4 numbers, 5 G7. _FileSaveColorBar_Action returns to page 0 by number, so the
  // dashboard has to stay first.
  const auto page = [this](int index) { return mPagePanel1->page(index); };
  mCurveWidget = place(new SpectralCurveWidget(page(1)), QStringLiteral("curveWidget"), QRect(412, 81, 1008, 639), all);
  mTheLCHGraph = place(new LCHGraphWidget(page(2)), QStringLiteral("theLCHGraph"), area, all);
  mDensityDeltaEWidget1 = place(new DensityDeltaEWidget(page(3)), QStringLiteral("DensityDeltaEWidget1"), area, all);
  mNumericWidget1 = place(new NumericWidget(page(4)), QStringLiteral("NumericWidget1"), area, all);
  mG7Results1 = place(new G7Results(page(5)), QStringLiteral("G7Results1"), QRect(412, 81, 1008, 635), all);
  mColorMeasurementDashboard1 = place(new ColorMeasurementDashboard(page(0)),
                                      QStringLiteral("ColorMeasurementDashboard1"), QRect(412, 81, 1008, 628), all);
  mColorMeasurementDashboard1->BlockEdit = false;
}

void HistoryControl::createSearchRows(QWidget* search) {
  const Locks topLeft = L::LockLeft | L::LockTop;
  mLabel5 = label(search, QStringLiteral("Label5"), Translations::kJobName(), arial(16), kLeft, QRect(20, 20, 167, 20),
                  topLeft);
  mLabel3 = label(search, QStringLiteral("Label3"), Translations::kColorsInclude(), arial(16), kLeft,
                  QRect(20, 62, 167, 20), topLeft);
  mLabel2 = label(search, QStringLiteral("Label2"), Translations::kMetadataIncludes(), arial(16), kLeft,
                  QRect(20, 146, 167, 20), topLeft);
  mCreatorFilterLabel = label(search, QStringLiteral("CreatorFilterLabel"), Translations::kCreatedBy(), arial(16),
                              kLeft, QRect(20, 104, 167, 20), topLeft);
  // Left empty here; PopulateCreatorFilter fills it. Until then its current index is -1, which
  // SelectedCreatorUserID takes as the signed-in user.
  mCreatorFilter = place(new QComboBox(search), QStringLiteral("CreatorFilter"), QRect(212, 100, 434, 28), topLeft);
  mCreatorFilter->setFont(Fonts::font(QStringLiteral("System"), 14));
  mHistorySuggestionNotice = label(search, QStringLiteral("HistorySuggestionNotice"), QString(), arial(11),
                                   Qt::AlignLeft | Qt::AlignTop, QRect(658, 104, 363, 34), topLeft);
  mHistorySuggestionNotice->setWordWrap(true);
}

// --- The rest of the search page, and the resume button ------------------------------------------

void HistoryControl::_CreateControls1() {
  QWidget* search = mPagePanel2->page(kSearchPage);
  const Locks topLeft = L::LockLeft | L::LockTop;
  mMetadataList =
      place(new MetaDataTableCtrl(search), QStringLiteral("MetadataList"), QRect(212, 146, 434, 220), topLeft);
  mDeleteButton =
      button(search, QStringLiteral("deleteButton"), Translations::kClearAll(), QRect(658, 146, 211, 40), topLeft);
  mReloadMetadataButton = button(search, QStringLiteral("ReloadMetadataButton"), Translations::kReload(),
                                 QRect(658, 198, 211, 40), topLeft);
  mLabel1 = label(search, QStringLiteral("Label1"), Translations::kCommentsInclude(), arial(16), kLeft,
                  QRect(20, 378, 167, 20), topLeft);
  // The label, the date options and their panel are all locked to the bottom, so the date block
  // moves as one when the height changes.
  mLabel4 = label(search, QStringLiteral("Label4"), Translations::kDate(), arial(16), kLeft, QRect(20, 418, 167, 20),
                  L::LockLeft | L::LockBottom);
  createDateControls(search);
  mApplyFilterButton1 = button(search, QStringLiteral("applyFilterButton1"), Translations::kSearchHistory(),
                               QRect(212, 721, 1208, 60), L::LockLeft | L::LockRight | L::LockBottom);
  mApplyFilterButton1->setFontSize(32);
  mApplyFilterButton1->isReversed = true;
  mApplyFilterButton1->hasOutline = false;
  // Despite its name it clears nothing: its handler only goes back to the record view, and the
  // search fields keep what was typed.
  mClearALL1 = button(search, QStringLiteral("ClearALL1"), Translations::kCancel(), QRect(20, 721, 180, 60),
                      L::LockLeft | L::LockBottom);
  createSuggestionLists(search);
}

void HistoryControl::createDateControls(QWidget* search) {
  for (int index = 0; index < kDateOptions; ++index) {
    // Part of this look is provisional. When the option raises Opening, dateoption_Opening sets
    // the caption and the radio button and replaces the font name, size and text colour, so a
    // change of those three has to be made there.
    auto* option = new CanvasButton(search);
    option->Alignment = CanvasButton::Left;
    option->FontName = QStringLiteral("Arial");
    option->FontSize = 26;
    option->margin = 20;
    option->selectedBackgroundColor = T7NGUI::allBlack();
    option->SelectedColor = T7NGUI::allBlack();
    option->TextColor = T7NGUI::allBlack();
    mDateoption.at(size_t(index)) = place(option, QStringLiteral("dateoption%1").arg(index),
                                          QRect(212, kDateOptionTop + index * kDateOptionPitch, 256, kDateOptionPitch),
                                          L::LockLeft | L::LockBottom);
  }
  const Locks topLeft = L::LockLeft | L::LockTop;
  mFilterName = place(new OrvelTextField(search), QStringLiteral("filterName"), QRect(212, 20, 809, 30), topLeft);
  mFilterName->setHintText(Translations::kJobNameLookup());
  mFilterColors = place(new OrvelTextField(search), QStringLiteral("filterColors"), QRect(212, 62, 809, 30), topLeft);
  mFilterColors->setHintText(Translations::kEnterCommaSeparatedNames());
  mFilterComments =
      place(new OrvelTextField(search), QStringLiteral("filterComments"), QRect(212, 378, 809, 28), topLeft);
  mFilterComments->setHintText(QStringLiteral("Enter partial comments (optional)"));

  const QRect panel(480, 418, 242, 281);
  mDateOptionPanel = place(new PagePanel(search, kDateOptions, panel), QStringLiteral("dateOptionPanel"), panel,
                           L::LockLeft | L::LockBottom);
  const QRect picker(480, 426, 140, 24);
  // The page index is the option's index: 2 on a date, 3 after, 4 before, 5 within two dates.
  // Options 0, 1 and 6 (last 30 days, no filter, this year) need no date, and their pages get no
  // picker here.
  mOnDate = datePicker(mDateOptionPanel->page(2), QStringLiteral("onDate"), picker);
  mAfterDate = datePicker(mDateOptionPanel->page(3), QStringLiteral("afterDate"), picker);
  mBeforeDate = datePicker(mDateOptionPanel->page(4), QStringLiteral("BeforeDate"), picker);
  mFirstDate = datePicker(mDateOptionPanel->page(5), QStringLiteral("firstDate"), picker);
  // Shares page 5 with the first date and sits 36 lower, at 462, which leaves 12 between the two
  // 24-high pickers.
  mSecondDate = datePicker(mDateOptionPanel->page(5), QStringLiteral("secondDate"), picker.translated(0, 36));
}

void HistoryControl::createSuggestionLists(QWidget* search) {
  mColorUsage = place(new QTreeWidget(search), QStringLiteral("ColorUsage"), QRect(1033, 104, 387, 554), L::LockAll);
  mColorUsage->setFont(arial(12));
  mColorUsage->setColumnCount(2);
  mColorUsage->setHeaderLabels({Translations::kColor(), Translations::kSamples()});
  mColorUsage->setRootIsDecorated(false);
  // Lets the tree measure one row and use its height for all, which matters with thousands of
  // colours. It holds because the delegate below gives every row the same height.
  mColorUsage->setUniformRowHeights(true);
  mColorUsage->setSelectionMode(QAbstractItemView::SingleSelection);
  mColorUsage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mColorUsage->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // A view does not take ownership of its delegate, so the tree is made its parent and frees it.
  mColorUsage->setItemDelegate(new FixedRowHeightDelegate(mColorUsage, kListRowHeight));
  QHeaderView* heading = mColorUsage->header();
  heading->setSectionsMovable(false);
  // The last section would otherwise stretch whatever its own resize mode says. With this off, the
  // counts keep their 120 and the names take the rest of the width.
  heading->setStretchLastSection(false);
  heading->setSectionResizeMode(0, QHeaderView::Stretch);
  heading->setSectionResizeMode(1, QHeaderView::Fixed);
  heading->resizeSection(1, kCountColumnWidth);
  // Holds only until the list is first filled: showFilteredCOlors turns sorting on, and Qt then
  // shows the indicator itself.
  heading->setSortIndicatorShown(false);

  mDeleteButton1 = button(search, QStringLiteral("deleteButton1"), Translations::kReloadColorUsage(),
                          QRect(1033, 670, 387, 40), L::LockLeft | L::LockRight | L::LockBottom);
  mLabel6 = label(search, QStringLiteral("Label6"), Translations::kColorUsage(),
                  Fonts::font(QStringLiteral("Arial Bold"), 18), Qt::AlignCenter, QRect(1033, 20, 387, 30),
                  L::LockLeft | L::LockTop | L::LockRight);

  // Made here but placed on the record view, to the right of the button that modifies the search.
  // It keeps its width at the right edge while that button stretches.
  mResumeMeasurementButton =
      button(mPagePanel2->page(kRecordView), QStringLiteral("ResumeMeasurementButton"),
             Translations::kResumeMeasurements(), QRect(1166, 721, 254, 60), L::LockRight | L::LockBottom);
  mResumeMeasurementButton->setEnabled(false);

  // Lists the values known for the key selected in mMetadataList, not keys. Picking one writes it
  // into that selected row.
  mMetaDataKeys =
      place(new ListBox(search), QStringLiteral("MetaDataKeys"), QRect(658, 250, 363, 116), L::LockLeft | L::LockTop);
  mMetaDataKeys->setFont(arial(12));
  mMetaDataKeys->setDefaultRowHeight(kListRowHeight);
  mMetaDataKeys->setSelectionMode(QAbstractItemView::SingleSelection);
  mMetaDataKeys->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mColorSearch = place(new OrvelTextField(search), QStringLiteral("colorSearch"), QRect(1033, 62, 387, 30),
                       L::LockLeft | L::LockTop | L::LockRight);
  mColorSearch->setHintText(Translations::kEnterCommaSeparatedNames());
}

// The search page's keyboard order: the table's tab indices, top to bottom, then the lists.
void HistoryControl::setSearchTabOrder() {
  // The text fields enter through theText, the inner field that takes the typing. Pickers on date
  // pages that are not showing are passed over by Tab, so all five can stand in one chain.
  const QList<QWidget*> order = {mCreatorFilter,
                                 mMetadataList,
                                 mFilterName->theText,
                                 mFilterColors->theText,
                                 mColorSearch->theText,
                                 mFilterComments->theText,
                                 mOnDate,
                                 mAfterDate,
                                 mBeforeDate,
                                 mFirstDate,
                                 mSecondDate,
                                 mColorUsage,
                                 mMetaDataKeys};
  // setTabOrder puts its second control directly after its first, so the chain has to be built
  // pair by pair from the front: A to B, then B to C.
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order.at(i - 1), order.at(i));
}

// --- Handlers -----------------------------------------------------------------------------------

void HistoryControl::connectRecordView() {
  whenOpening(mPagePanel2, [this] { PagePanel2_Opening(); });
  connect(mModifyFIlterButton, &SimpleButton::Pressed, this, [this] { ModifyFIlterButton_Pressed(); });
  connect(mClearRecord, &SimpleButton::Pressed, this, [this] { ClearRecord_Pressed(); });
  connect(mClearALL, &SimpleButton::Pressed, this, [this] { ClearALL_Pressed(); });
  whenOpening(mTheRecordTitle, [this] { theRecordTitle_Opening(); });
  whenOpening(mRecordCreator, [this] { RecordCreator_Opening(); });
  whenOpening(mRecordNumber, [this] { RecordNumber_Opening(); });
  connect(mLastRecord, &SimpleButton::Pressed, this, [this] { LastRecord_Pressed(); });
  connect(mNextRecord, &SimpleButton::Pressed, this, [this] { nextRecord_Pressed(); });
  connect(mPrevousRecord, &SimpleButton::Pressed, this, [this] { PrevousRecord_Pressed(); });
  connect(mFirstRecord, &SimpleButton::Pressed, this, [this] { FirstRecord_Pressed(); });
  // Painting and mouse handling are assigned functions, not signals: each member holds one
  // handler, and a second assignment would replace the first. MouseDown also returns an answer to
  // the canvas, which a signal is not suited for.
  mStatusButton->Paint = [this](QPainter& painter) { statusButton_Paint(painter); };
  mStatusButton->MouseUp = [this] { statusButton_MouseUp(); };
  mStatusButton->MouseDown = [this] { return statusButton_MouseDown(); };
  whenOpening(mCurrentSwatch, [this] { CurrentSwatch_Opening(); });
  mExitbutton->Paint = [this](QPainter& painter) { exitbutton_Paint(painter); };
  mExitbutton->MouseDown = [this] { return exitbutton_MouseDown(); };
  mExitbutton->MouseUp = [this] { exitbutton_MouseUp(); };
  // Raised for every change of the current page, whether a user or code such as
  // _FileSaveColorBar_Action makes it.
  connect(mPagePanel1, &QStackedWidget::currentChanged, this, [this] { PagePanel1_PanelChanged(); });
  whenOpening(mPagePanel1, [this] { PagePanel1_Opening(); });
  mCurveWidget->Small = [this] { return curveWidget_Small(); };
  // Asked for when the view needs it, so the view works with the patch set of that moment and not
  // with one stored at creation.
  mG7Results1->getPatchSet = [this] { return G7Results1_getPatchSet(); };
  connect(mG7Results1, &G7Results::ReportComplete, this, [this] { G7Results1_ReportComplete(); });
  ColorMeasurementDashboard* dashboard = mColorMeasurementDashboard1;
  connect(dashboard, &ColorMeasurementDashboard::ShowDensityDeltaE, this,
          [this] { ColorMeasurementDashboard1_ShowDensityDeltaE(); });
  connect(dashboard, &ColorMeasurementDashboard::showLCHGraph, this,
          [this] { ColorMeasurementDashboard1_showLCHGraph(); });
  connect(dashboard, &ColorMeasurementDashboard::ShowNumbers, this,
          [this] { ColorMeasurementDashboard1_ShowNumbers(); });
  connect(dashboard, &ColorMeasurementDashboard::showSpectralCurve, this,
          [this] { ColorMeasurementDashboard1_showSpectralCurve(); });
  dashboard->isReadOnly = [this] { return ColorMeasurementDashboard1_isReadOnly(); };
  connect(mTheColorBar, &ColorBar::ShowPatch, this,
          [this](const ColorBar::Patch& patch) { TheColorBar_ShowPatch(patch); });
  connect(mTheColorBar, &ColorBar::Opening, this, [this] { TheColorBar_Opening(); });
  mTheColorBar->GetMode = [this] { return TheColorBar_GetMode(); };
  connect(mResumeMeasurementButton, &SimpleButton::Pressed, this, [this] { ResumeMeasurementButton_Pressed(); });
}

void HistoryControl::connectSearchPage() {
  // Clearing and refilling the box raises this signal too. populatingCreatorFilter is set during
  // that time, and the handler then returns at once, so the lists are not reloaded for each entry
  // added.
  connect(mCreatorFilter, &QComboBox::currentIndexChanged, this, [this] { CreatorFilter_SelectionChanged(); });
  mMetadataList->BlockEdit = [this] { return MetadataList_BlockEdit(); };
  connect(mMetadataList, &MetaDataTableCtrl::SelectionChanged, this, [this] { MetadataList_SelectionChanged(); });
  connect(mDeleteButton, &SimpleButton::Opening, this, [this] { deleteButton_Opening(); });
  connect(mDeleteButton, &SimpleButton::Pressed, this, [this] { deleteButton_Pressed(); });
  connect(mReloadMetadataButton, &SimpleButton::Opening, this, [this] { ReloadMetadataButton_Opening(); });
  connect(mReloadMetadataButton, &SimpleButton::Pressed, this, [this] { ReloadMetadataButton_Pressed(); });
  // Runs the same handler as the metadata reload, since one load of suggestions supplies both the
  // metadata and the colour usage.
  connect(mDeleteButton1, &SimpleButton::Pressed, this, [this] { ReloadMetadataButton_Pressed(); });
  for (int index = 0; index < kDateOptions; ++index) {
    CanvasButton* option = mDateoption.at(size_t(index));
    // The index is captured by value: the handlers run long after the loop variable is gone.
    connect(option, &CanvasButton::Opening, this, [this, index] { dateoption_Opening(index); });
    connect(option, &CanvasButton::Tapped, this, [this, index] { dateoption_Tapped(index); });
  }
  for (QDateEdit* picker : {mOnDate, mAfterDate, mBeforeDate, mFirstDate, mSecondDate})
    whenOpening(picker, [this, picker] { datePicker_Opening(picker); });
  // The two pickers limit each other. Setting the first to the 10th stops the second from going
  // before the 10th, and setting the second to the 20th stops the first from going past the 20th.
  // Neither limit exists until the other date has changed.
  connect(mFirstDate, &QDateEdit::dateChanged, this, [this](const QDate& date) { firstDate_DateChanged(date); });
  connect(mSecondDate, &QDateEdit::dateChanged, this, [this](const QDate& date) { secondDate_DateChanged(date); });
  connect(mApplyFilterButton1, &SimpleButton::Pressed, this, [this] { applyFilterButton1_Pressed(); });
  // Return in a field of the search searches, as the button below them does.
  for (OrvelTextField* field : {mFilterName, mFilterColors, mFilterComments})
    connect(field, &OrvelTextField::enterPressed, mApplyFilterButton1, &SimpleButton::Press);
  connect(mClearALL1, &SimpleButton::Pressed, this, [this] { ClearALL1_Pressed(); });
  // The list lies on the search page, so its first Show comes when that page is first opened, and
  // this handler asks for no counts before then.
  whenOpening(mColorUsage, [this] { ReloadColorUsage(); });
  // Connected before suggestionCountsAtHand hands the watcher a future, so that a quick finish is
  // not missed. The reload asks that method again, and it fills the lists if the counts now stand
  // for the present history.
  connect(&mSuggestionCounts, &QFutureWatcher<void>::finished, this, [this] { reloadSuggestionLists(); });
  connect(&mLocalCount, &QFutureWatcher<void>::finished, this, [this] { LocalCountFinished(); });
  // Also raised when a reload clears the selected row; the handler ignores an empty selection, so
  // only a real pick adds a name to the colour filter.
  connect(mColorUsage, &QTreeWidget::itemSelectionChanged, this, [this] { ColorUsage_SelectionChanged(); });
  connect(mMetaDataKeys, &QListWidget::itemSelectionChanged, this, [this] { MetaDataKeys_SelectionChanged(); });
  // Each edit rebuilds the rows from the colours already held in theColors and asks for no new
  // counts.
  connect(mColorSearch, &OrvelTextField::TextChanged, this, [this] { colorSearch_TextChanged(); });
}
