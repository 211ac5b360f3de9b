// Exporting the bar as a template, the job file, text, spreadsheet and CxF3.
#include <QFileInfo>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "controls/ColorBar.h"
#include "io/OEMControl.h"
#include "dialogs/FileChoosers.h"
#include "io/CxF3Writer.h"
#include "io/ExcelReport.h"
#include "io/Exporter.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/GA4.h"
#include "platform/T7NPrivacy.h"
#include "qc/ColorMeasurementDashboard.h"
#include "qc/ColorTool.h"
#include "storage/T7NApp.h"
#include "texts/Translations.h"

namespace {

void recordExport(const QString& name) {
  GA4::AddEvent(QStringLiteral("export"), {{QStringLiteral("name"), name}});
}

// The chosen name with the extension appended unless it already ends in it, letter case ignored.
QString withExtension(const QString& file, const QString& extension) {
  return file.right(extension.size()).toLower() == extension ? file : file + extension;
}

// The template and the measured-job file: one skeleton, two writers.
struct PatchSetFile {
  FileTypes::Type type;
  QString extension;
  QString dialogTitle;
  bool (PatchSet::*write)(const QString& file);
  bool measured;  // the job file needs every patch measured
  QString eventName;
};

void exportPatchSetFile(ColorTool& tool, const PatchSetFile& kind) {
  const auto set = tool.TheColorBar()->GetPatchSet();
  if (set->count() == 0) return tool.NoDataMessage();
  if (kind.measured && !set->complete()) return tool.incompleteMessage();
  // The dashboard's entries go into the bar in work before the dialog, so they stay even when
  // the user cancels.
  set->setMetadata(tool.ColorMeasurementDashboard1()->getMetadata());
  set->Notes = tool.ColorMeasurementDashboard1()->getComment();
  const QString name = set->Name.trimmed().isEmpty() ? Translations::kUntitled() : set->Name;
  const QString file =
      FileChoosers::saveFile({kind.type, kind.extension.mid(1), name + kind.extension, kind.dialogTitle});
  if (file.isEmpty()) return;
  if (!((*set).*kind.write)(file)) {
    if (kind.measured) tool.ProblemSavingMessage();
    else tool.ProblemSavingColorBarMessage();
    return;
  }
  recordExport(kind.eventName);
}

void exportText(ColorTool& tool, Exporter::ExportTypes type, const QString& extension, const QString& eventName) {
  const auto set = tool.TheColorBar()->GetPatchSet();
  if (!set->complete()) return tool.incompleteMessage();
  const QString text = Exporter::patchesToText(set->getAllPatches(), type);
  if (text.isEmpty()) return tool.ProblemSavingMessage();
  const QString chosen =
      FileChoosers::saveFile({FileTypes::Text(), extension.mid(1), OEMControl::GetAppTitle() + extension, {}});
  if (chosen.isEmpty()) return;
  // Plain text: the cipher routine's writer without a key.
  if (!T7NPrivacy::WriteFile(text, {}, withExtension(chosen, extension))) return tool.ProblemSavingMessage();
  recordExport(eventName);
}

void exportCxF3(ColorTool& tool) {
  const auto patches = tool.TheColorBar()->GetAllPatches();
  if (patches.isEmpty()) return tool.NoDataMessage();
  QList<std::shared_ptr<CMColor>> references, samples;
  QStringList names;
  for (const auto& patch : patches) {
    if (!patch->SampleValue())
      return T7NApp::T7NMessageBox(Translations::kCannotSave(), Translations::kMeasureAllPatches());
    std::shared_ptr<CMColor> reference = patch->ReferenceValue();
    if (!reference) reference = patch->ReferenceLab();
    references.append(reference);
    samples.append(patch->SampleValue());
    names.append(patch->Title);
  }
  CxF3Writer writer;
  writer.Create(references, samples, names);
  const QString file = FileChoosers::saveFile({FileTypes::CxF3(), QStringLiteral("cxf"),
                                               Translations::kUntitled() + QStringLiteral(".cxf"),
                                               Translations::kExportCXF()});
  if (file.isEmpty()) return;
  writer.Save(file);
  if (!QFileInfo::exists(file)) return tool.ProblemSavingMessage();
  recordExport(QStringLiteral("CxF3"));
}

}  // namespace

// --- Template and job files --------------------------------------------------------------------

bool ColorTool::_ExportExportColorBarTemplate_Action() {
  if (!isShowing) return false;
  exportPatchSetFile(*this, {FileTypes::VexoOrvelColorBar(), QStringLiteral(".vexob"),
                             Translations::kSaveColorBarPrompt(), &PatchSet::saveColorBar, false,
                             QStringLiteral("color bar template")});
  return true;
}

bool ColorTool::_ExportExportQCResults_Action() {
  if (!isShowing) return false;
  exportPatchSetFile(*this, {FileTypes::VexoOrvelMeasuredSheet(), QStringLiteral(".vexom"),
                             Translations::kSaveQCResults(), &PatchSet::saveJobFile, true,
                             QStringLiteral("QC Results")});
  return true;
}

// --- Text and spreadsheet ----------------------------------------------------------------------

bool ColorTool::_ExportkSaveTabDelim_Action() {
  if (!isShowing) return false;
  exportText(*this, Exporter::ExportTypes::Tab, QStringLiteral(".txt"), QStringLiteral("Tab Delim"));
  return true;
}

bool ColorTool::_ExportSaveCSV_Action() {
  if (!isShowing) return false;
  exportText(*this, Exporter::ExportTypes::CSV, QStringLiteral(".csv"), QStringLiteral("CSV"));
  return true;
}

bool ColorTool::_ExportSaveMSExcel_Action() {
  if (!isShowing) return false;
  const PatchSetPtr set = mTheColorBar->GetPatchSet();
  if (!set->complete()) {
    incompleteMessage();
    return true;
  }
  QString file = FileChoosers::saveFile(
      {FileTypes::ApplicationVndMsExcel(), QStringLiteral("xlsx"), OEMControl::GetAppTitle(), {}});
  if (file.isEmpty()) return true;
  // A file chosen for replacement keeps its name, whatever its extension.
  if (!QFileInfo::exists(file) && !file.trimmed().toLower().endsWith(QStringLiteral(".xlsx")))
    file += QStringLiteral(".xlsx");
  if (!ExcelReport(set, file).written()) {
    ProblemSavingMessage();
    return true;
  }
  recordExport(QStringLiteral("excel"));
  return true;
}

// --- CxF3 --------------------------------------------------------------------------------------

bool ColorTool::_ExportSaveToCXF_Action() {
  if (!isShowing) return false;
  try {
    exportCxF3(*this);
  } catch (const std::exception&) {
    ProblemSavingMessage();
  }
  return true;
}

