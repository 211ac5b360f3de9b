/*
 * Builds the calculator's controls at their design positions and paints the rows of its profile
 * list. CreateControls makes the ink column, list, buttons and comparison view, then connects the
 * signals that drive the profile and sample handlers. The helpers label, swatch and button each
 * style one kind of control and hand it to placeInDesign with a frame and the edges it is locked
 * to. The row painter asks the list for its font, row height and row count, and
 * CMYKLookupControl::printCondition for the second line.
 */
#include <QFontMetricsF>
#include <QPainter>

#include "colour/T7NGUI.h"
#include "controls/ListBox.h"
#include "controls/NameElision.h"
#include "controls/RoundRectangle.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "controls/WholeNameTipDelegate.h"
#include "libraries/CMYKLookupControl.h"
#include "libraries/DesignPlacement.h"
#include "libraries/MeasurementCompare.h"
#include "platform/Fonts.h"
#include "settings/ProfileList.h"
#include "texts/Translations.h"

namespace {

using L = LockingLayout::Lock;
constexpr int kRowHeight = 45;
constexpr int kTextOffset = 25;  // room for the row's ring

// Mid grey, a little darker on the light face so that the small text keeps its contrast there.
std::shared_ptr<const T7NGUI::ColorGroup> conditionGrey() {
  // Made on the first call and shared by later ones, so painting a row does not create a new
  // colour group.
  static const auto grey = std::make_shared<const T7NGUI::ColorGroup>(QColor(112, 112, 112), QColor(128, 128, 128));
  return grey;
}

// A profile row as a radio choice: the shared ring and separator, the display name, and under the
// name of a characterised reference printing condition's profile that condition in grey; the
// whole name is the tooltip of a row that cuts it.
class ProfileRows : public WholeNameTipDelegate {
public:
  explicit ProfileRows(ListBox* list) : WholeNameTipDelegate(list), mList(list) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // The height comes from the list, not from the text, so rows with one line and rows with two
    // are equally high.
    return {option.rect.width(), mList->DefaultRowHeight()};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    // From here on the coordinates count from the cell's own corner. The save and restore around
    // the painting keep this shift, the fonts and the pens from reaching the next row.
    painter->translate(option.rect.topLeft());
    const QSize cell = option.rect.size();
    const int rowHeight = mList->DefaultRowHeight();
    ProfileList::paintCellBackground(*painter, cell, true, option.state & QStyle::State_Selected,
                                     index.row() == mList->count() - 1, rowHeight);
    const QString name = index.data().toString();
    // Found by the row's whole text, so the item must carry the full display name; a name
    // shortened before it is stored would lose its second line.
    const QString condition = CMYKLookupControl::printCondition(name);
    // With a second line the name moves up, so that the grey line stays readable below it.
    const QRect nameArea(kTextOffset, 0, cell.width() - kTextOffset - 4, condition.isEmpty() ? cell.height() : 28);
    // Set before the name is shortened, because the metrics are taken from the painter's current
    // font. In a cell 812 wide the name gets 812 - 25 - 4 = 783 pixels.
    painter->setFont(mList->font());
    painter->setPen(T7NGUI::themeColor(T7NGUI::SmartBlack()));
    painter->drawText(nameArea, Qt::AlignLeft | Qt::AlignVCenter,
                      NameElision::tellApart(name, QFontMetricsF(painter->font()), nameArea.width()));
    if (!condition.isEmpty()) {
      painter->setFont(Fonts::font(QStringLiteral("Arial"), 11));
      painter->setPen(T7NGUI::themeColor(conditionGrey()));
      // Never negative: a cell 30 wide gives 0 instead of -15.
      const int width = qMax(0, cell.width() - 45);
      // The point is the text's baseline, not its top: 45 - 5 = 40 in a row 45 high, below the 28
      // pixels left to the name.
      painter->drawText(QPointF(kTextOffset, rowHeight - 5),
                        painter->fontMetrics().elidedText(condition, Qt::ElideRight, width));
    }
    painter->restore();
  }

private:
  // The list this delegate is installed on; it is used here, not owned.
  ListBox* mList;
};

}  // namespace

// The ink names and percentages: 16 points, centred.
ThemeLabel* CMYKLookupControl::label(QWidget* parent, const QString& text, const QString& face, const QRect& frame,
                                     int locks) {
  // The frame is in the calculator's coordinates even when the parent is a chip: the yellow name
  // is given 860, 204 while its chip stands at 860, 206. That is why placeInDesign receives the
  // calculator as well as the label.
  auto* label = new ThemeLabel(parent, text, Fonts::font(face, 16), Qt::AlignCenter);
  label->setTextColor(T7NGUI::SmartBlack());
  return placeInDesign(this, label, frame, LockingLayout::Locks(locks));
}

RoundRectangle* CMYKLookupControl::swatch(const QColor& ink, const QRect& frame) {
  // Legend chips: the inks' own colours in both appearances; results never change them.
  auto* chip = new RoundRectangle(this);
  chip->FillColor = std::make_shared<const T7NGUI::ColorGroup>(ink);
  // Unlike the fill, the border takes a theme colour.
  chip->BorderColor = T7NGUI::SmartBlack();
  chip->BorderThickness = 1;
  chip->CornerSize = 0;
  return placeInDesign(this, chip, frame, L::LockTop | L::LockRight);
}

SimpleButton* CMYKLookupControl::button(const QString& caption, double fontSize, const QRect& frame, int locks) {
  auto* button = new SimpleButton(this);
  button->setCaption(caption);
  button->setFontSize(fontSize);
  button->setBold(false);
  button->setAlignment(SimpleButton::Center);
  // Matches the calculator itself, which takes no focus either, so a press leaves the keyboard
  // focus where it was.
  button->setFocusPolicy(Qt::NoFocus);
  return placeInDesign(this, button, frame, LockingLayout::Locks(locks));
}

void CMYKLookupControl::CreateControls() {
  createInkColumn();

  // The design width is shared out from left to right: the list ends at 20 + 812 = 832, the ink
  // column covers 860 to 960 and the comparison starts at 970. A wider list has to take its room
  // from these.
  mProfiles = placeInDesign(this, new ListBox(this), QRect(20, 64, 812, 312), L::LockAll);
  mProfiles->setFont(Fonts::font(QStringLiteral("Arial"), 16));
  mProfiles->setDefaultRowHeight(kRowHeight);
  mProfiles->setFrameShape(QFrame::NoFrame);
  mProfiles->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The delegate reads the row height and font from the list while painting, so a change to either
  // on the list reaches the rows without touching the delegate.
  mProfiles->setItemDelegate(new ProfileRows(mProfiles));

  mLabel7 = new ThemeLabel(this, Translations::kReferenceCMYK(), Fonts::font(QStringLiteral("Arial Bold"), 18),
                           Qt::AlignLeft | Qt::AlignVCenter);
  mLabel7->setTextColor(T7NGUI::SmartBlack());
  placeInDesign(this, mLabel7, QRect(20, 20, 246, 32), L::LockLeft | L::LockTop);

  // Starts with the caption and size that SampleButton_Pressed returns to; the two places must
  // agree. It ends at 388 + 56 = 444, the full design height.
  mSampleButton = button(Translations::kNoSample(), 28, QRect(20, 388, 940, 56),
                         L::LockLeft | L::LockRight | L::LockBottom);
  mSampleButton->setSquare(true);
  mReloadProfileButton = button(Translations::kReload(), 0, QRect(674, 22, 158, 30), L::LockTop | L::LockRight);
  mMeasurementCompare1 = placeInDesign(this, new MeasurementCompare(this), QRect(970, 20, 706, 424),
                                       L::LockTop | L::LockRight | L::LockBottom);

  // Connected last, when every control the handlers write to exists: a selection change reaches
  // the value labels and the comparison view through updateResults.
  connect(mProfiles, &QListWidget::itemSelectionChanged, this, &CMYKLookupControl::Profiles_SelectionChanged);
  connect(mSampleButton, &SimpleButton::Pressed, this, &CMYKLookupControl::SampleButton_Pressed);
  // Goes straight to the filling of the list, so Reload returns to the tolerance set's profile
  // even if the user's choice is still loaded.
  connect(mReloadProfileButton, &SimpleButton::Pressed, this, &CMYKLookupControl::ShowLoadedProfiles);
}

// Top to bottom cyan, magenta, yellow, black, one block every 75 pixels: the chip with its ink's
// name over it and the percentage under it.
void CMYKLookupControl::createInkColumn() {
  const QString face = QStringLiteral("Arial Bold");
  const QString digits = QStringLiteral("Courier New Bold");
  const int topRight = L::LockTop | L::LockRight;
  // Each block is counted from its chip's top: the name's frame starts 2 pixels above it and the
  // percentage 31 below. Cyan's chip at 56 gives 54 and 87; yellow, two blocks down, has 56 + 150
  // = 206, 204 and 237. Moving a chip means moving all three.
  mYellow = swatch(QColor(255, 255, 0), QRect(860, 206, 100, 30));
  mYellowLabel = label(mYellow, Translations::kYellow(), face, QRect(860, 204, 100, 30), topRight);
  mBlack = swatch(QColor(0, 0, 0), QRect(860, 281, 100, 30));
  mBlackLabel = label(mBlack, Translations::kBlack(), face, QRect(860, 279, 100, 30), topRight);
  mMagenta = swatch(QColor(255, 0, 255), QRect(860, 131, 100, 30));
  mMagentaLabel = label(mMagenta, Translations::kMagenta(), face, QRect(860, 129, 100, 30), topRight);
  mCyan = swatch(QColor(0, 255, 255), QRect(860, 56, 100, 30));
  mCyanLabel = label(mCyan, Translations::kCyan(), face, QRect(860, 54, 100, 30), topRight);
  // Replaces the theme colour set by label(). The chips keep their colours in both appearances, so
  // the names on them must as well; black needs a white name.
  for (ThemeLabel* ink : {mCyanLabel, mMagentaLabel, mYellowLabel}) ink->setTextColor(T7NGUI::allBlack());
  mBlackLabel->setTextColor(T7NGUI::allWhite());

  // The same text updateResults shows when there are no transforms, so the column reads alike
  // before the first result.
  const QString none = QStringLiteral("NA");
  // The percentages are children of the calculator and stand on its themed background, so they
  // keep the theme's text colour.
  mYellowValue = label(this, none, digits, QRect(860, 237, 100, 30), topRight);
  mBlackValue = label(this, none, digits, QRect(860, 312, 100, 30), topRight);
  mMagentaValue = label(this, none, digits, QRect(860, 162, 100, 30), topRight);
  mCyanValue = label(this, none, digits, QRect(860, 87, 100, 30), topRight);
}
