// Colour-bar template (".vexob") and measured-job (".vexom") files: a two-member JSON wrapper
// around the patch-set record, enciphered with the kind's password. Failures answer false or
// nothing; the callers speak to the user.

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>

#include "model/ModelSettings.h"
#include "model/PatchSet.h"
#include "platform/JsonWriter.h"
#include "platform/T7NPrivacy.h"

namespace {

struct FileKind {
  QString extension;
  QString typeName;
  QString dataMember;
  QString password;
};

FileKind kindOf(bool job) {
  if (job)
    return {QStringLiteral(".vexom"), QStringLiteral("Vexo Orvel Measured Job"), QStringLiteral("jobdata"),
            ModelSettings::jobFilePassword()};
  return {QStringLiteral(".vexob"), QStringLiteral("Vexo Orvel Colorbar"), QStringLiteral("colorbardata"),
          ModelSettings::colorBarFilePassword()};
}

}  // namespace

bool PatchSet::saveColorBar(const QString& file) { return saveFile(file, false); }
bool PatchSet::saveJobFile(const QString& file) { return saveFile(file, true); }
std::shared_ptr<PatchSet> PatchSet::LoadColorBar(const QString& file) { return loadFile(file, false, nullptr); }
std::shared_ptr<PatchSet> PatchSet::LoadJobFile(const QString& file, WorkPool* pool) {
  return loadFile(file, true, pool);
}

bool PatchSet::saveFile(const QString& file, bool job) {
  if (file.isEmpty()) return false;
  const FileKind kind = kindOf(job);
  try {
    // A template takes the colour-bar form of toColorBarJSON: no results.
    const QByteArray record = toJSONText(job, true, true, true);
    // The wrapper's members stay in this order, which Qt's own writer would sort.
    JsonWriter::Object wrapper;
    wrapper.add(QStringLiteral("patchsettype"), kind.typeName);
    wrapper.add(kind.dataMember, JsonWriter::Value::raw(record));
    // Handed on as UTF-8: a large job's text runs to megabytes, not worth a round trip through QString.
    return T7NPrivacy::WriteUtf8File(wrapper.toJson(), kind.password, file);
  } catch (const std::exception&) {
    return false;
  }
}

std::shared_ptr<PatchSet> PatchSet::loadFile(const QString& file, bool job, WorkPool* pool) {
  if (file.isEmpty()) return nullptr;
  const FileKind kind = kindOf(job);
  const QString fileName = QFileInfo(file).fileName();
  if (!fileName.endsWith(kind.extension, Qt::CaseInsensitive)) return nullptr;

  try {
    // A plain, unenciphered wrapper comes back unchanged and is read as well.
    const QString text = T7NPrivacy::ReadFile(file, kind.password, pool);
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) return nullptr;
    const QJsonObject wrapper = document.object();
    if (wrapper.value(QStringLiteral("patchsettype")).toString().compare(kind.typeName, Qt::CaseInsensitive) != 0)
      return nullptr;
    const QJsonValue data = wrapper.value(kind.dataMember);
    if (!data.isObject()) return nullptr;

    const QJsonObject record = data.toObject();
    auto set = std::make_shared<PatchSet>(&record, job);
    // The file's name, not the one inside, names what the user opened.
    QString name = fileName.trimmed();
    if (name.endsWith(kind.extension, Qt::CaseInsensitive)) name.chop(kind.extension.size());
    set->Name = name;
    return set->count() > 0 ? set : nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
}
