/*
 * Builds the connection window at fixed pixel positions and paints its brand tiles and the rows of
 * the maker's list. The constructor runs CreateControls, which fills the three pages first, then
 * adds the notifier and the controls shared by the pages, and wires the signals last. One number
 * ties a brand together: it is the page's index in PagePanel1, the tile's index and the position
 * in brandNames(). Releasing a tile changes the page, and the panel's signal then refreshes the
 * heading, the Connect button and the tiles. What the buttons, the notifier and the lists report
 * is passed on to the window's handler methods.
 */
#include "instrument_windows/ConnectionWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <algorithm>

#include "colour/T7NGUI.h"
#include "controls/Canvas.h"
#include "controls/CanvasButton.h"
#include "controls/Graphics.h"
#include "controls/ResourcePictures.h"
#include "controls/ProgressWheel.h"
#include "controls/ReadableItemDelegate.h"
#include "controls/SimpleButton.h"
#include "controls/WindowKeys.h"
#include "instruments/VEXODriver.h"
#include "instrument_windows/CaptionButton.h"
#include "instrument_windows/InstrumentPictures.h"
#include "platform/Fonts.h"
#include "texts/Translations.h"

// The window's controls and its brand pages, as they are laid out and drawn.

namespace {

using Cause = T7NDevice::Notifier::DisconnectionCauses;

// Controls on a page are placed in window coordinates; the page panel stands here.
const QPoint kPagePanelAt(10, 119);

// A page's children are positioned from the page's own corner, so the panel's offset is taken off
// and the size kept. For example, onPage(20, 223, 568, 40) gives a rectangle at (10, 104), still
// 568 by 40. Controls that are direct children of the window must not go through this.
QRect onPage(int left, int top, int width, int height) {
  return QRect(QPoint(left, top) - kPagePanelAt, QSize(width, height));
}

// The rectangle is fixed and does not grow with the text: a caption that may run long in a
// translation needs wraps set and enough height, or it is cut at the edge.
QLabel* label(QWidget* parent, const QString& text, const QFont& font, const QRect& where, bool wraps) {
  auto* made = new QLabel(text, parent);
  made->setFont(font);
  made->setGeometry(where);
  made->setWordWrap(wraps);
  made->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  made->setTextInteractionFlags(Qt::NoTextInteraction);
  return made;
}

// The button takes no focus by click or Tab; Connect and Cancel get their keys from
// WindowKeys::install instead.
SimpleButton* button(QWidget* parent, const QString& caption, const QRect& where, bool filled) {
  auto* made = captionButton(parent, caption, where);
  made->isReversed = filled;
  made->reversedColor = std::make_shared<T7NGUI::ColorGroup>(QColor(0, 0, 0));
  made->setFocusPolicy(Qt::NoFocus);
  return made;
}

// The brand of each page, in page order: the heading's word and the brand tile's tooltip.
const QStringList& brandNames() {
  // The order must match the Pages enum. Callers read it with value(), so an index out of range
  // gives an empty name and not a crash.
  static const QStringList names = {QStringLiteral("Vexo"), QStringLiteral("X-Rite"), QStringLiteral("Konica Minolta")};
  return names;
}

// Makes an empty table of three columns. fixedWidths holds the widths of the first and the last
// column, and the middle one takes what is left: {80, 200} in a list 568 wide leaves it about 288,
// less the frame and any scroll bar. A missing width counts as 0.
QTableWidget* list(QWidget* parent, const QRect& where, int rowHeight, const QList<int>& fixedWidths) {
  auto* made = new QTableWidget(0, 3, parent);
  made->setGeometry(where);
  made->setSelectionBehavior(QAbstractItemView::SelectRows);
  made->setSelectionMode(QAbstractItemView::SingleSelection);
  made->setEditTriggers(QAbstractItemView::NoEditTriggers);
  made->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  made->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  made->setShowGrid(false);
  made->setWordWrap(false);
  made->verticalHeader()->hide();
  made->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  made->verticalHeader()->setDefaultSectionSize(rowHeight);
  QHeaderView* columns = made->horizontalHeader();
  columns->setSectionResizeMode(QHeaderView::Fixed);
  // Must follow the call above, which sets the mode of every column and would undo the stretch.
  columns->setSectionResizeMode(1, QHeaderView::Stretch);
  made->setColumnWidth(0, fixedWidths.value(0));
  made->setColumnWidth(2, fixedWidths.value(1));
  columns->setHighlightSections(false);
  made->setItemDelegate(new ReadableItemDelegate(made));
  return made;
}

}  // namespace

// Paints the rows of the maker's list through the window's cell handlers: the icons and the
// outline of the selected row, and the text in the appearance's colour. No filled highlight.
class DeviceListDelegate : public QStyledItemDelegate {
public:
  // The window is borrowed, not owned. The delegate is a child of the list, which lies inside that
  // window, so the pointer is not left behind when the window goes.
  DeviceListDelegate(const ConnectionWindow* window, QObject* parent) : QStyledItemDelegate(parent), mWindow(window) {}

  // Moves the origin to the cell's corner, so that the window's handler can draw from (0, 0)
  // whatever the row or scroll position. The save and restore pair keeps the shift, clip, pen and
  // font from leaking into the next cell.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    painter->translate(option.rect.topLeft());
    const QRect cell(QPoint(0, 0), option.rect.size());
    // Intersecting keeps the clip the view has already set; replacing it could let a partly
    // visible row paint outside the area being redrawn.
    painter->setClipRect(cell, Qt::IntersectClip);
    // The background goes first, since the text is drawn over it.
    mWindow->DeviceLIst_PaintCellBackground(*painter, index.row(), index.column(), cell.size());
    painter->setPen(mWindow->DeviceLIst_PaintCellText());
    painter->setFont(option.font);
    painter->drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    painter->restore();
  }

private:
  const ConnectionWindow* mWindow;
};

// ---- Building the window.

ConnectionWindow::ConnectionWindow()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  // Closing deletes the object, so a window must be created with new, and a pointer kept to it is
  // dead after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Translations::kDeviceConnect());
  // The controls have absolute positions and no layout moves them, so a resizable window would
  // only uncover empty space or cut them off.
  setFixedSize(608, 526);
  QPalette background = palette();
  background.setColor(QPalette::Window, QColor(235, 235, 235));
  setPalette(background);
  setAutoFillBackground(true);
  CreateControls();
}

ConnectionWindow::~ConnectionWindow() = default;

void ConnectionWindow::CreateControls() {
  PagePanel1 = new QStackedWidget(this);
  PagePanel1->setGeometry(QRect(kPagePanelAt, QSize(589, 335)));
  // The pages are added in the order of the Pages enum, because the enum values are used as panel
  // indexes below.
  for (int page = 0; page < 3; ++page) PagePanel1->addWidget(new QWidget);
  CreateVexoPage(PagePanel1->widget(VexoPage));
  CreateXRitePage(PagePanel1->widget(XRitePage));
  CreateMinoltaPage(PagePanel1->widget(MinoltaPage));

  Notifier1 = new T7NDevice::Notifier(this);
  // The notifier's callbacks capture this window, and each returns its handler's answer to the
  // notifier. The two below that receive a device or a command status drop it: their handlers take
  // no argument.
  Notifier1->ScanningChanged = [this](bool scanning) { return Notifier1_ScanningChanged(scanning); };
  Notifier1->FoundDevicesUpdated = [this](const QList<std::shared_ptr<VEXO::Device>>& devices) {
    return Notifier1_FoundDevicesUpdated(devices);
  };
  Notifier1->DeviceConnected = [this](const std::shared_ptr<VEXO::Device>&) { return Notifier1_DeviceConnected(); };
  Notifier1->CommandCompleteStatus = [this](VEXO::CommandStatus) { return Notifier1_CommandCompleteStatus(); };
  Notifier1->DeviceDisconnected = [this](Cause cause) { return Notifier1_DeviceDisconnected(cause); };

  SimpleButton3 = button(this, Translations::kCancel(), QRect(20, 466, 142, 40), false);
  ConnectButton = button(this, Translations::kConnect(), QRect(446, 466, 142, 40), false);
  ConnectButton->setEnabled(false);
  // The panel starts on page 0 and its signal is not connected yet, so the first heading is filled
  // in here by hand.
  txtConnectLabel = label(this, Translations::fill(Translations::kConnectYourVexoDevice(), QStringLiteral("Vexo")),
                          Fonts::font(QStringLiteral("Arial Bold"), 16), QRect(20, 91, 568, 22), false);
  SimpleButton1 = button(this, Translations::kIDontHaveADevice(), QRect(304, 39, 284, 40), false);
  iconVexo = CreateBrandIcon(VexoPage, 20);
  iconXRite = CreateBrandIcon(XRitePage, 84);
  iconMinolta = CreateBrandIcon(MinoltaPage, 146);
  // Overrides the NoFocus set in CreateBrandIcon: this tile alone among the three can be reached
  // with Tab.
  iconMinolta->setFocusPolicy(Qt::TabFocus);
  selectBrandMessage = label(this, Translations::kSelectYourDeviceBrand(), Fonts::font(QStringLiteral("Arial Narrow"), 11),
                             QRect(20, 19, 289, 20), false);
  selectBrandMessage->installEventFilter(this);

  // Connected only now, because adding the first page already makes the panel emit currentChanged,
  // and the handler uses the heading, the Connect button and the three tiles, which would still be
  // null.
  connect(PagePanel1, &QStackedWidget::currentChanged, this, &ConnectionWindow::PagePanel1_PanelChanged);
  connect(SimpleButton3, &SimpleButton::Pressed, this, &ConnectionWindow::SimpleButton3_Pressed);
  connect(ConnectButton, &SimpleButton::Pressed, this, &ConnectionWindow::ConnectButton_Pressed);
  connect(SimpleButton1, &SimpleButton::Pressed, this, &ConnectionWindow::SimpleButton1_Pressed);
  // Without a window manager's close button the keyboard still connects and leaves.
  WindowKeys::install(this, ConnectButton, SimpleButton3);
}

void ConnectionWindow::CreateVexoPage(QWidget* page) {
  BluetoothMessage = label(page, QString(), Fonts::font(QStringLiteral("Arial Narrow"), 11), onPage(20, 203, 536, 20), false);
  BluetoothMessage->hide();
  BluetoothMessage->installEventFilter(this);
  DeviceLIst = list(page, onPage(19, 275, 568, 173), 32, {40, 40});
  DeviceLIst->horizontalHeader()->hide();
  DeviceLIst->setFocusPolicy(Qt::NoFocus);
  // Replaces the delegate that list() installed, so this table is painted through the window's
  // cell handlers while the Konica Minolta list keeps the general one.
  DeviceLIst->setItemDelegate(new DeviceListDelegate(this, DeviceLIst));
  // The selected row is outlined by the delegate, never filled.
  QPalette noHighlight = DeviceLIst->palette();
  noHighlight.setColor(QPalette::Highlight, Qt::transparent);
  DeviceLIst->setPalette(noHighlight);
  RescanButton = button(page, Translations::kSearchForAVexoDevice(), onPage(20, 223, 568, 40), true);
  Label2 = label(page, Translations::kConnectInstructions(), Fonts::font(QStringLiteral("Arial"), 16),
                 onPage(20, 129, 560, 55), true);
  Working = new ProgressWheel(page);
  Working->setGeometry(onPage(567, 200, 20, 20));
  Working->hide();

  connect(DeviceLIst->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &ConnectionWindow::DeviceLIst_SelectionChanged);
  connect(RescanButton, &SimpleButton::Pressed, this, &ConnectionWindow::RescanButton_Pressed);
}

void ConnectionWindow::CreateXRitePage(QWidget* page) {
  for (int index = 0; index < 3; ++index) {
    auto* model = new CanvasButton(page);
    // A step of 41 for a height of 40 leaves one pixel between the buttons: their tops are at 173,
    // 214 and 255 in window coordinates.
    model->setGeometry(onPage(20, 173 + 41 * index, 180, 40));
    model->Alignment = CanvasButton::Left;
    model->margin = 20;
    model->setFocusPolicy(Qt::NoFocus);
    eXactModel << model;
    // The index is captured by value and equals the button's position in eXactModel, so a handler
    // can find its button from the number alone.
    connect(model, &CanvasButton::Opening, this, [this, index] { eXactModel_Opening(index); });
    connect(model, &CanvasButton::Tapped, this, [this, index] { eXactModel_Tapped(index); });
  }
  txtConnectLabel1 = label(page, Translations::fill(Translations::kSupportedDevices(), QStringLiteral("X-Rite")),
                           Fonts::font(QStringLiteral("Arial Bold"), 16), onPage(20, 139, 549, 22), false);
  // A note about first-generation eXacts on one kind of computer that this program never runs on.
  Label1 = label(page, Translations::kExactRosetta(), Fonts::font(QStringLiteral("Arial"), 11),
                 onPage(212, 181, 367, 215), true);
  Label1->hide();
  Label4 = label(page, Translations::kZebraRulerRequired(), Fonts::font(QStringLiteral("Arial"), 11),
                 onPage(20, 408, 538, 33), false);
}

void ConnectionWindow::CreateMinoltaPage(QWidget* page) {
  listboxMYIRO = list(page, onPage(20, 275, 568, 173), 24, {80, 200});
  listboxMYIRO->setFont(Fonts::font(QStringLiteral("Arial"), 14));
  // The three headings match the three columns made by list(); this table shows its header, unlike
  // the maker's list.
  listboxMYIRO->setHorizontalHeaderLabels(
      {Translations::kType(), Translations::kConnection(), Translations::kSerialNumber()});
  listboxMYIRO->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  rescanButtonMYIRO = button(page, Translations::kSearchForAMYIRO(), onPage(20, 223, 568, 40), true);
  Label3 = label(page, Translations::kSearchForAMYIRODevice(), Fonts::font(QStringLiteral("Arial"), 16),
                 onPage(20, 128, 549, 62), true);
  Working1 = new ProgressWheel(page);
  Working1->setGeometry(onPage(568, 200, 20, 20));
  Working1->hide();

  connect(listboxMYIRO->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &ConnectionWindow::listboxMYIRO_SelectionChanged);
  connect(rescanButtonMYIRO, &SimpleButton::Pressed, this, &ConnectionWindow::rescanButtonMYIRO_Pressed);
}

// The index serves as page number, brand name position and picture choice, so it must be one of
// the Pages values.
Canvas* ConnectionWindow::CreateBrandIcon(int index, int left) {
  auto* icon = new Canvas(this);
  icon->setGeometry(left, 39, 60, 40);
  icon->setFocusPolicy(Qt::NoFocus);
  // The tile shows a short mark: the tooltip names the brand.
  icon->setToolTip(brandNames().value(index));
  icon->Paint = [this, icon, index](QPainter& g) { DrawDeviceIcon(index, g, icon->size()); };
  // The press is refused while a search runs, which keeps the user on the page whose search is
  // under way.
  icon->MouseDown = [this] { return !busy; };
  // Releasing on the tile of the current page changes nothing, as the panel signals only a real
  // change of page.
  icon->MouseUp = [this, index] { PagePanel1->setCurrentIndex(index); };
  return icon;
}

// ---- Brand pages.

void ConnectionWindow::PagePanel1_PanelChanged(int page) {
  txtConnectLabel->setText(Translations::fill(Translations::kConnectYourVexoDevice(), brandNames().value(page)));
  // The X-Rite page needs no selected row, so Connect is usable there at once. The other two need
  // a row in their own list, and a selection made earlier counts again when the user comes back to
  // the page.
  ConnectButton->setEnabled(page == XRitePage || (page == VexoPage && selectedRow(DeviceLIst) >= 0) ||
                            (page == MinoltaPage && selectedRow(listboxMYIRO) >= 0));
  // All three are repainted, since both the tile just left and the one just chosen change their
  // frame and fading.
  iconMinolta->update();
  iconXRite->update();
  iconVexo->update();
}

// Fits the logo into the tile with its proportions kept, then shrinks it to 60 percent and centres
// it. A 200 by 100 picture in a 60 by 40 tile has a fit of 0.3 and a scale of 0.18, so it is drawn
// 36 by 18 at (12, 11).
void ConnectionWindow::DrawDeviceIcon(int index, QPainter& g, const QSize& size) const {
  g.setRenderHint(QPainter::Antialiasing);
  const QIcon picture = index == VexoPage ? VexoBrand() : index == XRitePage ? xriteinc()
                        : index == MinoltaPage ? konicaminolta() : QIcon();
  const QSize pictureSized = pictureSize(picture);
  // Leaves the tile unpainted when there is no picture, and keeps the divisions below from
  // dividing by zero.
  if (pictureSized.isEmpty()) return;
  const double width = size.width(), height = size.height();
  const double fit = std::min(width / pictureSized.width(), height / pictureSized.height());
  const bool onShow = PagePanel1->currentIndex() == index;

  Graphics graphics(g);
  graphics.setColor(QColor(255, 255, 255));  // white in both appearances, as the logos need
  graphics.fillRoundRect(0, 0, width, height, 20, 20);
  graphics.setPenSize(onShow ? 2 : 1);
  graphics.setColor(onShow ? T7NGUI::SmartDarkGray() : T7NGUI::smartGray());
  // The frame is inset by one pixel, 58 by 38 on a 60 by 40 tile, to give the thicker pen of the
  // current page room inside the tile.
  graphics.drawRoundRect(1, 1, width - 2, height - 2, 20, 20);

  const double scale = fit * 0.6;
  const QSizeF drawn = QSizeF(pictureSized) * scale;
  const QRectF where(QPointF(width / 2 - drawn.width() / 2, height / 2 - drawn.height() / 2), drawn);
  drawPicture(g, picture, where);
  // The other brands' logos look washed out.
  if (!onShow) g.fillRect(where, QColor(255, 255, 255, 255 - 70));
}
