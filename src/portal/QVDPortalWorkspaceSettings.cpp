#include "portal/QVDPortalWorkspaceSettings.h"

#include <QDebug>
#include <QJsonDocument>
#include <QUrl>
#include <mutex>

#include "colour/ProfileExtensions.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/WeightingTables.h"
#include "controls/MainGUIHook.h"
#include "colour_views/SpotLibraryListBox.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalManagedLibraries.h"
#include "portal/QVDPortalWorker.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"

namespace QVDPortal {


namespace {

const QString kDefaultProfile = QStringLiteral("CGATS21_CRPC6.icc");

Connection::SettingsSaves& saves(PortalClient& portalClient) { return portalClient.state().settingsSaves; }

// A change made here stands until the portal has answered it. It is kept in the preferences from
// the moment it is queued, so that a program ended while the portal is slow or away finds it at
// the next start, keeps it over the portal's older values and sends it again.
QString unansweredChangeKey(PortalClient& portalClient, const QString& workspaceID) {
  return QStringLiteral("qvdportal.unanswered-settings.") + Connection::accountKey(portalClient) + '.' +
         workspaceID.trimmed().toLower();
}

void keepUnansweredChange(PortalClient& portalClient, const QString& workspaceID, const QJsonObject& payload) {
  T7NDictionary* preferences = T7NApp::Preferences();
  if (!preferences) return;
  preferences->StringValue(unansweredChangeKey(portalClient, workspaceID),
                           QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
  if (!preferences->save()) qWarning().noquote() << "The changed workspace settings could not be kept on this computer.";
}

std::optional<QJsonObject> unansweredChange(PortalClient& portalClient, const QString& workspaceID) {
  const T7NDictionary* preferences = T7NApp::Preferences();
  if (!preferences || workspaceID.trimmed().isEmpty()) return std::nullopt;
  const QJsonDocument kept = QJsonDocument::fromJson(preferences->StringValue(unansweredChangeKey(portalClient, workspaceID)).toUtf8());
  return kept.isObject() ? std::optional(kept.object()) : std::nullopt;
}

void forgetUnansweredChange(PortalClient& portalClient, const QString& workspaceID) {
  T7NDictionary* preferences = T7NApp::Preferences();
  if (!preferences || !preferences->contains(unansweredChangeKey(portalClient, workspaceID))) return;
  preferences->remove(unansweredChangeKey(portalClient, workspaceID));
  preferences->save();
}

QJsonObject settingsOf(const QJsonObject& reply) {
  const QJsonValue settings = reply.value("settings");
  return settings.isObject() ? settings.toObject() : QJsonObject();
}

// A member given as text, or the default when it is absent or null. A number stands for its
// text (an observer sent as 10); any other kind is no setting at all.
std::optional<QString> textMember(const QJsonObject& settings, const char* key, const QString& fallback) {
  const QJsonValue value = settings.value(QLatin1String(key));
  if (value.isUndefined() || value.isNull()) return fallback;
  if (value.isString()) return value.toString();
  if (value.isDouble()) return QString::number(value.toDouble());
  return std::nullopt;
}

// The densities every spectral value carries (cmSpectral::getDensity).
bool supportedDensityStatus(const QString& status) {
  return status.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 ||
         status.compare(QLatin1String("E"), Qt::CaseInsensitive) == 0;
}

bool supportedColorimetry(const QString& illuminant, const QString& observer) {
  return T7NCM::FindWeightingTable(illuminant, observer) != nullptr;
}

// Colour science computes only what it has weighting tables for, so a pair the portal sends
// outside them keeps the current value of whichever half it cannot use.
void applyColorimetry(T7NCM::ToleranceSet& tolerances, const std::optional<QString>& illuminant,
                      const std::optional<QString>& observer) {
  if (illuminant && observer && supportedColorimetry(*illuminant, *observer)) {
    tolerances.defaultIll = *illuminant;
    tolerances.DefaultObs = *observer;
    return;
  }
  if (observer && supportedColorimetry(tolerances.defaultIll, *observer)) tolerances.DefaultObs = *observer;
  if (illuminant && supportedColorimetry(*illuminant, tolerances.DefaultObs)) tolerances.defaultIll = *illuminant;
}

QString conditionOf(const QString& mode) {
  return mode == QLatin1String("M1") || mode == QLatin1String("M2") ? mode : QStringLiteral("M0");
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
  applyColorimetry(tolerances, textMember(settings, "illuminant", QStringLiteral("D50")),
                   textMember(settings, "observer", QStringLiteral("2")));
  const auto status = textMember(settings, "density_status", QStringLiteral("T"));
  if (status && supportedDensityStatus(*status)) tolerances.DefaultDensitystatus = *status;
  const QString mode = textMember(settings, "measurement_mode", QStringLiteral("M0")).value_or(QString()).toUpper();
  tolerances.defaultMCondition = mode == QLatin1String("M1")   ? T7NCM::MeasurementModes::M1
                                 : mode == QLatin1String("M2") ? T7NCM::MeasurementModes::M2
                                                               : T7NCM::MeasurementModes::M0;
  const qint64 method = settings.value("delta_e_method").toInteger(0);
  tolerances.DeltaEType = method >= 1 && method <= 3 ? T7NCM::DeltaETypes(method) : T7NCM::DeltaETypes::CIE2000;
  const double spot = settings.value("delta_e_tolerance").toDouble(3.0);
  // NaN fails both comparisons, so it is caught by the positive test.
  tolerances.ToleranceSpot = spot > 0 && spot <= 8 ? spot : 3.0;
  if (const auto profile = textMember(settings, "cmyk_profile", kDefaultProfile)) applyProfile(tolerances, *profile);
}

// The worker's half of a save: the PATCH and its checks. The reply is left for the
// user-interface thread, which alone keeps replies and writes the offline snapshot.
bool saveWorkspaceSettings(PortalClient& portalClient, QString& message) {
  QJsonObject payload;
  QString id;
  {
    std::lock_guard guard(saves(portalClient).mutex);
    if (!saves(portalClient).running) return true;
    payload = *saves(portalClient).running;
    id = saves(portalClient).runningWorkspaceID.trimmed();
  }
  const auto workspace = portalClient.portal().SelectedWorkspace();
  if (!workspace || !Connection::sameID(workspace->ID, id)) return true;  // another workspace now: dropped
  if (!CanModifyWorkspaceSettings(portalClient, id)) {
    message = QStringLiteral("Workspace settings are read only.");
    return false;
  }
  QVDAPIClient client = CreateAPIClient(portalClient);
  const QJsonObject body{{"settings", QJsonDocument::fromJson(QJsonDocument(payload).toJson()).object()}};
  const auto reply = client.Patch(QStringLiteral("/v1/workspaces/") + QString::fromLatin1(QUrl::toPercentEncoding(id)) +
                                      QStringLiteral("/settings"),
                                  body, message);
  if (!reply) {
    std::lock_guard guard(saves(portalClient).mutex);
    saves(portalClient).unanswered = client.LastHTTPStatusCode == 0 || client.LastHTTPStatusCode >= 500;
    if (client.AnswerLost())
      saves(portalClient).mayHaveBeenSaved = client.ForChangeMaybeMade(QStringLiteral(
          "The settings stay in force on this computer and are sent again with the next synchronization."));
    return false;
  }
  if (!WorkspaceResponseMatches(reply, id)) {
    message = QStringLiteral("The portal returned settings for a different workspace.");
    return false;
  }
  std::lock_guard guard(saves(portalClient).mutex);
  saves(portalClient).reply = reply;
  return true;
}

// The settings window shows the tolerance set's values and the account's right as they are now.
void tellWorkspaceSettingsUpdated(PortalClient& portalClient) {
  portalClient.state().toldSettingsRight = CanModifyWorkspaceSettings(portalClient, Connection::selectedID(portalClient));
  if (const auto listener = portalClient.state().workspaceSettingsUpdated) listener();
}

}  // namespace

void setWorkspaceSettingsUpdated(PortalClient& portalClient, std::function<void()> listener) {
  portalClient.state().workspaceSettingsUpdated = std::move(listener);
}

void FollowWorkspaceSettingsRight(PortalClient& portalClient) {
  const auto told = portalClient.state().toldSettingsRight;
  if (!WorkspaceSettings(portalClient) || (told && *told == CanModifyWorkspaceSettings(portalClient, Connection::selectedID(portalClient)))) return;
  tellWorkspaceSettingsUpdated(portalClient);
}

void ApplyWorkspaceSettingsToApplication(PortalClient& portalClient) {
  const auto reply = WorkspaceSettings(portalClient);
  const auto tolerances = T7NCM::defaultTolerance();
  if (!reply || !tolerances) return;
  applySettings(*tolerances, settingsOf(*reply));
  const QString workspaceID = Connection::selectedID(portalClient);
  auto unanswered = unansweredChange(portalClient, workspaceID);
  // Online, a workspace whose settings this account may no longer change has had its answer.
  if (unanswered && !portalClient.portal().UsingOfflineCache() && AccessValidated(portalClient) && !CanModifyWorkspaceSettings(portalClient, workspaceID)) {
    forgetUnansweredChange(portalClient, workspaceID);
    unanswered.reset();
  }
  if (unanswered) applySettings(*tolerances, *unanswered);
  try {
    T7NApp::save();
  } catch (const std::exception& error) {
    qWarning().noquote() << "The workspace settings could not be saved on this computer:" << error.what();
  }
  tellWorkspaceSettingsUpdated(portalClient);
  // Sent again once the portal can take it; offline it waits for the next chance.
  if (unanswered) QueueWorkspaceSettingsSave(portalClient);
}

bool CanModifyWorkspaceSettings(PortalClient& portalClient, const QString& workspaceID) {
  try {
    const QString id = workspaceID.trimmed();
    if (portalClient.portal().UsingOfflineCache() || !AccessValidated(portalClient) || id.isEmpty()) return false;
    if (!Connection::sameID(id, Connection::selectedID(portalClient))) return false;
    const auto reply = WorkspaceSettings(portalClient);
    return WorkspaceResponseMatches(reply, id) && reply->value("can_manage").toBool(false);
  } catch (const std::exception&) {
    return false;
  }
}

QString WorkspaceMeasurementCondition() {
  const auto tolerances = T7NCM::defaultTolerance();
  if (!tolerances) return QStringLiteral("M0");
  return conditionOf(T7NCM::MeasurementModeToString(tolerances->defaultMCondition).trimmed().toUpper());
}

QString SettingsMeasurementCondition(const std::optional<QJsonObject>& settings) {
  if (!settings) return WorkspaceMeasurementCondition();
  const QJsonValue inner = settings->value("settings");
  const QJsonObject members = inner.isObject() ? inner.toObject() : *settings;
  const auto mode = textMember(members, "measurement_mode", WorkspaceMeasurementCondition());
  return mode ? conditionOf(mode->trimmed().toUpper()) : WorkspaceMeasurementCondition();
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

void QueueWorkspaceSettingsSave(PortalClient& portalClient) {
  const auto workspace = portalClient.portal().SelectedWorkspace();
  if (!workspace || !CanModifyWorkspaceSettings(portalClient, workspace->ID)) return;
  const QJsonObject payload = CurrentWorkspaceSettingsPayload();
  const bool conditionChanged =
      SettingsMeasurementCondition(WorkspaceSettings(portalClient)) != SettingsMeasurementCondition(payload);
  keepUnansweredChange(portalClient, workspace->ID, payload);
  {
    std::lock_guard guard(saves(portalClient).mutex);
    saves(portalClient).pending = payload;
    saves(portalClient).pendingWorkspaceID = workspace->ID;
  }
  // The library files follow the new condition at once, not only once the portal has answered.
  RefreshLocalLibrariesForWorkspaceSettings(portalClient, conditionChanged);
  BeginWorkspaceSettingsSave(portalClient);
}

void RefreshLocalLibrariesForWorkspaceSettings(PortalClient& portalClient, bool colourStandardChanged) {
  auto& connection = portalClient.state();
  try {
    if (colourStandardChanged) {
      connection.reconciliationRequired = true;
      ReconcilePortalLibraries(portalClient);
      connection.reconciliationRequired = false;
    }
    SpotLibraryListBox::RefreshForWorkspaceSettings();
    MainGUI::ping();
  } catch (const std::exception& error) {
    connection.reconciliationRequired = false;
    qWarning().noquote() << "The library lists could not follow the workspace settings:" << error.what();
  }
}

void BeginWorkspaceSettingsSave(PortalClient& portalClient) {
  if (IsShuttingDown(portalClient) || portalClient.state().worker) return;
  {
    std::lock_guard guard(saves(portalClient).mutex);
    if (!saves(portalClient).pending) return;
    saves(portalClient).running = std::exchange(saves(portalClient).pending, std::nullopt);
    saves(portalClient).runningWorkspaceID = std::exchange(saves(portalClient).pendingWorkspaceID, QString());
    saves(portalClient).reply.reset();
    saves(portalClient).unanswered = false;
    saves(portalClient).mayHaveBeenSaved.clear();
  }
  Initialize(portalClient);  // here, not on the worker: making the sign-in authority reads the preferences
  auto* worker = new QVDPortalWorker(QVDPortalWorker::WorkTypes::SettingsSave, portalClient);
  worker->Job = [](QVDPortalWorker& self, QString& message) { return saveWorkspaceSettings(self.Client, message); };
  portalClient.state().worker = worker;
  worker->start();
}

void Connection::finishWorkspaceSettingsSave(const QVDPortalWorker& worker) {
  PortalClient& portalClient = worker.Client;
  std::optional<QJsonObject> reply;
  QString id;
  bool newerChangePending = false;
  bool unanswered = false;
  QString mayHaveBeenSaved;
  {
    std::lock_guard guard(saves(portalClient).mutex);
    mayHaveBeenSaved = std::exchange(saves(portalClient).mayHaveBeenSaved, QString());
    reply = std::exchange(saves(portalClient).reply, std::nullopt);
    id = std::exchange(saves(portalClient).runningWorkspaceID, QString());
    saves(portalClient).running.reset();
    newerChangePending = saves(portalClient).pending.has_value();
    unanswered = saves(portalClient).unanswered;
  }
  // Answered, by taking it or by refusing it: a refused change is not offered again.
  if (!newerChangePending && (worker.Succeeded || !unanswered)) forgetUnansweredChange(portalClient, id);
  if (!worker.Succeeded && !mayHaveBeenSaved.isEmpty()) {
    // The change is kept and goes again with the next sync (the same values set again, harmless
    // if the portal took them). No sync is started here: one to a portal that takes the change
    // but never answers it would repeat this box at every time-out.
    T7NApp::T7NMessageBox(QStringLiteral("The portal did not confirm the workspace settings."), mayHaveBeenSaved);
    return;
  }
  if (!worker.Succeeded) {
    T7NApp::T7NMessageBox(QStringLiteral("The workspace settings could not be saved."),
                          QStringLiteral("Choose Refresh access and try again."));
    return;
  }
  bool colourStandardChanged = false;
  // A reply to a workspace no longer selected belongs to nothing on screen.
  if (reply && sameID(id, selectedID(portalClient))) {
    ContentReplies replies = heldReplies(portalClient);
    colourStandardChanged = SettingsMeasurementCondition(replies.settings) != SettingsMeasurementCondition(reply);
    replies.settings = reply;
    holdReplies(portalClient, replies);
    SaveContentSnapshot(portalClient);
  }
  // A change made while this save ran is already in force here and goes next; applying this
  // older answer now would undo it on screen, and for good should that save fail.
  if (!newerChangePending && WorkspaceResponseMatches(WorkspaceSettings(portalClient), selectedID(portalClient)))
    ApplyWorkspaceSettingsToApplication(portalClient);
  RefreshLocalLibrariesForWorkspaceSettings(portalClient, colourStandardChanged);
}

void Connection::discardPendingWorkspaceSettings(PortalClient& portalClient) {
  QString dropped;
  {
    std::lock_guard guard(saves(portalClient).mutex);
    saves(portalClient).pending.reset();
    dropped = std::exchange(saves(portalClient).pendingWorkspaceID, QString());
  }
  // The workspace left takes its own settings again when it is chosen anew.
  if (!dropped.isEmpty()) forgetUnansweredChange(portalClient, dropped);
}

}  // namespace QVDPortal
