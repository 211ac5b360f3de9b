#include "job_results/JobExports.h"

#include <QFileInfo>
#include <QJsonObject>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "dialogs/FileChoosers.h"
#include "dialogs/T7NNameBox.h"
#include "io/CxF3Writer.h"
#include "io/ExcelReport.h"
#include "io/Exporter.h"
#include "edition/OEMControl.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/GA4.h"
#include "platform/T7NPrivacy.h"
#include "platform/WriteFailure.h"
#include "preferences/Preferences.h"
#include "colour_bar_store/ColorBarStore.h"
#include "texts/Translations.h"

namespace JobExports {
namespace {

void recordEvent(const QString& event, const QString& name) {
  GA4::AddEvent(event, {{QStringLiteral("name"), name}});
}

// The chosen name with the extension appended unless it already ends in it, letter case ignored.
QString withExtension(const QString& file, const QString& extension) {
  return file.right(extension.size()).toLower() == extension ? file : file + extension;
}

// The template and the measured-job file: one skeleton, two writers.
struct JobFile {
  FileTypes::Type type;
  QString extension;
  QString dialogTitle;
  bool (PatchSet::*write)(const QString& file);
  const std::function<void(const QString&)>& failed;
  QString eventName;
};

void exportJobFile(const PatchSetPtr& job, const Entries& entries, const JobFile& kind, const Messages& say) {
  if (job->count() == 0) return say.noData();
  job->setMetadata(entries.metadata);
  job->Notes = entries.comment;
  const QString name = job->Name.trimmed().isEmpty() ? Translations::kUntitled() : job->Name;
  // The dialog adds the suffix to a bare name, so that its replace question names the file written.
  const QString file =
      FileChoosers::saveFile({kind.type, kind.extension.mid(1), name + kind.extension, kind.dialogTitle});
  if (file.isEmpty()) return;
  if (!((*job).*kind.write)(file)) return kind.failed(WriteFailure::describeLast());
  recordEvent(QStringLiteral("export"), kind.eventName);
}

// The text is built before the dialog, so that a job without a table asks nothing.
void exportText(const PatchSetPtr& job, Exporter::ExportTypes type, const QString& extension, bool addExtension,
                const QString& eventName, const Messages& say) {
  QString text;
  try {
    text = Exporter::patchesToText(job->getAllPatches(), type);
  } catch (const std::exception&) {
    // A patch without a sample has no row: the table cannot be built.
  }
  if (text.isEmpty()) return say.problemSaving({});
  const QString chosen =
      FileChoosers::saveFile({FileTypes::Text(), extension.mid(1), OEMControl::GetAppTitle() + extension, {}});
  if (chosen.isEmpty()) return;
  const QString file = addExtension ? withExtension(chosen.trimmed(), extension) : chosen;
  // Plain text: the cipher routine's writer without a key, which replaces the file atomically.
  if (!T7NPrivacy::WriteFile(text, {}, file)) return say.problemSaving(WriteFailure::describeLast());
  recordEvent(QStringLiteral("export"), eventName);
}

}  // namespace

void ColorBarTemplate(const PatchSetPtr& job, const Entries& entries, const Messages& say) {
  exportJobFile(job, entries,
                {FileTypes::VexoOrvelColorBar(), QStringLiteral(".vexob"), Translations::kSaveColorBarPrompt(),
                 &PatchSet::saveColorBar, say.problemSavingColorBar, QStringLiteral("color bar template")},
                say);
}

void QCResults(const PatchSetPtr& job, const Entries& entries, const Messages& say) {
  exportJobFile(job, entries,
                {FileTypes::VexoOrvelMeasuredSheet(), QStringLiteral(".vexom"), Translations::kSaveQCResults(),
                 &PatchSet::saveJobFile, say.problemSaving, QStringLiteral("QC Results")},
                say);
}

void TabDelimited(const PatchSetPtr& job, const Messages& say) {
  exportText(job, Exporter::ExportTypes::Tab, QStringLiteral(".txt"), true, QStringLiteral("Tab Delim"), say);
}

void CSV(const PatchSetPtr& job, bool addExtension, const Messages& say) {
  exportText(job, Exporter::ExportTypes::CSV, QStringLiteral(".csv"), addExtension, QStringLiteral("CSV"), say);
}

void Spreadsheet(const PatchSetPtr& job, const Messages& say) {
  QString file = FileChoosers::saveFile(
      {FileTypes::ApplicationVndMsExcel(), QStringLiteral("xlsx"), OEMControl::GetAppTitle(), {}});
  if (file.isEmpty()) return;
  // A file chosen for replacement keeps its name, whatever its extension.
  if (!QFileInfo::exists(file) && !file.trimmed().toLower().endsWith(QStringLiteral(".xlsx")))
    file += QStringLiteral(".xlsx");
  bool written = false;
  QString reason;
  try {
    written = ExcelReport(job, file).written();
    reason = WriteFailure::describeLast();
  } catch (const std::exception&) {
    // As for the text: a patch without a sample has no row.
  }
  if (!written) return say.problemSaving(reason);
  recordEvent(QStringLiteral("export"), QStringLiteral("excel"));
}

namespace {

void writeCxF3(const Patches& patches, const Messages& say) {
  if (patches.isEmpty()) return say.noData();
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
  try {
    writer.Save(file);
  } catch (const std::exception&) {
    return say.problemSaving(WriteFailure::describeLast());
  }
  if (!QFileInfo::exists(file)) return say.problemSaving(WriteFailure::describeLast());
  recordEvent(QStringLiteral("export"), QStringLiteral("CxF3"));
}

}  // namespace

void CxF3(const Patches& patches, const Messages& say) {
  // The writer raises on what it cannot express; the user hears only that nothing was saved.
  try {
    writeCxF3(patches, say);
  } catch (const std::exception&) {
    say.problemSaving({});
  }
}

bool SaveAsColorBar(T7NApp::ColorBarRegistry& colorBars, const PatchSetPtr& job,
                    const QList<PatchSet::MetadataPair>& metadata, const Messages& say) {
  if (job->count() == 0) {
    say.noColorBarData();
    return false;
  }
  job->setMetadata(metadata);
  QStringList namesInUse;
  for (const PatchSetPtr& stored : colorBars.colorBars) namesInUse.append(stored->Name);
  const std::optional<QString> name =
      T7NNameBox::GetName(Translations::kSaveColorBarPrompt(), Translations::kColorBarUniqueName(), {}, namesInUse);
  if (!name) return false;
  job->Name = *name;
  // The store notes the system's reason of a write it could not make; an older failure is not
  // this one's.
  WriteFailure::note(0);
  if (!T7NApp::addColorBar(colorBars, job)) {
    say.problemSavingColorBar(WriteFailure::last() != 0 ? WriteFailure::describeLast() : QString());
    return false;
  }
  recordEvent(QStringLiteral("save"), QStringLiteral("color bar template"));
  return true;
}

PatchSetPtr copyOf(const PatchSetPtr& job) {
  const QJsonObject record = job->toJSON(true, false, true, true);
  return std::make_shared<PatchSet>(&record, job->fixed);
}

}  // namespace JobExports
