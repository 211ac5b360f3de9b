// The main window's command interface for an automation client. No transport delivers packets
// yet: whatever receives commands hands each packet to PushAPICall on the user-interface thread.

#include <QDebug>
#include <QJsonArray>

#include "app/MainGUI.h"
#include "colour/CMLab.h"
#include "model/PatchSet.h"
#include "qc/ColorTool.h"

namespace Shell {

namespace {

void refuse(SocketCommandPacket& packet, const QString& reason) {
  packet.errormessage = reason;
  packet.status = 400;
}

bool named(const QString& text, const char* name) { return text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

QString upperText(const QJsonObject& element, const char* key, const char* fallback) {
  return element.value(QLatin1String(key)).toString(QLatin1String(fallback)).toUpper();
}

}  // namespace

void MainGUI::PushAPICall(SocketCommandPacket& packet) {
  if (MainGUI* window = current())
    window->GotAPICall(packet);
  else
    refuse(packet, QStringLiteral("Not ready"));
}

void MainGUI::GotAPICall(SocketCommandPacket& packet) {
  // The reply is the client's only news: whatever fails on the way is a refusal, not an error
  // thrown at the transport.
  try {
    carryOut(packet);
  } catch (const std::exception& error) {
    qWarning().noquote() << "A command of the automation client failed:" << error.what();
    refuse(packet, QStringLiteral("invalid"));
  }
}

void MainGUI::carryOut(SocketCommandPacket& packet) {
  const QString command = packet.CommandPackage.value(QStringLiteral("command")).toString();
  const QJsonValue data = packet.CommandPackage.value(QStringLiteral("data"));
  const bool hasData = !data.isUndefined() && !data.isNull();
  // Whatever the command, data that is given must be a list of objects.
  if (hasData) {
    if (!data.isArray()) return refuse(packet, QStringLiteral("invalid"));
    for (const QJsonValue& element : data.toArray())
      if (!element.isObject()) return refuse(packet, QStringLiteral("invalid"));
  }

  if (named(command, "showlive")) {
    const std::shared_ptr<PatchSet> live = static_cast<ColorTool*>(tools[QCPage])->getLive();
    if (!live) return refuse(packet, QStringLiteral("No data"));
    packet.Response = live->toJSON(true, false, true, true);
    return;
  }
  if (!named(command, "set")) return refuse(packet, QStringLiteral("invalid"));

  // The first element that names its kind is the one carried out; the others are not read.
  for (const QJsonValue& value : data.toArray()) {
    const QJsonObject element = value.toObject();
    const QString type = element.value(QStringLiteral("type")).toString();
    if (type.isEmpty()) continue;
    if (!named(type, "lab")) return refuse(packet, QStringLiteral("No data"));
    auto lab = std::make_shared<CMLab>(element.value(QStringLiteral("l")).toDouble(),
                                       element.value(QStringLiteral("a")).toDouble(),
                                       element.value(QStringLiteral("b")).toDouble(), upperText(element, "ill", "D50"),
                                       upperText(element, "obs", "2"));
    lab->name = element.value(QStringLiteral("name")).toString();
    lab->MeasurementMode = upperText(element, "m", "M0");
    setLabMeasurement(lab);
    packet.setOK();
    return;
  }
  refuse(packet, QStringLiteral("invalid"));
}

}  // namespace Shell
