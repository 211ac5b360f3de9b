// The workspace colour-library changes of the library store, sent to the portal, and the held
// colour-library list kept in step with them.

#include "portal/QVDPortalLibraries.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <mutex>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "library_store/SpotColorLibrary.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalCreationLookup.h"
#include "portal/QVDPortalManagedLibraries.h"
#include "portal/QVDPortalUnansweredChanges.h"
#include "portal_cache/QVDCache.h"

namespace QVDPortal {


namespace {

const QString kSignInRequired = QStringLiteral("Sign-in is required.");
const QString kReadOnly = QStringLiteral("This workspace library is read-only for the signed-in account.");
const QString kColourIncomplete = QStringLiteral("The workspace color is incomplete.");
const QString kNotLab = QStringLiteral("The workspace color could not be converted to Lab.");

// Runs a change with the error cleared first; whatever it raises becomes its message. The
// portal holds these changes: one it did not answer is not kept to be sent later, and its
// message asks for another try.
template <typename Result, typename Operation>
Result guarded(QString& error, Result failed, Operation operation) {
  error.clear();
  try {
    Result result = operation();
    error = QVDAPIClient::ForChangeNotMade(error, QStringLiteral("The library was not changed."));
    return result;
  } catch (const std::exception& failure) {
    error = QString::fromUtf8(failure.what());
    return failed;
  }
}

// An id as one path segment: "/" or "?" in it must not open another segment or the query.
QString segment(const QString& id) { return QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(id.trimmed())); }
QString librariesPath(const QString& workspaceID) {
  return QStringLiteral("/v1/workspaces") + segment(workspaceID) + QStringLiteral("/color-libraries");
}
QString libraryPath(const QString& workspaceID, const QString& libraryID) {
  return librariesPath(workspaceID) + segment(libraryID);
}
QString coloursPath(const QString& workspaceID, const QString& libraryID) {
  return libraryPath(workspaceID, libraryID) + QStringLiteral("/colors");
}
QString colourPath(const QString& workspaceID, const QString& libraryID, const QString& colourID) {
  return coloursPath(workspaceID, libraryID) + segment(colourID);
}

void keepReasonCode(PortalClient& portalClient, const QString& code) {
  std::lock_guard guard(portalClient.state().reasonCodeMutex);
  portalClient.state().libraryReasonCode = code;
}

enum class Method { Post, Patch, Delete };

QByteArray changeOf(Method method, const QString& path, const QJsonObject& body) {
  return QByteArray::number(int(method)) + ' ' + path.toUtf8() + '\n' + QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QString account(PortalClient& portalClient) { return portalClient.portal().AuthenticatedUserID(); }

// Looks for a creation sent before whose answer never came; empty for a change that is no
// creation.
using Lookup = std::function<CreationLookup::Outcome(QVDAPIClient& client, QString& error)>;

// Sends one change with the client; a failure leaves the client's text in the error and its
// reason code in the module. A change whose answer was lost may have been made: the user is
// told so, and the sync that starts brings the library in line with what the portal holds. A
// creation sent before without an answer (in this run or an earlier one) is looked for on the
// portal first, and taken as made when it is there: the key alone keeps it single only on a
// portal that holds keys.
std::optional<QJsonObject> send(PortalClient& portalClient, QVDAPIClient& client, Method method, const QString& path, const QJsonObject& body,
                                QString& error, const Lookup& lookup = {}) {
  const QByteArray change = changeOf(method, path, body);
  const auto [key, sentBefore] = UnansweredChanges::KeyOf(account(portalClient), change);
  if (sentBefore && lookup) {
    const CreationLookup::Outcome found = lookup(client, error);
    if (found.made) {
      UnansweredChanges::Answered(account(portalClient), change);
      return found.made;
    }
    if (found.unanswered) {
      error = QVDAPIClient::ForChangeNotMade(error, QStringLiteral("The change was not sent again."));
      return std::nullopt;
    }
  }
  std::optional<QJsonObject> reply;
  switch (method) {
  case Method::Post:
    client.IdempotencyKey = key;
    reply = client.Post(path, body, error);
    client.IdempotencyKey.clear();  // the key is this change's, not the client's next request's
    break;
  case Method::Patch: reply = client.Patch(path, body, error); break;
  case Method::Delete: reply = client.Delete(path, error); break;
  }
  // Answered, or never sent: either way the portal did not take it unseen.
  if (client.LastHTTPStatusCode != 0 || !client.AnswerLost()) UnansweredChanges::Answered(account(portalClient), change);
  // Once a library or colour is deleted, the same creation made again beside it is a new one:
  // the key of an earlier, unanswered one would have the portal answer with what was deleted.
  if (reply && method == Method::Delete)
    UnansweredChanges::ForgetUnder(account(portalClient), path.left(path.lastIndexOf(QLatin1Char('/'))).toUtf8());
  // A delete sent again finds nothing where the first, unanswered, was made after all.
  if (!reply && method == Method::Delete && sentBefore && client.LastHTTPStatusCode == 404) {
    error.clear();
    return QJsonObject{{"deleted", true}};
  }
  if (!reply) keepReasonCode(portalClient, client.LastReasonCode);
  if (!reply && client.AnswerLost()) {
    error = client.ForChangeMaybeMade(
        QStringLiteral("The library will show what the portal holds after the next synchronization: look at it once "
                       "the title bar says \"Data synchronized\", and make the change again only if it is missing."));
    Connection::startBackgroundRefresh(portalClient);
  }
  return reply;
}

// Sends one change to the workspace's libraries when the account may make it.
std::optional<QJsonObject> change(PortalClient& portalClient, const QString& workspaceID, Method method, const QString& path,
                                  const QJsonObject& body, QString& error, const Lookup& lookup = {}) {
  auto client = WorkspaceLibraryMutationClient(portalClient, workspaceID, error);
  if (!client) return std::nullopt;
  return send(portalClient, *client, method, path, body, error, lookup);
}

QJsonObject named(const QString& name) { return {{"display_name", name.trimmed()}}; }

// The workspace that new libraries go to: the selected one, online, with its content held.
QString libraryWorkspaceID(PortalClient& portalClient) {
  PortalState& portal = portalClient.portal();
  const QString selected = Connection::selectedID(portalClient);
  return !portal.UsingOfflineCache() && portal.WorkspaceContentIsBoundTo(selected) ? selected : QString();
}

// Edits the held colour-library list of the workspace and stores the offline snapshot with it.
template <typename Edit>
void editHeldLibraries(PortalClient& portalClient, const QString& workspaceID, Edit edit) {
  ContentReplies replies = Connection::heldReplies(portalClient);
  if (!WorkspaceResponseMatches(replies.colorLibraries, workspaceID)) return;
  QJsonArray libraries = replies.colorLibraries->value("libraries").toArray();
  edit(libraries);
  replies.colorLibraries->insert("libraries", libraries);
  Connection::holdReplies(portalClient, replies);
  SaveContentSnapshot(portalClient);
}

void removeLibrary(QJsonArray& libraries, const QString& libraryID) {
  for (qsizetype i = libraries.size() - 1; i >= 0; --i) {
    if (Connection::sameID(libraries[i].toObject().value("library_id").toString().trimmed(), libraryID.trimmed()))
      libraries.removeAt(i);
  }
}

bool allFinite(const QList<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); });
}

// L*, a*, b* of a Lab colour, or of a spectral one under the illuminant and observer; none when
// they cannot be had as finite numbers, which is all JSON can carry.
std::optional<QList<double>> labValues(const CMColor& colour, const QString& illuminant, const QString& observer) {
  QList<double> values = colour.GetCoordinates();
  if (const auto* spectral = dynamic_cast<const cmSpectral*>(&colour)) {
    if (values.isEmpty() || !allFinite(values)) return std::nullopt;
    try {
      values = spectral->ToLab(illuminant, observer)->GetCoordinates();
    } catch (const std::exception&) {
      return std::nullopt;  // no weighting table for that illuminant and observer
    }
  }
  if (values.size() != 3 || !allFinite(values)) return std::nullopt;
  return values;
}

QString orDefault(const QString& text, const char* fallback) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() ? QString::fromLatin1(fallback) : trimmed;
}

QString measurementCondition(const QString& mode) {
  const QString condition = mode.trimmed().toUpper();
  return condition == QLatin1String("M1") || condition == QLatin1String("M2") ? condition : QStringLiteral("M0");
}

// Every file the content sync built of a deleted library but the registered one, which its
// deleter closes before removing it.
void removeGeneratedFiles(const QVDCache& cache, const QString& libraryID) {
  const QString registered = SpotColorLibrary::RegisteredPortalLibraryFile(libraryID);
  for (const QString& revision : cache.ManagedLibraryGeneratedRevisions(libraryID)) {
    if (registered.isEmpty() || !SpotColorLibrary::SameFile(cache.ManagedLibraryGeneratedFile(libraryID, revision), registered))
      cache.RemoveManagedLibraryGenerated(libraryID, revision);
  }
}

bool CanModifyWorkspaceLibraries(PortalClient& portalClient, const QString& workspaceID);

}  // namespace

std::optional<QVDAPIClient> WorkspaceLibraryMutationClient(PortalClient& portalClient, const QString& workspaceID, QString& error) {
  if (portalClient.portal().AuthenticatedUserID().isEmpty()) {
    error = kSignInRequired;
    return std::nullopt;
  }
  if (!CanModifyWorkspaceLibraries(portalClient, workspaceID)) {
    error = kReadOnly;
    return std::nullopt;
  }
  // An access token that ran out while the user worked would have the portal refuse the change.
  if (!Auth(portalClient).Refresh(error)) return std::nullopt;
  QVDAPIClient client = CreateAPIClient(portalClient);
  if (client.AccessToken.trimmed().isEmpty()) {
    error = kSignInRequired;
    return std::nullopt;
  }
  return client;
}

std::optional<QJsonObject> WorkspaceColorPayload(const std::shared_ptr<const CMColor>& colour, QString& error) {
  const auto* lab = dynamic_cast<const CMLab*>(colour.get());
  const auto* spectral = dynamic_cast<const cmSpectral*>(colour.get());
  if (!lab && !spectral) {
    error = QStringLiteral("Only Lab or spectral colors can be saved to a workspace library.");
    return std::nullopt;
  }
  const QString illuminant = orDefault(lab ? lab->Illuminant() : spectral->DefaultIll, "D50");
  const QString observer = orDefault(lab ? lab->Observer() : spectral->DefaultObs, "2");
  const auto values = labValues(*colour, illuminant, observer);
  if (!values) {
    error = kNotLab;
    return std::nullopt;
  }
  QJsonObject payload = named(colour->name);
  payload.insert("l_value", values->at(0));
  payload.insert("a_value", values->at(1));
  payload.insert("b_value", values->at(2));
  payload.insert("illuminant", illuminant);
  payload.insert("observer", observer);
  payload.insert("measurement_condition", measurementCondition(lab ? lab->MeasurementMode : spectral->MeasurementMode));
  if (spectral) {
    QJsonArray reflectances;
    for (double reflectance : colour->GetCoordinates()) reflectances.append(reflectance);
    payload.insert("spectral_values", reflectances);
  }
  if (!colour->Comment.trimmed().isEmpty()) payload.insert("notes", colour->Comment);
  return payload;
}

QString LastLibraryReasonCode(PortalClient& portalClient) {
  std::lock_guard guard(portalClient.state().reasonCodeMutex);
  return portalClient.state().libraryReasonCode;
}

// The calls the portal state offers the library store (PortalState::CanModifyWorkspaceLibraries and
// its neighbours, where they are declared), installed by InstallWorkspaceLibraryCalls.
namespace {

bool CanModifyWorkspaceLibraries(PortalClient& portalClient, const QString& workspaceID) {
  try {
    PortalState& portal = portalClient.portal();
    const QString id = workspaceID.trimmed();
    if (id.isEmpty() || portal.AuthenticatedUserID().isEmpty() || portal.UsingOfflineCache()) return false;
    if (!Connection::sameID(id, Connection::selectedID(portalClient))) return false;
    const auto libraries = WorkspaceColorLibrariesResponse(portalClient);
    return WorkspaceResponseMatches(libraries, id) && libraries->value("can_modify_libraries").toBool(false);
  } catch (const std::exception&) {
    return false;
  }
}

std::optional<QJsonObject> CreateWorkspaceLibrary(PortalClient& portalClient, const QString& name, QString& error) {
  return guarded(error, std::optional<QJsonObject>(), [&]() -> std::optional<QJsonObject> {
    const QString workspaceID = libraryWorkspaceID(portalClient);
    if (workspaceID.isEmpty()) {
      error = QStringLiteral("Select an online workspace before creating a library.");
      return std::nullopt;
    }
    if (name.trimmed().isEmpty()) {
      error = QStringLiteral("The workspace library name is incomplete.");
      return std::nullopt;
    }
    const QString path = librariesPath(workspaceID);
    const auto reply = change(portalClient, workspaceID, Method::Post, path, named(name), error, [&](QVDAPIClient& client, QString& e) {
      return CreationLookup::Library(client, path, named(name), e);
    });
    if (!reply) return std::nullopt;
    QJsonObject library = reply->value("library").toObject();
    if (library.value("library_id").toString().trimmed().isEmpty()) {
      error = QStringLiteral("The portal did not return the created workspace library.");
      return std::nullopt;
    }
    library.insert("workspace_id", workspaceID);
    library.insert("color_count", 0);
    editHeldLibraries(portalClient, workspaceID, [&](QJsonArray& libraries) {
      removeLibrary(libraries, library.value("library_id").toString());
      libraries.append(library);
    });
    return library;
  });
}

bool DeleteWorkspaceLibrary(PortalClient& portalClient, const QString& workspaceID, const QString& libraryID, QString& error) {
  return guarded(error, false, [&] {
    if (libraryID.trimmed().isEmpty()) {
      error = QStringLiteral("The workspace library is incomplete.");
      return false;
    }
    if (!change(portalClient, workspaceID, Method::Delete, libraryPath(workspaceID, libraryID), {}, error)) return false;
    editHeldLibraries(portalClient, workspaceID, [&](QJsonArray& libraries) { removeLibrary(libraries, libraryID); });
    // The copy the content sync built of the library goes from the lists now, not at the end of
    // the next sync, so that its name is free again at once; the files of its earlier revisions
    // go with it. The registered one is its deleter's, which closes it first.
    PortalState& portal = portalClient.portal();
    portal.LibrarySelectionChanged();
    if (const auto cache = portal.Cache()) removeGeneratedFiles(*cache, libraryID);
    Connection::startBackgroundRefresh(portalClient);
    return true;
  });
}

bool RenameWorkspaceLibrary(PortalClient& portalClient, const QString& workspaceID, const QString& libraryID, const QString& newName,
                            QString& error) {
  return guarded(error, false, [&] {
    if (libraryID.trimmed().isEmpty() || newName.trimmed().isEmpty()) {
      error = QStringLiteral("The workspace library name is incomplete.");
      return false;
    }
    if (!change(portalClient, workspaceID, Method::Patch, libraryPath(workspaceID, libraryID), named(newName), error)) return false;
    Connection::startBackgroundRefresh(portalClient);
    return true;
  });
}

std::optional<QJsonObject> CreateWorkspaceColor(PortalClient& portalClient, const QString& workspaceID, const QString& libraryID,
                                                const std::shared_ptr<const CMColor>& colour, QString& error) {
  return guarded(error, std::optional<QJsonObject>(), [&]() -> std::optional<QJsonObject> {
    if (libraryID.trimmed().isEmpty() || !colour || colour->name.trimmed().isEmpty()) {
      error = kColourIncomplete;
      return std::nullopt;
    }
    auto client = WorkspaceLibraryMutationClient(portalClient, workspaceID, error);
    if (!client) return std::nullopt;
    const auto payload = WorkspaceColorPayload(colour, error);
    if (!payload) return std::nullopt;
    const QString path = coloursPath(workspaceID, libraryID);
    const auto reply = send(portalClient, *client, Method::Post, path, *payload, error, [&](QVDAPIClient& asking, QString& e) {
      return CreationLookup::Colour(asking, path, *payload, e);
    });
    if (!reply) return std::nullopt;
    if (!reply->value("color").isObject()) {
      error = QStringLiteral("The portal did not return the saved workspace color.");
      return std::nullopt;
    }
    return reply->value("color").toObject();
  });
}

bool DeleteWorkspaceColor(PortalClient& portalClient, const QString& workspaceID, const QString& libraryID, const QString& colourID,
                          QString& error) {
  return guarded(error, false, [&] {
    if (libraryID.trimmed().isEmpty() || colourID.trimmed().isEmpty()) {
      error = kColourIncomplete;
      return false;
    }
    if (!change(portalClient, workspaceID, Method::Delete, colourPath(workspaceID, libraryID, colourID), {}, error)) return false;
    Connection::startBackgroundRefresh(portalClient);
    return true;
  });
}

bool RenameWorkspaceColor(PortalClient& portalClient, const QString& workspaceID, const QString& libraryID, const QString& colourID,
                          const QString& newName, QString& error) {
  return guarded(error, false, [&] {
    if (libraryID.trimmed().isEmpty() || colourID.trimmed().isEmpty() || newName.trimmed().isEmpty()) {
      error = QStringLiteral("The workspace color name is incomplete.");
      return false;
    }
    const QString path = colourPath(workspaceID, libraryID, colourID);
    if (!change(portalClient, workspaceID, Method::Patch, path, named(newName), error)) return false;
    Connection::startBackgroundRefresh(portalClient);
    return true;
  });
}

}  // namespace

namespace {

constexpr qsizetype kMaxSourceFileName = 255;

std::optional<QJsonArray> importPayloads(PortalClient& portalClient, const QList<std::shared_ptr<CMColor>>& colours, QString& error) {
  QJsonArray payloads;
  for (const auto& colour : colours) {
    const auto payload = colour ? WorkspaceColorPayload(colour, error) : std::nullopt;
    if (!payload) {
      if (error.trimmed().isEmpty()) error = QStringLiteral("A color in the workspace library could not be prepared.");
      return std::nullopt;
    }
    payloads.append(*payload);
  }
  return payloads;
}

void setHeldColourCount(PortalClient& portalClient, const QString& workspaceID, const QString& libraryID, qint64 count) {
  editHeldLibraries(portalClient, workspaceID, [&](QJsonArray& libraries) {
    for (qsizetype i = 0; i < libraries.size(); ++i) {
      QJsonObject library = libraries[i].toObject();
      if (!Connection::sameID(library.value("library_id").toString().trimmed(), libraryID.trimmed())) continue;
      library.insert("color_count", count);
      libraries[i] = library;
    }
  });
}

}  // namespace

std::optional<QJsonObject> ImportWorkspaceColors(PortalClient& portalClient, const QString& workspaceID, const QString& libraryID,
                                                 const QList<std::shared_ptr<CMColor>>& colours,
                                                 const QString& sourceFile, QString& error) {
  return guarded(error, std::optional<QJsonObject>(), [&]() -> std::optional<QJsonObject> {
    if (workspaceID.trimmed().isEmpty() || libraryID.trimmed().isEmpty() || colours.isEmpty() ||
        colours.size() > kMaxImportedColors) {
      error = QStringLiteral("The workspace library import is incomplete.");
      return std::nullopt;
    }
    auto client = WorkspaceLibraryMutationClient(portalClient, workspaceID, error);
    if (!client) return std::nullopt;
    const auto payloads = importPayloads(portalClient, colours, error);
    if (!payloads) return std::nullopt;
    QJsonObject body{{"colors", *payloads}};
    const QString source = sourceFile.trimmed().left(kMaxSourceFileName);
    if (!source.isEmpty()) body.insert("source_file", source);
    const QString path = libraryPath(workspaceID, libraryID) + QStringLiteral("/imports/normalized");
    const auto reply = send(portalClient, *client, Method::Post, path, body, error, [&](QVDAPIClient& asking, QString& e) {
      return CreationLookup::Import(asking, coloursPath(workspaceID, libraryID), libraryID, *payloads, e);
    });
    if (!reply) return std::nullopt;
    const qint64 imported = reply->value("imported_count").toInteger(0);
    if (imported != colours.size()) {
      error = QStringLiteral("The portal confirmed %1 of %2 imported colors.").arg(imported).arg(colours.size());
      return std::nullopt;
    }
    setHeldColourCount(portalClient, workspaceID, libraryID, imported);
    Connection::startBackgroundRefresh(portalClient);
    return reply;
  });
}

void InstallWorkspaceLibraryCalls(PortalClient& portalClient) {
  PortalClient* const client = &portalClient;
  portalClient.portal().setWorkspaceLibraryCalls({
      .CanModifyWorkspaceLibraries = [client](const QString& workspaceID) {
        return CanModifyWorkspaceLibraries(*client, workspaceID);
      },
      .CreateWorkspaceLibrary = [client](const QString& name, QString& error) {
        return CreateWorkspaceLibrary(*client, name, error);
      },
      .DeleteWorkspaceLibrary = [client](const QString& workspaceID, const QString& libraryID, QString& error) {
        return DeleteWorkspaceLibrary(*client, workspaceID, libraryID, error);
      },
      .RenameWorkspaceLibrary = [client](const QString& workspaceID, const QString& libraryID, const QString& newName,
                                         QString& error) {
        return RenameWorkspaceLibrary(*client, workspaceID, libraryID, newName, error);
      },
      .CreateWorkspaceColor = [client](const QString& workspaceID, const QString& libraryID,
                                       const std::shared_ptr<const CMColor>& colour, QString& error) {
        return CreateWorkspaceColor(*client, workspaceID, libraryID, colour, error);
      },
      .DeleteWorkspaceColor = [client](const QString& workspaceID, const QString& libraryID, const QString& colourID,
                                       QString& error) {
        return DeleteWorkspaceColor(*client, workspaceID, libraryID, colourID, error);
      },
      .RenameWorkspaceColor = [client](const QString& workspaceID, const QString& libraryID, const QString& colourID,
                                       const QString& newName, QString& error) {
        return RenameWorkspaceColor(*client, workspaceID, libraryID, colourID, newName, error);
      },
      .BeginBackgroundRefresh = [client] { Connection::startBackgroundRefresh(*client); },
      .ReconcilePortalLibraries = [client] { ReconcilePortalLibraries(*client); },
  });
}

}  // namespace QVDPortal
