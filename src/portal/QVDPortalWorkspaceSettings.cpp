#include "portal/QVDPortalWorkspaceSettings.h"

#include <QDebug>
#include <QJsonDocument>
#include <QUrl>
#include <mutex>

#include "colour/ProfileExtensions.h"
#include "colour/T7NCMToleranceSet.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalWorker.h"
#include "storage/T7NApp.h"

namespace QVDPortal {

namespace {

const QString kDefaultProfile = QStringLiteral("CGATS21_CRPC6.icc");

// A payload waits as pending until the general worker is free; then it runs, and the worker
// leaves the reply it got here for the user-interface thread.
struct SaveState {
  std::mutex mutex;
  std::optional<QJsonObject> pending;
  QString pendingWorkspaceID;
  std::optional<QJsonObject> running;
  QString runningWorkspaceID;
  std::optional<QJsonObject> reply;  // what the portal answered to the running save
  std::function<void()> listener;
};

SaveState& saves() {
  static SaveState state;
  return state;
}

QJsonObject settingsOf(const QJsonObject& reply) {
  const QJsonValue settings = reply.value("settings");
  return settings.isObject() ? settings.toObject() : QJsonObject();
}

// A member given as text, or the default when it is absent, null or not text.
QString textMember(const QJsonObject& settings, const char* key, const QString& fallback) {
  const QJsonValue value = settings.value(QLatin1String(key));
  return value.isString() ? value.toString() : fallback;
}

std::shared_ptr<T7NCM::ICCProfile> profileNamed(const QList<std::shared_ptr<T7NCM::ICCProfile>>& profiles,
                                                const QString& name) {
  for (const auto& profile : profiles) {
    if (profile->name().trimmed().toLower() == name || T7NExtensions::DisplayName(profile).trimmed().toLower() == name)
      return profile;
  }
  return nullptr;
}

// An added profile of the name wins over a shipped one, as the profile list marks it.
void applyProfile(T7NCM::ToleranceSet& tolerances, const QString& name) {
  const QString wanted = name.trimmed().toLower();
  for (const auto* profiles : {&T7NCM::appProfiles(), &T7NCM::AddedProfiles()}) {
    if (const auto profile = profileNamed(*profiles, wanted)) tolerances.setDefaultProfile(profile);
  }
}

void applySettings(T7NCM::ToleranceSet& tolerances, const QJsonObject& settings) {
  tolerances.defaultIll = textMember(settings, "illuminant", QStringLiteral("D50"));
  tolerances.DefaultObs = textMember(settings, "observer", QStringLiteral("2"));
  tolerances.DefaultDensitystatus = textMember(settings, "density_status", QStringLiteral("T"));
  const QString mode = textMember(settings, "measurement_mode", QStringLiteral("M0")).toUpper();
  tolerances.defaultMCondition = mode == QLatin1String("M1")   ? T7NCM::MeasurementModes::M1
                                 : mode == QLatin1String("M2") ? T7NCM::MeasurementModes::M2
                                                               : T7NCM::MeasurementModes::M0;
  const qint64 method = settings.value("delta_e_method").toInteger(0);
  tolerances.DeltaEType = method >= 1 && method <= 3 ? T7NCM::DeltaETypes(method) : T7NCM::DeltaETypes::CIE2000;
  const double spot = settings.value("delta_e_tolerance").toDouble(3.0);
  // NaN fails both comparisons, so it is caught by the positive test.
  tolerances.ToleranceSpot = spot > 0 && spot <= 8 ? spot : 3.0;
  applyProfile(tolerances, textMember(settings, "cmyk_profile", kDefaultProfile));
}

// The worker's half of a save: the PATCH and its checks. The reply is left for the
// user-interface thread, which alone keeps replies and writes the offline snapshot.
bool saveWorkspaceSettings(QString& message) {
  QJsonObject payload;
  QString id;
  {
    std::lock_guard guard(saves().mutex);
    if (!saves().running) return true;
    payload = *saves().running;
    id = saves().runningWorkspaceID.trimmed();
  }
  const auto workspace = SelectedWorkspace();
  if (!workspace || !Connection::sameID(workspace->ID, id)) return true;  // another workspace now: dropped
  if (!CanModifyWorkspaceSettings(id)) {
    message = QStringLiteral("Workspace settings are read only.");
    return false;
  }
  QVDAPIClient client = CreateAPIClient();
  const QJsonObject body{{"settings", QJsonDocument::fromJson(QJsonDocument(payload).toJson()).object()}};
  const auto reply = client.Patch(QStringLiteral("/v1/workspaces/") + QString::fromLatin1(QUrl::toPercentEncoding(id)) +
                                      QStringLiteral("/settings"),
                                  body, message);
  if (!reply) return false;
  if (!WorkspaceResponseMatches(reply, id)) {
    message = QStringLiteral("The portal returned settings for a different workspace.");
    return false;
  }
  std::lock_guard guard(saves().mutex);
  saves().reply = reply;
  return true;
}

}  // namespace

void setWorkspaceSettingsUpdated(std::function<void()> listener) { saves().listener = std::move(listener); }

void ApplyWorkspaceSettingsToApplication() {
  const auto reply = WorkspaceSettings();
  const auto tolerances = T7NCM::defaultTolerance();
  if (!reply || !tolerances) return;
  applySettings(*tolerances, settingsOf(*reply));
  try {
    T7NApp::save();
  } catch (const std::exception& error) {
    qWarning().noquote() << "The workspace settings could not be saved on this computer:" << error.what();
  }
  if (const auto listener = saves().listener) listener();
}

bool CanModifyWorkspaceSettings(const QString& workspaceID) {
  try {
    const QString id = workspaceID.trimmed();
    if (UsingOfflineCache() || !AccessValidated() || id.isEmpty()) return false;
    if (!Connection::sameID(id, Connection::selectedID())) return false;
    const auto reply = WorkspaceSettings();
    return WorkspaceResponseMatches(reply, id) && reply->value("can_manage").toBool(false);
  } catch (const std::exception&) {
    return false;
  }
}

QString WorkspaceMeasurementCondition() {
  const auto tolerances = T7NCM::defaultTolerance();
  if (!tolerances) return QStringLiteral("M0");
  const QString mode = T7NCM::MeasurementModeToString(tolerances->defaultMCondition).trimmed().toUpper();
  return mode == QLatin1String("M1") || mode == QLatin1String("M2") ? mode : QStringLiteral("M0");
}

QString SettingsMeasurementCondition(const std::optional<QJsonObject>& settings) {
  if (!settings) return WorkspaceMeasurementCondition();
  const QJsonValue inner = settings->value("settings");
  const QJsonObject members = inner.isObject() ? inner.toObject() : *settings;
  const QString mode = textMember(members, "measurement_mode", WorkspaceMeasurementCondition()).trimmed().toUpper();
  return mode == QLatin1String("M1") || mode == QLatin1String("M2") ? mode : QStringLiteral("M0");
}

QJsonObject CurrentWorkspaceSettingsPayload() {
  const auto tolerances = T7NCM::defaultTolerance();
  if (!tolerances) return {};
  const qint64 method = qint64(tolerances->DeltaEType);
  const qint64 mode = qint64(tolerances->defaultMCondition);
  return {{"schema_version", 1},
          {"illuminant", tolerances->defaultIll},
          {"observer", tolerances->DefaultObs},
          {"measurement_mode", mode >= 0 && mode <= 2 ? QStringLiteral("M%1").arg(mode) : QStringLiteral("NA")},
          {"density_status", tolerances->DefaultDensitystatus},
          {"delta_e_method", method >= 1 && method <= 3 ? method : 0},
          {"delta_e_tolerance", std::clamp(tolerances->ToleranceSpot, 0.1, 8.0)},
          {"cmyk_profile", tolerances->CMYKProfileName}};
}

void QueueWorkspaceSettingsSave() {
  const auto workspace = SelectedWorkspace();
  if (!workspace || !CanModifyWorkspaceSettings(workspace->ID)) return;
  const QJsonObject payload = CurrentWorkspaceSettingsPayload();
  if (SettingsMeasurementCondition(WorkspaceSettings()) != SettingsMeasurementCondition(payload))
    Connection::state().reconciliationRequired = true;  // the next content sync brings the library files in line
  {
    std::lock_guard guard(saves().mutex);
    saves().pending = payload;
    saves().pendingWorkspaceID = workspace->ID;
  }
  BeginWorkspaceSettingsSave();
}

void BeginWorkspaceSettingsSave() {
  if (IsShuttingDown() || Connection::state().worker) return;
  {
    std::lock_guard guard(saves().mutex);
    if (!saves().pending) return;
    saves().running = std::exchange(saves().pending, std::nullopt);
    saves().runningWorkspaceID = std::exchange(saves().pendingWorkspaceID, QString());
    saves().reply.reset();
  }
  auto* worker = new QVDPortalWorker(QVDPortalWorker::WorkTypes::SettingsSave);
  worker->Job = [](QVDPortalWorker&, QString& message) { return saveWorkspaceSettings(message); };
  Connection::state().worker = worker;
  worker->start();
}

void Connection::finishWorkspaceSettingsSave(const QVDPortalWorker& worker) {
  std::optional<QJsonObject> reply;
  QString id;
  {
    std::lock_guard guard(saves().mutex);
    reply = std::exchange(saves().reply, std::nullopt);
    id = std::exchange(saves().runningWorkspaceID, QString());
    saves().running.reset();
  }
  if (!worker.Succeeded) {
    T7NApp::T7NMessageBox(QStringLiteral("The workspace settings could not be saved."),
                          QStringLiteral("Choose Refresh access and try again."));
    return;
  }
  if (!reply || !sameID(id, selectedID())) return;
  ContentReplies replies = heldReplies();
  replies.settings = reply;
  holdReplies(replies);
  SaveContentSnapshot();
  ApplyWorkspaceSettingsToApplication();
}

void Connection::discardPendingWorkspaceSettings() {
  std::lock_guard guard(saves().mutex);
  saves().pending.reset();
  saves().pendingWorkspaceID.clear();
}

}  // namespace QVDPortal
