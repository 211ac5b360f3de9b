// What the user does in the visualiser: choosing colours and patches shakes their markers,
// removing and importing colours, the keys of the scene and the solid's opacity.
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QShortcut>
#include <QSlider>

#include "colour/CMLab.h"
#include "colour_views/ColorBar.h"
#include "controls/FileTypes.h"
#include "colour_views/LibraryColors.h"
#include "controls/SimpleButton.h"
#include "dialogs/FileChoosers.h"
#include "io/ColorLibraryCsvImport.h"
#include "io/CxF3.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"
#include "visualiser/GamutCollection.h"
#include "visualiser/SceneView.h"
#include "visualiser/Visualizer3D.h"

namespace {

constexpr double kZoomStep = 20;

// Escape closes a view, Ctrl+W a document window: either closes this one, so that it can be
// left from the keyboard where no window manager draws a close button.
const QList<QKeySequence>& closeKeys() {
  static const QList<QKeySequence> keys{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ControlModifier | Qt::Key_W)};
  return keys;
}

bool isCloseKey(const QKeyEvent* event) {
  return closeKeys().contains(QKeySequence(event->keyCombination().toCombined() & ~Qt::KeypadModifier));
}

// The last piece of the trimmed, lower-cased name split at every ".": a name without a dot is
// its own extension.
QString extensionOf(const QString& file) { return file.trimmed().toLower().split(u'.').last(); }

}  // namespace

void Visualizer3D::ColorList_ShowColor(const std::shared_ptr<CMColor>& colour) {
  // The selection as the list keeps it, not row by row: the list raises this for every colour
  // added, and a long list would be read whole each time.
  const QModelIndexList selected = mColorList->selectionModel()->selectedRows();
  mdeleteColorButton->setEnabled(!selected.isEmpty());
  if (!colour) return;
  for (const QModelIndex& row : selected) Wiggle(sourceColors.value(row.row()));
}

void Visualizer3D::ColorBar1_ShowPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch) {
  if (!patch) return;
  // A row without a marker (or none at that index) shakes nothing.
  Wiggle(sourceColors.value(mColorBar1->SelectedRowIndex()));
}

void Visualizer3D::SimpleButton1_Pressed() {
  for (const auto& marker : sourceColors) Wiggle(marker);
}

void Visualizer3D::deleteColorButton_Pressed() {
  // The selection is read first, as the list moves it when a row goes; then the rows go from the
  // last up, so that a removal never shifts a row still to be removed.
  QList<int> selected;
  for (int row = 0; row < mColorList->RowCount(); ++row)
    if (mColorList->RowSelectedAt(row)) selected.prepend(row);
  for (const int row : selected) {
    if (row < sourceColors.size()) {
      if (sourceColors[row]) sourceColors[row]->removeFromParent();
      sourceColors.removeAt(row);
    }
    mColorList->Delete(row);
  }
}

void Visualizer3D::ImportColors_Pressed() {
  const QString file = FileChoosers::openFile({FileTypes::CxF3(), FileTypes::Text(), FileTypes::VexoOrvelSpotColorLibrary()},
                                              Translations::kImportColorReferences(),
                                              QStringLiteral("Select a file with color references to import."));
  if (file.isEmpty()) return;
  const QString extension = extensionOf(file);
  if (extension != QLatin1String("cxf") && extension != QLatin1String("csv") && extension != QLatin1String("vexo")) {
    T7NApp::T7NMessageBox(Translations::kNOtSupported(), Translations::klOnlyCXF(), {}, {});
    return;
  }
  QList<std::shared_ptr<CMColor>> colours;
  try {
    colours = readColourFile(file);
  } catch (const std::exception& failure) {
    T7NApp::T7NMessageBox(Translations::kNoColors(),
                          Translations::kNoColorReferenceMessage() + QStringLiteral(": ") + QString::fromUtf8(failure.what()),
                          {}, {});
    return;
  }
  if (colours.isEmpty()) {
    T7NApp::T7NMessageBox(Translations::kNoColors(), Translations::kNoColorReferenceMessage(), {}, {});
    return;
  }
  for (const auto& colour : colours) {
    std::shared_ptr<CMLab> lab;
    try {
      lab = colour ? labOf(colour) : nullptr;
    } catch (const std::exception& failure) {
      qWarning().noquote() << "An imported colour without Lab values is left out:" << failure.what();
    }
    if (!lab) continue;
    AddLabValues(lab, 1);
    mColorList->addColor(colour, false);
  }
}

QList<std::shared_ptr<CMColor>> Visualizer3D::readColourFile(const QString& file) {
  const QString extension = extensionOf(file);
  if (extension == QLatin1String("cxf")) return CxF3::ImportCxF(file);
  if (extension == QLatin1String("csv")) return T7NApp::ToolboxFile::Import(file);
  return {};  // the program's own library files have no reader here
}

bool Visualizer3D::MyControl_KeyDown(QKeyEvent* event) {
  if (isCloseKey(event)) {
    close();
    return true;
  }
  double step = 0;
  switch (event->key()) {
    case Qt::Key_Up:
      zoomOffset -= kZoomStep;
      step = -kZoomStep;
      break;
    case Qt::Key_Down:
      zoomOffset += kZoomStep;
      step = kZoomStep;
      break;
    case Qt::Key_Space:
      step = 100 - zoomOffset;
      zoomOffset = 100;
      break;
    default:
      return false;  // Tab and every other key go on to the window
  }
  MyView->translateInCameraSpace(QVector3D(0, 0, float(step)));
  return true;
}

// Whichever control has the focus: a list or a field keeps the keys it is given.
void Visualizer3D::addCloseKeys() {
  for (const QKeySequence& key : closeKeys()) {
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &QWidget::close);
  }
}

bool Visualizer3D::event(QEvent* event) {
  // The menus shown here are the main window's, whose items act on the main window's panels: a
  // key typed here goes to the controls of this window, never to one of those items; only the
  // window's own keys that close it are let through to its shortcuts.
  if (event->type() == QEvent::ShortcutOverride && !isCloseKey(static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void Visualizer3D::keyPressEvent(QKeyEvent* event) {
  if (!Event_KeyDown(event)) QWidget::keyPressEvent(event);
}

bool Visualizer3D::Event_KeyDown(QKeyEvent* event) {
  if (!isCloseKey(event)) return false;
  close();
  return true;
}

void Visualizer3D::Slider1_ValueChanged() {
  if (!theActiveGamut || !theActiveGamut->node) return;
  theActiveGamut->node->setOpacity(mSlider1->value() / 100.0);
}
