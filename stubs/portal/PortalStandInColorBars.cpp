// The stand-in portal's colour bars: the catalogue pages, one record and the upload
// (PROTOCOL.md, "Colour bars").
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <utility>

#include "PortalStandIn.h"

namespace {

// Both the page size when the query names none and the ceiling for a larger one: limit=500 is
// answered with at most 100 entries and "limit" 100.
constexpr qint64 kCatalogueLimit = 100;

QJsonObject refusal(const QString& reasonCode, const QString& message) {
  return {{"reason_code", reasonCode}, {"message", message}};
}

// A whole number of at least `least`, the default when absent; none when it is anything else.
std::optional<qint64> queryNumber(const QUrlQuery& query, const QString& key, qint64 fallback, qint64 least) {
  if (!query.hasQueryItem(key)) return fallback;
  // toLongLong leaves this false for text, an empty value, a fraction or a number beyond 64 bits,
  // so "limit=1.5" is refused instead of falling back to the default.
  bool whole = false;
  const qint64 number = query.queryItemValue(key).toLongLong(&whole);
  if (!whole || number < least) return std::nullopt;
  return number;
}

// Names and ids are counted in characters, as the portal counts them.
qint64 characters(const QString& text) { return text.trimmed().toUcs4().size(); }

// JSON numbers arrive as doubles, so a whole one is recognised by surviving the cast to an integer
// and back: 12.0 passes, while 12.5 becomes 12 and fails. The isDouble test turns away numbers
// written as strings.
bool wholeIn(const QJsonValue& value, qint64 least, qint64 most) {
  const double number = value.toDouble(-1);
  return value.isDouble() && number == double(qint64(number)) && number >= least && number <= most;
}

// Why an upload is refused; empty when it is accepted.
QString uploadRefusal(const QJsonObject& body) {
  // A missing member or one that is no string reads as empty text, so the lower bounds below
  // refuse it as well.
  const qint64 name = characters(body.value("display_name").toString());
  const qint64 source = characters(body.value("source_id").toString());
  if (name < 1 || name > 160) return QStringLiteral("The display name must have 1 to 160 characters.");
  if (source < 1 || source > 200) return QStringLiteral("The source id must have 1 to 200 characters.");
  if (body.value("source_app").toString().trimmed().isEmpty()) return QStringLiteral("The source app is required.");
  const QJsonObject definition = body.value("definition").toObject();
  // The range 1 to 1 admits schema version 1 alone. Patches need only be an array here; their
  // content is not looked at.
  if (!body.value("definition").isObject() || !wholeIn(definition.value("schema_version"), 1, 1) ||
      !wholeIn(definition.value("rows"), 1, 64) || !definition.value("tolerances").isObject() ||
      !definition.value("patches").isArray()) {
    return QStringLiteral("The definition is invalid.");
  }
  return {};
}

// Works on its own copy, so the caller's record keeps its definition. Only the catalogue pages
// leave it out; the answers for one record and for an upload carry it.
QJsonObject catalogueEntry(QJsonObject record) {
  record.remove("definition");
  return record;
}

}  // namespace

void PortalStandIn::handleColorBars(const QString& route, const QStringList& parts, const Request& request,
                                    const QString& account, const PortalStandInStore::Member&, QTcpSocket* socket,
                                    const QString& swapWorkspace) {
  // The path's segments: index 2 is the workspace, and index 4, read only on the single-record
  // route, is the colour bar's id.
  const QString workspaceID = parts[2];
  if (route == QLatin1String(kColorBarsPost)) {
    uploadColorBar(workspaceID, request, account, socket, swapWorkspace);
    return;
  }
  if (route == QLatin1String(kColorBar)) {
    // The id is percent-decoded before the lookup, so "a%20b" in the path finds the record kept as
    // "a b".
    const auto record = mStore->colorBar(workspaceID, QUrl::fromPercentEncoding(parts[4].toUtf8()));
    if (!record) {
      replyJson(socket, 404, refusal("NOT_FOUND", QStringLiteral("The color bar was not found.")));
      return;
    }
    replyJson(socket, 200, {{"workspace_id", workspaceID}, {"color_bar", *record}}, swapWorkspace);
    return;
  }
  answerColorBarPage(workspaceID, request, socket, swapWorkspace);
}

void PortalStandIn::answerColorBarPage(const QString& workspaceID, const Request& request, QTcpSocket* socket,
                                       const QString& swapWorkspace) {
  const QUrlQuery query(QUrl(request.path).query());
  const auto limit = queryNumber(query, "limit", kCatalogueLimit, 1);
  const auto offset = queryNumber(query, "offset", 0, 0);
  if (!limit || !offset) {
    replyJson(socket, 400, refusal("VALIDATION_FAILED", QStringLiteral("The offset must be a whole number of 0 or "
                                                                       "more and the limit one of 1 or more.")));
    return;
  }
  const qint64 pageSize = std::min(*limit, kCatalogueLimit);
  const QList<QJsonObject> bars = mStore->colorBars(workspaceID);
  // The exchange reads the fault and clears it, so it strikes one page only. It comes after the
  // checks above, so a refused request leaves the fault armed for the next.
  const bool empty = std::exchange(mEmptyPageNext, false);
  QJsonArray entries;
  QStringList onPage;
  // An offset at or past the end gives an empty page with the true total, not an error. With
  // offset 40 and page size 100, the indexes 40 to 139 are taken, as far as they exist.
  for (qint64 i = *offset; !empty && i < bars.size() && i < *offset + pageSize; ++i) {
    entries << catalogueEntry(bars[i]);
    onPage << bars[i].value("color_bar_id").toString();
  }
  // The empty page must claim that more follows: with 3 bars, offset 0 and page size 100 the total
  // becomes max(3, 101) = 101.
  qint64 total = empty ? std::max<qint64>(bars.size(), *offset + pageSize + 1) : bars.size();
  if (std::exchange(mTotalShiftNext, false)) ++total;
  replyJson(socket, 200,
            {{"workspace_id", workspaceID},
             {"offset", *offset},
             {"limit", pageSize},
             {"total", total},
             {"color_bars", entries}},
            swapWorkspace);
  // As another user's edit right after the page was read.
  if (std::exchange(mBumpRevisionNext, false)) {
    // The entries were copied before this edit, so the client holds revisions that are already
    // outdated. After an empty page there are no ids here, and the fault is used up without
    // effect.
    for (const QString& id : onPage) mStore->editColorBar(workspaceID, id, {});
  }
}

void PortalStandIn::uploadColorBar(const QString& workspaceID, const Request& request, const QString& account,
                                   QTcpSocket* socket, const QString& swapWorkspace) {
  // A body that does not parse becomes an empty object, which the display name check then refuses.
  const QJsonObject body = QJsonDocument::fromJson(request.body).object();
  const QString refused = uploadRefusal(body);
  if (!refused.isEmpty()) {
    replyJson(socket, 400, refusal("VALIDATION_FAILED", refused));
    return;
  }
  int status = 200;
  // Source app and source id together identify an upload. A repeat is answered with the record
  // already kept and status 200, the rest of its body unused; a new one is stored and gets 201.
  auto record = mStore->colorBarOfSource(workspaceID, body.value("source_app").toString(),
                                         body.value("source_id").toString());
  if (!record) {
    record = mStore->addColorBar(workspaceID, body, account);
    status = 201;
  }
  // Tested after the store has the record, so the client loses the answer but not the upload, and
  // its retry takes the 200 path above. The abort waits for the event loop, and with the socket as
  // context it is dropped if the socket is destroyed first.
  if (std::exchange(mDropAfterStoreNext, false)) {
    QTimer::singleShot(0, socket, [socket] { socket->abort(); });
    return;
  }
  replyJson(socket, status, {{"workspace_id", workspaceID}, {"color_bar", *record}}, swapWorkspace);
}
