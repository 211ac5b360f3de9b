// Capture ids and the portal's job records: their platform, their check against what a caller
// expects, and the measured job a full record gives.

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QSet>

#include "model/PatchSet.h"
#include "portal_state/QVDPortalModule.h"

using QVDPortal::Module::sameText;
using QVDPortal::Module::userKey;

namespace QVDPortal {

namespace {

// Lower case only, so text must be lower-cased before it is checked against this. JobIDsOfCapture
// also takes its order from here.
constexpr QStringView kHexDigits = u"0123456789abcdef";

// The capture id is a name-based UUID: the version digit is 5 unless the job id's digit there is
// one of the kept ones, and likewise the variant digit (RFC 4122) is 8 unless kept.
struct ForcedDigit {
  // Counted in the 32 digits without hyphens: 12 and 16 here are characters 14 and 19 of the
  // hyphenated text.
  qsizetype position;
  QLatin1String kept;
  QChar forced;
  QChar of(QChar digit) const { return kept.contains(digit) ? digit : forced; }
};
constexpr qsizetype kVersion = 12;
constexpr qsizetype kVariant = 16;
// A version digit 3 stays 3, while 0, 9 and a to f become 5. Each forced digit is itself among the
// kept ones, so applying the rule twice changes nothing; isCaptureID and JobIDsOfCapture depend on
// that.
const ForcedDigit kVersionDigit{kVersion, QLatin1String("12345678"), QLatin1Char('5')};
const ForcedDigit kVariantDigit{kVariant, QLatin1String("89ab"), QLatin1Char('8')};

// Cuts into groups of 8, 4, 4, 4 and 12. The caller must already have made sure of 32 digits.
QString grouped(const QString& digits) {
  return digits.left(8) + QLatin1Char('-') + digits.mid(8, 4) + QLatin1Char('-') + digits.mid(12, 4) +
         QLatin1Char('-') + digits.mid(16, 4) + QLatin1Char('-') + digits.mid(20);
}

// Whether the text is a capture id as JobCaptureID writes it, which it would give back unchanged:
// most texts it is handed are, a hundred thousand at a time when the history values are counted.
bool isCaptureID(const QString& text) {
  if (text.size() != 36) return false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != u'-') return false;
    } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) {
      return false;
    }
  }
  // Correct hyphens and digits are not enough: both forced places must already hold what the rule
  // would put there, or the shortcut in JobCaptureID would return an unconverted ID.
  return kVersionDigit.of(text.at(14)) == text.at(14) && kVariantDigit.of(text.at(19)) == text.at(19);
}

}  // namespace

// Empty means that the text is no job ID, and callers use that as their validity test. Upper case,
// outer blanks and hyphens in any place are accepted as long as 32 hex digits remain.
QString JobCaptureID(const QString& jobID) {
  if (isCaptureID(jobID)) return jobID;
  QString digits = jobID.trimmed().toLower().remove(QLatin1Char('-'));
  if (digits.size() != 32) return {};
  for (const QChar c : digits) {
    if (!kHexDigits.contains(c)) return {};
  }
  // For 0123456789abcdef0123456789abcdef, digit 12 is c and becomes 5, digit 16 is 0 and becomes
  // 8, giving 01234567-89ab-5def-8123-456789abcdef.
  for (const ForcedDigit& digit : {kVersionDigit, kVariantDigit})
    digits[digit.position] = digit.of(digits.at(digit.position));
  return grouped(digits);
}

// Both parts are required, so a half-known revision is empty and not a misleading value. The
// control character between them keeps "a" with "bc" apart from "ab" with "c".
QString PortalRevision(const QString& portalJobID, const QString& updatedAt) {
  const QString job = portalJobID.trimmed(), time = updatedAt.trimmed();
  if (job.isEmpty() || time.isEmpty()) return {};
  return job + QChar(0x1f) + time;
}

// Turns JobCaptureID round, which maps several job IDs to one capture. Version 5 may come from
// nine digits (5 itself and the eight not kept) and variant 8 from thirteen, so a capture with
// both has 9 x 13 = 117 candidates; one with version 4 and variant a has just one. The IDs come
// without hyphens.
QStringList JobIDsOfCapture(const QString& captureID) {
  if (JobCaptureID(captureID) != captureID) return {};
  const QString digits = QString(captureID).remove(QLatin1Char('-'));
  QStringList ids;
  for (const QChar version : kHexDigits) {
    if (kVersionDigit.of(version) != digits.at(kVersion)) continue;
    for (const QChar variant : kHexDigits) {
      if (kVariantDigit.of(variant) != digits.at(kVariant)) continue;
      QString id = digits;
      id[kVersion] = version;
      id[kVariant] = variant;
      ids << id;
    }
  }
  return ids;
}

QString CaptureIDForHistoryJob(const QString& jobID) { return JobCaptureID(jobID); }

QString JobRecordSourcePlatform(const QJsonValue& recordValue) {
  if (!recordValue.isObject()) return {};
  const QJsonObject record = recordValue.toObject();
  const QString platform = userKey(record.value(QLatin1String("source_platform")));
  // A recognised source_platform wins; any other value, or none, falls through to source_app.
  if (QStringList{"ios", "android", "macos", "windows"}.contains(platform)) return platform;
  const QString app = userKey(record.value(QLatin1String("source_app")));
  if (app == QLatin1String("ios") || app == QLatin1String("android")) return app;
  // "desktop" does not say which system, so this machine's own platform is taken: the same record
  // can read as macos on one machine and windows on another. On any other platform the result is
  // empty and the record counts as having none.
  if (app == QLatin1String("desktop")) {
    const QString desktop = DesktopPlatformName();
    if (desktop == QLatin1String("macos") || desktop == QLatin1String("windows")) return desktop;
  }
  return {};
}

namespace {

bool isSchemaOne(const QJsonObject& snapshot) { return snapshot.value(QLatin1String("schema_version")).toInteger(0) == 1; }

// The job snapshot lists the patches, the summary counts them: both must agree with the caller.
bool snapshotsHold(const QJsonObject& record, qint64 patchCount) {
  const QJsonValue job = record.value(QLatin1String("job_snapshot"));
  const QJsonValue summary = record.value(QLatin1String("summary_snapshot"));
  if (!job.isObject() || !summary.isObject()) return false;
  const QJsonValue patches = job.toObject().value(QLatin1String("patches"));
  // The fallback of -1 keeps a missing patch_count from agreeing with an expected count of 0. For
  // an expected 12, the array must hold 12 patches and the summary must say 12.
  return isSchemaOne(job.toObject()) && patches.isArray() && patches.toArray().size() == patchCount &&
         isSchemaOne(summary.toObject()) &&
         summary.toObject().value(QLatin1String("patch_count")).toInteger(-1) == patchCount;
}

}  // namespace

bool PortalState::JobRecordMatches(const QJsonValue& recordValue, const QString& workspaceID, const QString& captureID,
                                   qint64 patchCount, bool requireEditable, const QString& platform) {
  try {
    if (!recordValue.isObject()) return false;
    const QJsonObject record = recordValue.toObject();
    if (!sameText(record.value(QLatin1String("workspace_id")).toString(), workspaceID)) return false;
    const QString source = JobRecordSourcePlatform(record);
    if (source.isEmpty()) return false;
    QString expected = platform.trimmed().toLower();
    // "local" stands for the platform of this machine. A blank platform asks for none in
    // particular, but the record must still have a recognisable one.
    if (expected == QLatin1String("local")) expected = DesktopPlatformName();
    if (!expected.isEmpty() && source != expected) return false;
    const QString capture = JobCaptureID(record.value(QLatin1String("capture_id")).toString());
    // The record's ID is converted but the caller's is only trimmed and lower-cased, so the caller
    // must pass a finished capture ID; a bare 32-digit job ID never matches.
    if (capture.isEmpty() || capture != captureID.trimmed().toLower()) return false;
    if (userKey(record.value(QLatin1String("record_kind"))) != QLatin1String("job")) return false;
    if (record.value(QLatin1String("job_id")).toString().trimmed().isEmpty()) return false;
    const QString creator = userKey(record.value(QLatin1String("created_by")));
    if (creator.isEmpty() || !HistoryCreatorIsVisible(creator)) return false;
    // Editing needs both the portal's permission and the signed-in user as creator. Without
    // requireEditable, a visible job of another creator passes too.
    if (requireEditable &&
        (!record.value(QLatin1String("can_edit")).toBool(false) || creator != AuthenticatedUserID()))
      return false;
    return snapshotsHold(record, patchCount);
  } catch (const std::exception&) {
    return false;
  }
}

// Checks only what is needed to build the job. Workspace, creator, platform and schema version are
// tested in JobRecordMatches, not here.
std::shared_ptr<PatchSet> PatchSetFromPortalJobRecord(const QJsonValue& recordValue) {
  try {
    if (!recordValue.isObject()) return nullptr;
    const QJsonObject record = recordValue.toObject();
    const QString capture = JobCaptureID(record.value(QLatin1String("capture_id")).toString());
    const QJsonValue snapshotValue = record.value(QLatin1String("job_snapshot"));
    if (capture.isEmpty() || !snapshotValue.isObject()) return nullptr;
    const QJsonObject snapshot = snapshotValue.toObject();
    const QJsonArray patches = snapshot.value(QLatin1String("patches")).toArray();
    // A missing or non-array "patches" reads as an empty array and ends here as well.
    if (patches.isEmpty()) return nullptr;
    if (patches.size() > kMaxPatches) {
      qWarning().noquote() << QStringLiteral("The portal QC job \"%1\" is not shown: it holds %2 patches, more than "
                                             "the %3 a QC job may have.")
                                  .arg(record.value(QLatin1String("job_name")).toString())
                                  .arg(patches.size())
                                  .arg(kMaxPatches);
      return nullptr;
    }
    const QDateTime measured =
        QDateTime::fromString(record.value(QLatin1String("measured_at")).toString().trimmed(), Qt::ISODateWithMs);
    // Without a readable measuring time there is no job, since the stamp below is made from it.
    if (!measured.isValid()) return nullptr;

    QJsonObject job;
    job.insert(QStringLiteral("type"), QStringLiteral("patchset"));
    // The job takes the capture ID without hyphens, not the portal's job_id, so JobCaptureID of
    // this ID leads back to the same capture.
    job.insert(QStringLiteral("id"), QString(capture).remove(QLatin1Char('-')));
    job.insert(QStringLiteral("name"), record.value(QLatin1String("job_name")).toString());
    job.insert(QStringLiteral("rows"), snapshot.value(QLatin1String("rows")));
    job.insert(QStringLiteral("tolerances"), snapshot.value(QLatin1String("tolerances")));
    job.insert(QStringLiteral("scca"), snapshot.value(QLatin1String("scca")));
    const QString comments = record.value(QLatin1String("comments")).toString();
    if (!comments.isEmpty()) job.insert(QStringLiteral("notes"), comments);
    // Converted to this machine's time zone and written without an offset, so the same record can
    // give different stamps on machines in different zones.
    job.insert(QStringLiteral("stamp"), measured.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    const QJsonArray fields =
        record.value(QLatin1String("metadata")).toObject().value(QLatin1String("fields")).toArray();
    // The list is flattened into numbered keys: the first field becomes metadata_key_0 and
    // metadata_value_0. An entry that is no object still uses its number, with empty texts.
    // Missing metadata simply gives no keys.
    for (qsizetype i = 0; i < fields.size(); ++i) {
      const QJsonObject field = fields.at(i).toObject();
      job.insert(QStringLiteral("metadata_key_%1").arg(i), field.value(QLatin1String("key")).toString());
      job.insert(QStringLiteral("metadata_value_%1").arg(i), field.value(QLatin1String("value")).toString());
    }
    for (qsizetype i = 0; i < patches.size(); ++i) job.insert(QStringLiteral("patch_%1").arg(i), patches.at(i));
    return std::make_shared<PatchSet>(&job, true);
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool PortalState::PortalJobManifestMatches(const QJsonValue& manifestValue, const QString& workspaceID) {
  try {
    if (!manifestValue.isObject()) return false;
    const QJsonObject manifest = manifestValue.toObject();
    if (!sameText(manifest.value(QLatin1String("workspace_id")).toString(), workspaceID)) return false;
    // A manifest speaks for the whole workspace, so one not marked complete is refused, and there
    // is no offset or limit as on a search page.
    if (!manifest.value(QLatin1String("complete")).toBool(false)) return false;
    const QJsonValue records = manifest.value(QLatin1String("records"));
    if (!records.isArray()) return false;
    const QJsonArray list = records.toArray();
    // A missing total falls back to the list's own size and passes; a total of 3 with 2 records
    // fails. An empty, complete manifest is valid.
    if (manifest.value(QLatin1String("total")).toInteger(list.size()) != list.size()) return false;
    QSet<QString> seenJobs;
    for (const QJsonValue& entry : list) {
      // The shared set makes a job ID listed twice fail the whole manifest, as any single unfit
      // record does.
      if (!Module::listedJobFits(*this, entry, workspaceID, seenJobs)) return false;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace QVDPortal
