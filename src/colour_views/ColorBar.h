#pragma once

#include <QIcon>
#include <QList>
#include <functional>
#include <memory>

#include "colour/T7NCMTypes.h"
#include "colour/T7NGUI.h"
#include "controls/FileTypes.h"
#include "controls/OwnerDrawnList.h"
#include "controls/TaggedRows.h"

class ColorBarPatchDefinition;
class Graphics;
class PatchSet;
class QMimeData;
class StripReference;
class cmSpectral;

// The patches of one colour bar or measured job, one row each in the set's strip order, every
// row carrying its patch. Applies a measurement to the selected patch, tells its window which
// patch to show, and divides the bar into the printed strip rows that strip readers read.
class ColorBar : public OwnerDrawnList {
  Q_OBJECT
public:
  using Patch = std::shared_ptr<ColorBarPatchDefinition>;
  using Rows = TaggedRows<Patch, bool>;

  explicit ColorBar(QWidget* parent = nullptr);
  ~ColorBar() override;

  // The window's display mode, asked when the list opens and when TinyRows changes; 0 when unset.
  std::function<qint64()> GetMode;

  // --- Content ---------------------------------------------------------------------------------

  // Appends a row for the patch and files it in the set; with select the patch is marked
  // changed and the selected patch shown. No patch: nothing.
  void addPatch(const Patch& patch, bool select);
  // Stores the spectrum on the selected patch (the set decides where, and a fixed set stores
  // nothing) and reports the measurement; false when no patch is selected.
  bool ApplyMeasurement(const std::shared_ptr<cmSpectral>& spectrum);
  // Empties the reference and/or sample of the patch in `row`, or of all patches for -1.
  void Clear(int row, bool clearReference, bool clearSample);
  // Removes the row and its patch, or every row for -1. A fixed set keeps its patches, and so
  // the list keeps its rows.
  void Delete(int row);
  // Repaints every row, or only those whose patch changed, and empties the change marks.
  void DisplayUpdates(bool all);
  QList<Patch> GetAllPatches() const;
  T7NCM::DEResults GetOverallStatus() const;
  // The set with its strip order brought in line with the rows; a new set when there is none.
  std::shared_ptr<PatchSet> GetPatchSet();
  // The patch's title, whole.
  QString rowName(int row) const override;
  // The patch of the row (-1: the selected row); nothing outside the list.
  Patch getSelectedPatch(int row = -1) const;
  std::shared_ptr<StripReference> GetStripReference() const { return CurrentStripReference; }
  // Replaces the rows by the set's patches and selects the first.
  void setPatchSet(const std::shared_ptr<PatchSet>& set);
  void setSelectedPatch(const Patch& patch);
  // The first row whose patch's matching key equals the name.
  void setSelectedPatch(const QString& name);
  // Row height by the stored mode: 94, or 40 with TinyRows, in mode 7; 60 in any other.
  void Setup();
  // Run after the set's strip row count changed.
  void StripDefinitionChanged();
  // The rows a bar of `patches` is read and drawn in when the set asks for `rows` (below 1: 1):
  // rows of equal length, the patches divided by the rows and rounded up, the last holding the
  // rest, so that only rows holding patches count (4 patches asked in 3 rows lie in 2 rows of 2).
  // An empty bar keeps the rows asked for.
  static qint64 StripRowCount(qint64 patches, qint64 rows);
  void updateall();

  // Lets files of the type be dropped on the list; a type registered again changes nothing.
  void AcceptFileDrop(const FileTypes::Type& type);

  bool TinyRows() const { return mTinyRows; }
  void setTinyRows(bool value);

  // --- Painting --------------------------------------------------------------------------------

  bool paintRow(QPainter& painter, const QSize& size, int row) override;
  // The full-size and the compact row; true when painted, false for a row without a patch or
  // after a failure, which is logged.
  bool PaintRow_9(QPainter& painter, const QSize& size, int row);
  bool PaintRowSmall(QPainter& painter, const QSize& size, int row);
  // The status picture of a patch: a correction arrow when a density change helps, else the
  // picture of its own result; null for a substrate and for no result.
  static QIcon GetCorrectionIcon(const Patch& patch);
  // Draws the patch's correction picture centred in the span from x over `width` and answers
  // the density hint ("Increase C den to 1.46"), "" when a density change does not help.
  QString drawCorrection(QPainter& painter, double x, double width, const Patch& patch) const;
  void drawGrayLines(QPainter& painter, const QSize& size, double height, double inset);

  // The texts of a full-size row that depend on the kind of patch: the line of tolerance and
  // difference, the large result figure and the density beside it, and whether the two carry
  // "DE " and "Den ". Numbers in the current locale; "N/A" for none.
  struct ResultTexts {
    QString differenceLine;
    QString value;
    QString density;
    bool prefixes = false;
  };
  static ResultTexts resultTexts(const ColorBarPatchDefinition& patch);
  // "Row 2" on the first patch of a strip row when the bar has more than one; else empty.
  QString stripRowLabel(int row) const;

  // --- Properties ------------------------------------------------------------------------------

  std::shared_ptr<const T7NGUI::ColorGroup> backgroundColor;
  std::shared_ptr<StripReference> CurrentStripReference;
  GrayLines grayLines;
  qint64 mode = 0;
  std::shared_ptr<PatchSet> patches;

signals:
  void Opening();
  void PatchDoubleClicked(const Patch& patch);
  void ShowPatch(const Patch& patch);
  void StripReferenceUpdated(const std::shared_ptr<StripReference>& reference);
  // Files of an accepted type were dropped; `item` carries them as URLs.
  void DropObject(const QMimeData* item, Qt::DropAction action);
  // For the window; the list itself never raises it.
  void Updated(qint64 first, qint64 second);

protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void Event_Opening();
  void Event_SelectionChanged();
  void Event_DoublePressed();
  // Shows the selected patch after an edit: repaints changed rows and raises ShowPatch.
  void showSelectedAfterEdit();
  void UpdateStripReference();
  // Whether the drag carries a local file of an accepted type.
  bool acceptsDrag(const QMimeData* item) const;
  // Whether the row begins or ends one of the strip rows of the current strip reference.
  bool firstOfStrip(int row) const;
  bool lastOfStrip(int row) const;
  // Fills the row with the list's background and, past the last row, draws the placeholder;
  // true when that was all the row holds.
  bool paintPlaceholder(Graphics& g, QPainter& painter, const QSize& size, int row);

  Rows* mRows;
  bool mOpened = false;
  bool mPressBelowRows = false;
  bool mTinyRows = false;
  QList<FileTypes::Type> mDropTypes;
};
