// The server client's operations on the colours of one server library: list, fetch one, add and
// delete.

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "platform/JsonCount.h"
#include "platform/T7NPrivacy.h"
#include "library_server/ServerReply.h"
#include "library_server/T7NServerSocket.h"

namespace {

// One entry of a colour list as a Lab colour; none for a value that is no colour at all (a
// coordinate that is not a finite number).
std::shared_ptr<CMLab> listedColour(const QJsonObject& entry) {
  using ServerReply::number;
  using ServerReply::text;
  const double L = number(entry, QStringLiteral("l"), 0);
  const double a = number(entry, QStringLiteral("a"), 0);
  const double b = number(entry, QStringLiteral("b"), 0);
  const QString name = text(entry, QStringLiteral("name"), QStringLiteral("N/A"));
  if (!std::isfinite(L) || !std::isfinite(a) || !std::isfinite(b)) {
    qWarning().noquote() << "The server's colour" << name << "was left out: a coordinate is not a finite number.";
    return nullptr;
  }
  auto colour = std::make_shared<CMLab>(L, a, b, text(entry, QStringLiteral("i"), QStringLiteral("D50")),
                                        text(entry, QStringLiteral("o"), QStringLiteral("2")));
  colour->name = name;
  colour->MeasurementMode = text(entry, QStringLiteral("m"), QStringLiteral("M0"));
  return colour;
}

QByteArray jsonText(const QJsonArray& array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); }

// The list's plain text may take this many bytes; enciphered, in its reply, twice that.
qint64 plainListBytes() {
  const T7NServerSocket::Settings limits = T7NServerSocket::settings();
  const qint64 most = std::numeric_limits<qint64>::max() / 4;
  return limits.colourListLimit > most / std::max<qint64>(limits.listedColourBytes, 1)
             ? most
             : limits.colourListLimit * limits.listedColourBytes;
}

const QString kTooManyTitle = QStringLiteral("Too many colors");
const QString kDamagedListTitle = QStringLiteral("Damaged color list");

QString raiseToRead(const QString& reason) {
  return reason + QStringLiteral(" Raise the setting \u201C%1\u201D to read it.")
                      .arg(QLatin1String(T7NServerSocket::kColourListLimitSetting));
}

QString tooManyColours(const QString& library, qint64 colours) {
  return raiseToRead(QStringLiteral("The library \u201C%1\u201D holds %2 colors, more than the %3 a server's list may give.")
                         .arg(library)
                         .arg(colours)
                         .arg(T7NServerSocket::settings().colourListLimit));
}

QString tooLongList(const QString& library) {
  return raiseToRead(QStringLiteral("The color list of the library \u201C%1\u201D is longer than the %2 colors a server's "
                                    "list may give can take.")
                         .arg(library)
                         .arg(T7NServerSocket::settings().colourListLimit));
}

// The first member of a colour-list entry that is of another kind than the protocol gives it
// (null counts as missing); empty when there is none.
QString wrongMemberOf(const QJsonObject& entry) {
  for (const char* key : {"l", "a", "b"}) {
    const QJsonValue value = entry.value(QLatin1String(key));
    if (!value.isUndefined() && !value.isNull() && !value.isDouble()) return QLatin1String(key);
  }
  for (const char* key : {"name", "i", "o", "m"}) {
    const QJsonValue value = entry.value(QLatin1String(key));
    if (!value.isUndefined() && !value.isNull() && !value.isString()) return QLatin1String(key);
  }
  return {};
}

// `fault` says what is wrong with the list; with its entry at `position` (counted from 1) for
// damagedEntry.
QString damagedList(const QString& library, const QString& fault) {
  return QStringLiteral("The color list of the library \u201C%1\u201D is damaged: %2, so none of its colors are "
                        "shown. Ask the server's administrator to check the library.")
      .arg(library, fault);
}
QString damagedEntry(const QString& library, qsizetype position, const QJsonValue& entry, const QString& fault) {
  const QString name = entry.toObject().value(QLatin1String("name")).toString().trimmed();
  const QString which = name.isEmpty() ? QStringLiteral("its entry %1").arg(position)
                                       : QStringLiteral("its entry %1 (\u201C%2\u201D)").arg(position).arg(name);
  return damagedList(library, which + QLatin1Char(' ') + fault);
}

}  // namespace

qint64 T7NServerSocket::replyLimit() const {
  const qint64 limit = settings().replyLimitBytes;
  if (!ServerReply::is(CurrentCommand, "library_colors")) return limit;
  // Room for the reply's other members besides the enciphered list.
  constexpr qint64 kBesidesTheList = 64 * 1024;
  return std::min(limit, 2 * plainListBytes() + kBesidesTheList);
}

void T7NServerSocket::refuseLongColourList() {
  Colors.clear();
  ColourListRefusal = tooLongList(CurrentLibrary);
  ColourListRefusalTitle = kTooManyTitle;
  qWarning().noquote() << ColourListRefusal;
  emit GotColors();
}


void T7NServerSocket::ListColors(const QString& library, const QString& illuminant, const QString& observer) {
  if (busy) return;
  ClearRequestHeaders();
  Colors.clear();
  ColourListRefusal.clear();
  ColourListRefusalTitle.clear();
  emit GotColors();
  CurrentLibrary = library.trimmed();
  if (CurrentLibrary.isEmpty()) return;
  CurrentCommand = QStringLiteral("library_colors");
  SetRequestHeader("library", Encoded(CurrentLibrary));
  if (!illuminant.trimmed().isEmpty() && !observer.trimmed().isEmpty()) {
    SetRequestHeader("ill", illuminant.trimmed().toUpper());
    SetRequestHeader("obs", observer.trimmed());
  }
  Execute(true);
}

void T7NServerSocket::processColorList(const QJsonObject& reply) {
  ColourList list = ReadColourList(reply, CurrentLibrary);
  Colors = std::move(list.colours);
  ColourListRefusal = std::move(list.refusal);
  ColourListRefusalTitle = std::move(list.refusalTitle);
}

T7NServerSocket::ColourList T7NServerSocket::ReadColourList(const QJsonObject& reply, const QString& library) {
  ColourList read;
  try {
    if (ServerReply::is(ServerReply::text(reply, QStringLiteral("result")), "empty")) return read;
    const QString list = ServerReply::text(reply, QStringLiteral("list"));
    if (list.isEmpty()) return read;
    // Reading a colour costs time on this thread and memory: a list beyond the setting is
    // refused whole rather than read for minutes, from its length and from the colours its text
    // counts, before it is parsed.
    const auto refuse = [&](const QString& reason, const QString& title = kTooManyTitle) {
      read.refusal = reason;
      read.refusalTitle = title;
      qWarning().noquote() << read.refusal;
      return read;
    };
    if (list.size() > 2 * plainListBytes()) return refuse(tooLongList(library));
    const QByteArray plain = T7NPrivacy::Decrypt(list, settings().colorListKey).toUtf8();
    if (plain.size() > plainListBytes()) return refuse(tooLongList(library));
    const std::optional<qint64> counted =
        JsonCount::arrayMember(plain, QLatin1StringView("colors"), std::numeric_limits<qint64>::max());
    if (counted && *counted > settings().colourListLimit) return refuse(tooManyColours(library, *counted));
    QJsonParseError parsing;
    const QJsonDocument document = QJsonDocument::fromJson(plain, &parsing);
    // Text that is no JSON (cut short, or deciphered under another key) is no empty library.
    if (parsing.error != QJsonParseError::NoError)
      return refuse(damagedList(library, QStringLiteral("its text could not be read")), kDamagedListTitle);
    const QJsonValue colours = document.object().value(QStringLiteral("colors"));
    if (!colours.isArray()) return read;
    if (colours.toArray().size() > settings().colourListLimit)
      return refuse(tooManyColours(library, colours.toArray().size()));
    // A faulty entry refuses the list whole: the colours before it are not the library's list,
    // and shown as if they were, the user would take the rest for missing from the server.
    qsizetype position = 0;
    for (const QJsonValue& entry : colours.toArray()) {
      ++position;
      if (entry.isNull()) continue;
      const QString wrong = entry.isObject() ? wrongMemberOf(entry.toObject()) : QString();
      if (!entry.isObject() || !wrong.isEmpty()) {
        read.colours.clear();
        return refuse(damagedEntry(library, position, entry,
                                   entry.isObject() ? QStringLiteral("has a \u201C%1\u201D of the wrong kind").arg(wrong)
                                                    : QStringLiteral("is no color")),
                      kDamagedListTitle);
      }
      if (auto colour = listedColour(entry.toObject())) read.colours.append(colour);
    }
  } catch (const RuntimeException& error) {
    // A member of the reply itself of the wrong kind.
    qWarning().noquote() << error.message();
    read.colours.clear();
    read.refusal = damagedList(library, QStringLiteral("the server's reply is not of the form a color list has"));
    read.refusalTitle = kDamagedListTitle;
    qWarning().noquote() << read.refusal;
  }
  return read;
}

void T7NServerSocket::GetColorReference(const QString& colourName) {
  if (busy) return;
  if (colourName.trimmed().isEmpty()) {
    emit GotReference(nullptr);
    return;
  }
  ClearRequestHeaders();
  if (CurrentLibrary.isEmpty()) {
    emit GotReference(nullptr);
    return;
  }
  CurrentCommand = QStringLiteral("get_color");
  SetRequestHeader("library", Encoded(CurrentLibrary));
  SetRequestHeader("reference", Encoded(colourName));
  Execute(true);
}

std::shared_ptr<CMColor> T7NServerSocket::ProcessColorReference(const QJsonObject& reply) {
  if (ServerReply::is(ServerReply::text(reply, QStringLiteral("result")), "empty")) return nullptr;
  const QString data = ServerReply::text(reply, QStringLiteral("data"));
  if (data.isEmpty()) return nullptr;
  const QJsonDocument document = QJsonDocument::fromJson(T7NPrivacy::Decrypt(data, settings().libraryDataKey).toUtf8());
  if (!document.isObject()) return nullptr;
  const QJsonObject colour = document.object();
  const QString type = colour.value(QStringLiteral("type")).toString();
  std::shared_ptr<CMColor> reference;
  try {
    if (ServerReply::is(type, "lab")) reference = std::make_shared<CMLab>(&colour);
    if (ServerReply::is(type, "spectral")) reference = std::make_shared<cmSpectral>(&colour);
  } catch (const RuntimeException& error) {
    qWarning().noquote() << "The server's colour reference could not be read:" << error.message();
    return nullptr;
  }
  // A record read only up to a member it could not use carries no colour.
  return reference && reference->ChannelCount() > 0 ? reference : nullptr;
}

void T7NServerSocket::AddColors(const QList<std::shared_ptr<CMColor>>& colours, const QString& library) {
  if (busy) return;
  ClearRequestHeaders();
  QJsonArray body;
  for (const auto& colour : colours) {
    if (const auto lab = std::dynamic_pointer_cast<CMLab>(colour)) {
      body.append(lab->toJson());
    } else if (const auto spectral = std::dynamic_pointer_cast<cmSpectral>(colour)) {
      body.append(spectral->toJson());
    }
  }
  CurrentCommand = QStringLiteral("add_colors");
  SetRequestHeader("library", Encoded(library));
  SetRequestContent(T7NPrivacy::Encrypt(QString::fromUtf8(jsonText(body)), settings().colorUploadKey).toUtf8(),
                    "application/json");
  Execute(true);
}

void T7NServerSocket::deleteReferences(const QString& library, const QList<std::shared_ptr<CMColor>>& colours) {
  if (busy) return;
  ClearRequestHeaders();
  CurrentCommand = QStringLiteral("delete_colors");
  SetRequestHeader("library", Encoded(library));
  QJsonArray names;
  for (const auto& colour : colours) names.append(colour ? colour->name : QString());
  SetRequestContent(jsonText(names), "application/json");
  Execute(true);
}
