// Files dropped on the colour-bar list.
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "colour_views/ColorBar.h"
#include "dialogs/T7NMessageBox.h"
#include "io/CxF3.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "qc/ColorTool.h"
#include "texts/Translations.h"

namespace {

// A drop on an empty bar makes at most this many reference patches.
constexpr qsizetype kMostNewPatches = 20;

QStringList droppedFiles(const QMimeData* item) {
  QStringList files;
  if (!item) return files;
  for (const QUrl& url : item->urls())
    if (url.isLocalFile()) files.append(url.toLocalFile());
  return files;
}

// The text after the last "." of the trimmed, lower-cased name; a name without one is its own.
QString kindOf(const QString& file) { return QFileInfo(file).fileName().trimmed().toLower().section(u'.', -1); }

}  // namespace

void ColorTool::TheColorBar_DropObject(ColorBar* list, const QMimeData* item, Qt::DropAction) {
  try {
    const QStringList files = droppedFiles(item);
    if (files.isEmpty()) return;
    const QFileInfo first(files.first());
    if (!first.isFile() || !first.isReadable()) return;
    if (kindOf(files.first()) != QLatin1String("cxf")) {
      importCGATS(files.first());
      return;
    }

    QList<std::shared_ptr<CMColor>> colours;
    for (const QString& file : files) colours.append(CxF3::ImportCxF(file));
    if (colours.isEmpty()) {
      T7NMessageBox::ShowPlain(QStringLiteral("No values could be imported"));
      return;
    }

    if (list->GetPatchSet()->count() > 0 && hasUnsavedMeasurements()) {
      if (!settleBeforeReplacing()) return;
      // The dropped results make a sheet of their own, not one mixed with what was settled.
      ClearPatchesForNewJob();
    }
    const PatchSetPtr set = list->GetPatchSet();
    if (set->count() > 0) {
      // Results for the bar's patches, position by position.
      const qsizetype positions = std::min<qsizetype>(colours.size(), set->count());
      for (qsizetype index = 0; index < positions; ++index) {
        const Patch patch = set->getPatchAtIdx(index);
        if (!patch) continue;
        if (const auto spectrum = std::dynamic_pointer_cast<cmSpectral>(colours[index])) {
          patch->setSampleValue(spectrum);
        } else if (const auto lab = std::dynamic_pointer_cast<CMLab>(colours[index])) {
          patch->simpleSample = lab;
          patch->ping();
        }
      }
      list->updateall();
      return;
    }

    // A new bar of references from the first colours.
    const qsizetype made = std::min(colours.size(), kMostNewPatches);
    for (qsizetype index = 0; index < made; ++index)
      set->addPatch(ColorBarPatchDefinition::CreateGenericReference(colours[index], 100), index == made - 1);
    if (colours.size() > kMostNewPatches)
      T7NMessageBox::ShowPlain(QStringLiteral("Only 20 samples can be imported this way.\nThe remainer were left out."));
    list->setPatchSet(set);
  } catch (const std::exception&) {
    // A file that cannot be taken ends the drop quietly; what was done stays done.
  }
}
