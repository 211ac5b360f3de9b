// The G7 panel's per-patch page: a row of tone value, colour differences, density difference,
// weighted grey-balance differences and status for every patch, in the reference's colour.
#include "g7_results/G7ResultsTable.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>

#include "colour/CMLab.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmDensity.h"
#include "controls/AlignedCellDelegate.h"
#include "controls/AppCore.h"
#include "controls/Graphics.h"
#include "controls/HeadingBar.h"
#include "controls/ResultNumbers.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Fonts.h"
#include "g7_results/G7Results.h"
#include "texts/Translations.h"

namespace {

using Types = ColorBarPatchDefinition::PatchTypes;
using Row = G7PatchTable::Row;

const QString kDash = QStringLiteral("-");
constexpr int kStatusColumn = G7PatchTable::kColumns - 1;

QString twoDecimals(double value) { return ResultNumbers::twoDecimals(value); }
// At or below -255 a weighted difference, tone value or dot area has no value.
bool hasValue(double value) { return value > T7NCM::kUncomputable; }

QString tintText(const ColorBarPatchDefinition& patch) {
  if (patch.PatchType == Types::Substrate) return kDash;
  return patch.isTint() ? ResultNumbers::format(patch.TintValue, 1, QStringLiteral("##0")) : QStringLiteral("100");
}

// Tone value (or dot area) and its increase over the nominal tint; dashes for a solid and for a
// tint whose tone value was never worked out or cannot be.
void appendTone(QStringList& cells, const ColorBarPatchDefinition& patch) {
  const double measured = patch.isTint() ? patch.getMeasuredDot() : T7NCM::kNotComputed;
  if (!hasValue(measured)) {
    cells << kDash << kDash;
    return;
  }
  cells << twoDecimals(measured) << twoDecimals(measured - patch.TintValue);
}

// ∆L, ∆a, ∆b and ∆C of the sample against the reference; the hue angle the other way round.
void appendDifferences(QStringList& cells, const std::shared_ptr<CMLab>& reference,
                       const std::shared_ptr<CMLab>& sample) {
  cells << twoDecimals(T7NCM::DeltaL(sample, reference)) << twoDecimals(T7NCM::Deltaa(sample, reference))
        << twoDecimals(T7NCM::Deltab(sample, reference)) << twoDecimals(T7NCM::DeltaC(sample, reference))
        << twoDecimals(T7NCM::DeltaHueAngle(reference, sample));
}

// The sample's density in the reference's channel less the reference's own; a simulated
// reference has no density to compare with.
QString densityDifference(const ColorBarPatchDefinition& patch) {
  const auto reference = patch.isSimulated() ? nullptr : patch.GetReferenceDensity();
  const auto sample = patch.GetSampleDensity();
  if (!reference || !sample) return kDash;
  return ResultNumbers::format(sample->Density(reference->Channel) - reference->Density(), 100, QStringLiteral("#0.00"));
}

void appendWeighted(QStringList& cells, const ColorBarPatchDefinition& patch) {
  if (patch.PatchType != Types::Black && patch.PatchType != Types::Gray) {
    cells << kDash << ResultNumbers::kNotAvailable;
    return;
  }
  for (const double weighted : {patch.ComputedWCH, patch.ComputedWL})
    cells << (hasValue(weighted) ? twoDecimals(weighted) : ResultNumbers::kNotAvailable);
}

QString statusText(T7NCM::DEResults result) {
  const QString word = T7NCM::DEResultToString(result);
  return word.isEmpty() ? ResultNumbers::kNotAvailable : word;
}

Row rowOf(const ColorBarPatchDefinition& patch) {
  Row row;
  const auto reference = patch.ReferenceLab();
  row.texts << patch.Title << tintText(patch);
  if (!patch.measured() || !reference) {
    for (int column = 2; column < kStatusColumn; ++column) row.texts << kDash;
  } else {
    const auto sample = patch.getSampleLab();
    appendTone(row.texts, patch);
    row.texts << (patch.computedDE > 0 ? twoDecimals(patch.computedDE) : kDash);
    appendDifferences(row.texts, reference, sample);
    row.texts << densityDifference(patch);
    appendWeighted(row.texts, patch);
  }
  row.texts << statusText(patch.Result);
  row.colours = reference ? ColorPair(T7NCM::ScreenSimulation(reference), reference->Contrastcolor())
                          : ColorPair(QColor(255, 255, 255), QColor(0, 0, 0));
  row.status = ColorPair(T7NCM::DEResultToColor(patch.Result, false), T7NCM::DEResultToColor(patch.Result, true));
  return row;
}

// What a row shows when its figures could not be worked out: its name and status on white.
Row unavailableRow(const ColorBarPatchDefinition& patch) {
  Row row;
  row.texts << patch.Title;
  for (int column = 1; column < kStatusColumn; ++column) row.texts << kDash;
  row.texts << statusText(patch.Result);
  row.colours = ColorPair(QColor(255, 255, 255), QColor(0, 0, 0));
  row.status = ColorPair(T7NCM::DEResultToColor(patch.Result, false), T7NCM::DEResultToColor(patch.Result, true));
  return row;
}

}  // namespace

// --- Rows --------------------------------------------------------------------------------------------

G7PatchTable::G7PatchTable(QObject* parent)
    : QAbstractTableModel(parent),
      mHeadings(QString::fromUtf16(u"Patch|Tint|Dot|TVI|\u2206E|\u2206L|\u2206a|\u2206b|\u2206C|\u2206h\u00BA|"
                                   u"\u2206Den|w\u2206CH|w\u2206L|Status")
                    .split(QLatin1Char('|'))) {}

void G7PatchTable::appendPatches(const QList<Patch>& patches, bool dotArea) {
  mHeadings[0] = Translations::kPatch();
  mHeadings[1] = Translations::kTint();
  mHeadings[2] = dotArea ? Translations::kDot() : QStringLiteral("TV");
  mHeadings[3] = dotArea ? Translations::kGain() : QStringLiteral("TVI");
  mHeadings[kStatusColumn] = Translations::kStatus();
  emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
  if (patches.isEmpty()) return;
  beginInsertRows({}, rowCount(), rowCount() + int(patches.size()) - 1);
  mPatches << patches;
  mRows.resize(mPatches.size());
  endInsertRows();
}

void G7PatchTable::removeAllRows() {
  beginResetModel();
  mPatches.clear();
  mRows.clear();
  endResetModel();
}

const Row& G7PatchTable::row(int index) const {
  std::optional<Row>& shown = mRows[index];
  if (shown) return *shown;
  const ColorBarPatchDefinition& patch = *mPatches.at(index);
  try {
    shown = rowOf(patch);
  } catch (const std::exception& error) {
    // Worked out while the list paints, where nothing may leave.
    AppCore::Event_UnhandledException(error);
    shown = unavailableRow(patch);
  }
  return *shown;
}

int G7PatchTable::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(mPatches.size()); }
int G7PatchTable::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }
Qt::ItemFlags G7PatchTable::flags(const QModelIndex&) const { return Qt::ItemIsEnabled | Qt::ItemIsSelectable; }

QVariant G7PatchTable::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns) return {};
  return mHeadings.at(section);
}

// Names and status in "Arial Narrow", the figures in "Courier New Bold", at the list's 14.
// Figures line up their decimal separators 30 pixels left of the cell's right edge; "N/A" stands
// at the right edge; names start under their heading.
QVariant G7PatchTable::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int column = index.column();
  const bool status = column == kStatusColumn;
  const bool figure = column > 0 && !status;
  switch (role) {
  case Qt::DisplayRole: return row(index.row()).texts.value(column);
  case Qt::BackgroundRole: return *(status ? row(index.row()).status : row(index.row()).colours).Left;
  case Qt::ForegroundRole: return (status ? row(index.row()).status : row(index.row()).colours).Right;
  case Qt::FontRole: return Fonts::font(figure ? "Courier New Bold" : "Arial Narrow", 14);
  case CellRoles::Alignment: {
    if (!figure) return int(status ? CellAlignment::Center : CellAlignment::Left);
    const bool noValue = row(index.row()).texts.value(column) == ResultNumbers::kNotAvailable;
    return int(noValue ? CellAlignment::Right : CellAlignment::Decimal);
  }
  case CellRoles::Offset:
    if (column == 0) return HeadingBar::kFirstHeadingLeft;
    return figure && row(index.row()).texts.value(column) != ResultNumbers::kNotAvailable ? kDecimalOffset : 0;
  default: return {};
  }
}

// --- The list ----------------------------------------------------------------------------------------

G7PatchList::G7PatchList(QWidget* parent) : QTableView(parent), mTable(new G7PatchTable(this)) {
  setModel(mTable);
  setHorizontalHeader(new HeadingBar(this, {.separators = false, .firstHeadingLeft = true}));
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(40);
  setFont(Fonts::font("Arial Narrow", 14));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Clicking a heading leaves the rows in the colour bar's order.
  setSortingEnabled(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setShowGrid(false);
  setFocusPolicy(Qt::NoFocus);
  viewport()->setAutoFillBackground(false);
  setItemDelegate(new AlignedCellDelegate(this));
}

void G7PatchList::setColumnWidths(const QString& widths) {
  mColumnWidths = widths;
  shareColumnWidths();
}

void G7PatchList::shareColumnWidths() {
  const QStringList widths = mColumnWidths.split(QLatin1Char(','));
  int fixed = 0, shares = 0;
  for (const QString& width : widths) {
    if (width.trimmed() == QLatin1String("*")) ++shares;
    else fixed += width.toInt();
  }
  const int rest = qMax(0, viewport()->width() - fixed);
  // The pixels an equal share leaves over go one each to the first shares, so that the columns
  // end at the list's right edge.
  int leftOver = shares > 0 ? rest % shares : 0;
  for (int column = 0; column < widths.size() && column < model()->columnCount(); ++column) {
    if (widths[column].trimmed() != QLatin1String("*")) {
      setColumnWidth(column, widths[column].toInt());
      continue;
    }
    setColumnWidth(column, rest / shares + (leftOver > 0 ? 1 : 0));
    --leftOver;
  }
}

bool G7PatchList::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Resize) shareColumnWidths();
  return QTableView::viewportEvent(event);
}

// Below the last row the list stays blank, in the window's colour.
void G7PatchList::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(viewport());
    runHandler("G7PatchList background",
               [&] { painter.fillRect(viewport()->rect(), T7NGUI::themeColor(T7NGUI::SmartWhite())); });
  }
  QTableView::paintEvent(event);
}

// --- Filling the list ------------------------------------------------------------------------------

void G7Results::showAllData(const std::shared_ptr<PatchSet>& set) {
  if (!set) return;
  const QList<PatchSet::Patch> patches = set->getAllPatches();
  QStringList widths;
  for (int column = 0; column < G7PatchTable::kColumns; ++column)
    widths << (column == 0 ? QStringLiteral("150") : column == G7PatchTable::kColumns - 1 ? QStringLiteral("100")
                                                                                         : QStringLiteral("*"));
  mdatalist->setColumnWidths(widths.join(QLatin1Char(',')));
  const auto tolerances = set->getTolerances();
  mdatalist->table().appendPatches(patches, tolerances && tolerances->useMurrayDavies);
}
