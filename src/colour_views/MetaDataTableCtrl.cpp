#include "colour_views/MetaDataTableCtrl.h"

#include <QPainter>
#include <QSet>

#include "controls/Graphics.h"
#include "controls/LockingLayout.h"
#include "platform/Fonts.h"
#include "texts/Translations.h"

MetaDataTableCtrl::MetaDataTableCtrl(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  CreateControls();
}

// The list outlives this part of the editor (QWidget deletes it later) and may still close an
// open cell then; it must no longer reach back here.
MetaDataTableCtrl::~MetaDataTableCtrl() {
  Table->BlockEdit = nullptr;
  disconnect(Table, nullptr, this, nullptr);
}

void MetaDataTableCtrl::CreateControls() {
  resize(332, 338);
  setFocusPolicy(Qt::NoFocus);

  Table = new MetadataTable(this);
  Table->setObjectName(QStringLiteral("Table"));
  Table->setColumnCount(2);
  Table->horizontalHeader()->hide();
  Table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  Table->verticalHeader()->setMinimumSectionSize(1);
  Table->verticalHeader()->setDefaultSectionSize(28);
  Table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  Table->setFont(Fonts::font(QStringLiteral("Arial"), 14));
  Table->setFrameShape(QFrame::NoFrame);
  Table->setShowGrid(false);
  Table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Table->setAttribute(Qt::WA_MacShowFocusRect, false);
  setFocusProxy(Table);
  placeTable();

  Table->BlockEdit = [this] { return Table_BlockEdit(); };
  connect(Table, &MetadataTable::SelectionChanged, this, &MetaDataTableCtrl::Table_SelectionChanged);
}

void MetaDataTableCtrl::placeTable() {
  Table->setGeometry(1, 30, width() - 2, height() - 40);
  LockingLayout::lock(Table, LockingLayout::LockAll);
}

void MetaDataTableCtrl::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (mOpened) return;
  mOpened = true;
  placeTable();
}

QString MetaDataTableCtrl::getSelectedKey() const {
  const int row = Table->SelectedRowIndex();
  return row < 0 ? QString() : Table->CellTextAt(row, 0);
}

void MetaDataTableCtrl::MergeFields(const QStringList& keys) {
  QSet<QString> present;
  for (int row = 0; row < Table->rowCount(); ++row) present.insert(Table->CellTextAt(row, 0).trimmed().toLower());
  for (const QString& key : keys) {
    const QString folded = key.trimmed().toLower();
    if (folded.isEmpty() || present.contains(folded)) continue;
    Table->AddRow(key, QString());
    present.insert(folded);
  }
}

void MetaDataTableCtrl::SetValueAtSelection(const QString& value) {
  const int row = Table->SelectedRowIndex();
  if (row >= 0) Table->setCellTextAt(row, 1, value.trimmed());
}

void MetaDataTableCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Graphics g(painter);
  const QRect table = Table->geometry();
  const double l = table.x();
  const double t = table.y();
  const double w = table.width();
  const double h = table.height();

  // Header band: only its upper corners rounded.
  g.setColor(T7NGUI::SmartWhite());
  g.fillRoundRect(l - 1, t - 30, w + 2, 30, 10, 10);
  g.fillRect(l - 1, t - 11, w + 2, 11);
  // Bottom band: its upper half lies under the list, the visible half has rounded lower corners.
  g.setColor(T7NGUI::BackgroundColor());
  g.fillRoundRect(l - 1, t + h - 10, w + 2, 20, 10, 10);
  g.fillRect(l - 1, t + h - 10, w + 2, 10);
  // The list's column divider continues through the bottom band.
  g.setColor(T7NGUI::SmartWhite());
  g.setPenSize(0.5);
  g.drawLine(l + w / 2 + 0.5, t + h, l + w / 2 + 0.5, t + h + 10);
  g.setColor(T7NGUI::BorderColor());
  g.setPenSize(1);
  g.drawRoundRect(l - 1, t - 30, w + 2, h + 40, 10, 10);

  g.setColor(T7NGUI::SmartBlack());
  g.setFont(Fonts::font(QStringLiteral("Arial Bold"), 14));
  const double baseline = t - 15 + g.metrics().ascent() / 2;
  g.drawText(Translations::kField(), l + 5, baseline);
  g.drawText(Translations::kValue(), l + 5 + w / 2, baseline);
}
