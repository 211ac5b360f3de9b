// Importing measured jobs and CGATS files into the bar.
#include <QFile>
#include <QFileInfo>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour_views/ColorBar.h"
#include "controls/FileTypes.h"
#include "controls/ThemeLabel.h"
#include "dialogs/FileChoosers.h"
#include "io/CGATSReader.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Errors.h"
#include "platform/GA4.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "job_store/JobStore.h"
#include "qc/ColorTool.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

namespace {

void recordImport(const QString& what) {
  GA4::AddEvent(QStringLiteral("import"), {{QStringLiteral("name"), what}});
}

// The reference of one CGATS sample: the file's own measurement when every sample has one,
// else the CMYK through the bar's profile. Labels are taken over, numbers are not converted.
struct CGATSReferences {
  std::shared_ptr<T7NCM::ToleranceSet> tolerances;
  bool measured = false;

  std::shared_ptr<CMLab> labFor(const std::shared_ptr<CMCMYK>& cmyk, const std::shared_ptr<CMColor>& value) const {
    const QString condition = T7NCM::MeasurementModeToString(tolerances->defaultMCondition);
    if (!measured) {
      const std::shared_ptr<CMLab> lab = T7NCM::CMYK2Lab(cmyk, tolerances->CMYK2LabTransformApp);
      if (lab) lab->setIlluminantAndObserver(tolerances->defaultIll, tolerances->DefaultObs);
      return lab;
    }
    if (const auto lab = std::dynamic_pointer_cast<CMLab>(value)) {
      lab->setIlluminantAndObserver(tolerances->defaultIll, tolerances->DefaultObs);
      lab->MeasurementMode = condition;
      return lab;
    }
    if (const auto spectrum = std::dynamic_pointer_cast<cmSpectral>(value)) {
      spectrum->MeasurementMode = condition;
      spectrum->DefaultIll = tolerances->defaultIll;
      spectrum->DefaultObs = tolerances->DefaultObs;
      return spectrum->ToLab();
    }
    return nullptr;
  }
};

// Positions whose CMYK repeats an earlier patch's exactly, ascending.
QList<qsizetype> duplicatePositions(const QList<ColorTool::Patch>& patches) {
  QList<qsizetype> positions;
  for (qsizetype later = 1; later < patches.size(); ++later)
    for (qsizetype earlier = 0; earlier < later; ++earlier)
      if (patches[earlier]->ProcessValue->operator_compare(patches[later]->ProcessValue) == 0) {
        positions.append(later);
        break;
      }
  return positions;
}

}  // namespace

bool ColorTool::_FileImportresultsfromfile_Action() {
  if (!isShowing) return false;
  const QString file = FileChoosers::openFile(FileTypes::VexoOrvelMeasuredSheet());
  if (file.isEmpty()) return true;
  // Deciphered on the pool the store saves on: a large sheet's file runs to tens of megabytes.
  const PatchSetPtr job = PatchSet::LoadJobFile(file, mJobs.work());
  if (!job) {
    T7NApp::T7NMessageBox(Translations::kCannotOpen(), Translations::kProblemOpening());
    return true;
  }
  if (!settleBeforeReplacing()) return true;
  // The job's own details come with it: none of the sheet it replaces stays behind.
  showJobDetails(job->Name, job->Notes, job->getMetadata());
  mTheColorBar->setPatchSet(job);
  OEMUpdated();
  recordImport(QStringLiteral("color bar template"));
  return true;
}

bool ColorTool::_FilekImportCGATs_Action() {
  if (!isShowing) return false;
  const QString file = FileChoosers::openFile(FileTypes::Text());
  if (file.isEmpty()) return true;
  importCGATS(file);
  recordImport(QStringLiteral("CGATS"));
  return true;
}

void ColorTool::showRowCount(qint64 rows) {
  mTheRowCount->setText(QString::number(rows) + u' ' + (rows == 1 ? Translations::kRow() : Translations::kRows()));
}

void ColorTool::showBarRowCount() {
  const PatchSetPtr& bar = mTheColorBar->patches;
  showRowCount(bar ? ColorBar::StripRowCount(bar->count(), bar->Rows) : 1);
}

// The panel is touched only once every sample has made its patch, so a file refused on the way
// leaves the bar as it was.
void ColorTool::importCGATS(const QString& file) {
  if (file.isEmpty()) return;
  QFile input(file);
  if (!input.open(QIODevice::ReadOnly)) throw IOException(QStringLiteral("Cannot read %1").arg(file));
  const CGATSReader reader(input.readAll(), QFileInfo(file).fileName());
  // A sample the reader had to leave out would shift every later one against its place.
  if (reader.Recipes.isEmpty() || reader.report.partial()) {
    T7NApp::T7NMessageBox(Translations::kCannotRead(), Translations::kNoColorsInFile());
    return;
  }
  const QList<std::shared_ptr<CMColor>> devices = reader.GetSortedList(2);
  const QList<std::shared_ptr<CMColor>> values = reader.hasSpectral ? reader.GetSortedList(0)
                                                 : reader.HasLab    ? reader.GetSortedList(1)
                                                                    : QList<std::shared_ptr<CMColor>>();
  const std::shared_ptr<T7NCM::ToleranceSet> current = T7NCM::defaultTolerance();
  if (!current) throw NilObjectException(QStringLiteral("No tolerance set is loaded."));
  CGATSReferences references{current->Copy(), values.size() == devices.size()};
  if (references.measured) references.tolerances->ClearProfile();
  if (const QString illuminant = reader.ILLUMINATION_NAME.trimmed();
      !illuminant.isEmpty() && illuminant.toLower() != QLatin1String("na"))
    references.tolerances->defaultIll = illuminant;
  if (const QString observer = reader.OBSERVER_ANGLE.trimmed(); observer == u'2' || observer == QLatin1String("10"))
    references.tolerances->DefaultObs = observer;

  QList<Patch> patches;
  patches.reserve(devices.size());
  for (qsizetype index = 0; index < devices.size(); ++index) {
    const auto cmyk = std::dynamic_pointer_cast<CMCMYK>(devices[index]);
    if (!cmyk) {
      T7NApp::T7NMessageBox(Translations::kInvalidColorSpace(), Translations::kOnlyCMYKProfiles());
      return;
    }
    cmyk->iccProfileName = current->CMYKProfileName;
    const std::shared_ptr<CMColor> value = references.measured ? values[index] : nullptr;
    const std::shared_ptr<CMLab> lab = references.labFor(cmyk, value);
    const Patch patch = ColorBarPatchDefinition::CreateBuild(cmyk, lab, QString());
    if (!patch) {
      T7NApp::T7NMessageBox(Translations::kCannotRead(), Translations::kNoColorsInFile());
      return;
    }
    if (references.measured) {
      cmyk->iccProfileName.clear();
      // A Lab reference leaves the factory's patch without a spectrum, and setting none again
      // would only recompute its contour.
      if (const auto spectrum = std::dynamic_pointer_cast<cmSpectral>(value)) patch->setReferenceValue(spectrum);
      patch->ProcessLab = lab;
    }
    patches.append(patch);
  }

  const QList<qsizetype> duplicates = duplicatePositions(patches);
  for (auto position = duplicates.crbegin(); position != duplicates.crend(); ++position) patches.removeAt(*position);
  auto bar = std::make_shared<PatchSet>();
  bar->setTolerances(references.tolerances);
  for (const Patch& patch : std::as_const(patches)) bar->addPatch(patch, true);
  // Without a row length the file's order is one row.
  bar->Rows = reader.Rows >= 1 && reader.Rows < patches.size() ? reader.Rows : 1;
  const bool sheetSettled = hasUnsavedMeasurements();
  if (!settleBeforeReplacing()) return;
  // Named by the file when it names itself. A measured sheet's details stay with that sheet
  // (kept, saved or discarded); before any reading what the user typed for the job stays.
  if (sheetSettled)
    showJobDetails(reader.Descriptor, {}, {});
  else if (!reader.Descriptor.isEmpty())
    mColorMeasurementDashboard1->setJobName(reader.Descriptor);
  mTheColorBar->setPatchSet(bar);

  if (duplicates.size() == 1)
    T7NApp::T7NMessageBox(Translations::kDuplicatePatch(), Translations::kOnePatchWasRemoved());
  else if (duplicates.size() > 1)
    T7NApp::T7NMessageBox(Translations::kDuplicatePatches(),
                          Translations::fill(Translations::kNPatchesWereRemoved(), duplicates.size()));
}

void ColorTool::showJobDetails(const QString& name, const QString& comment,
                               const QList<QPair<QString, QString>>& metadata) {
  mColorMeasurementDashboard1->setJobName(name.trimmed());
  mColorMeasurementDashboard1->setComment(comment);
  mColorMeasurementDashboard1->clearMetadata();
  mColorMeasurementDashboard1->setMetadata(metadata);
}
