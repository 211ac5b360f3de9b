#include "library_server/ServerReply.h"

#include <QJsonValue>

namespace ServerReply {

namespace {
QJsonValue member(const QJsonObject& reply, const QString& key) {
  const QJsonValue value = reply.value(key);
  return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}
[[noreturn]] void wrong(const QString& key) {
  throw WrongMember(QStringLiteral("The reply's \"%1\" is of an unexpected kind.").arg(key));
}
}  // namespace

QString text(const QJsonObject& reply, const QString& key, const QString& fallback) {
  const QJsonValue value = member(reply, key);
  if (value.isUndefined()) return fallback;
  if (!value.isString()) wrong(key);
  return value.toString();
}

double number(const QJsonObject& reply, const QString& key, double fallback) {
  const QJsonValue value = member(reply, key);
  if (value.isUndefined()) return fallback;
  if (!value.isDouble()) wrong(key);
  return value.toDouble();
}

bool boolean(const QJsonObject& reply, const QString& key, bool fallback) {
  const QJsonValue value = member(reply, key);
  if (value.isUndefined()) return fallback;
  if (!value.isBool()) wrong(key);
  return value.toBool();
}

bool is(const QString& code, const char* expected) { return code.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0; }

}  // namespace ServerReply
