#pragma once

#include <QJsonObject>
#include <QString>

// What the stand-in makes of a QC-job upload's body (PROTOCOL.md, "QC jobs"): shared by its upload
// route and by the seeding of a data file with a history's jobs, so that a seeded job is the one
// an upload would have left.
namespace PortalStandInJobUpload {

// Why the body cannot be stored; empty when it can.
QString invalidBody(const QJsonObject& body);
// The full record the workspace keeps of the body uploaded by that account: a new job id, revision
// 1 and the current time as its change time.
QJsonObject recordOf(const QString& workspaceID, const QString& account, const QString& email, const QJsonObject& body);

}  // namespace PortalStandInJobUpload
