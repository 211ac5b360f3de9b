#pragma once

#include <QJsonObject>
#include <QString>

#include "platform/Errors.h"

// Reading the members of a colour-library server's reply. A member that is missing (or null)
// gives the default; one of another kind than asked for is a WrongMember, which ends the
// handling of that reply.
namespace ServerReply {

class WrongMember : public RuntimeException {
public:
  using RuntimeException::RuntimeException;
};

QString text(const QJsonObject& reply, const QString& key, const QString& fallback = {});
double number(const QJsonObject& reply, const QString& key, double fallback);
bool boolean(const QJsonObject& reply, const QString& key, bool fallback);
// Letter case ignored, as every code of the protocol is compared.
bool is(const QString& code, const char* expected);

}  // namespace ServerReply
