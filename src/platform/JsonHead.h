#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <optional>

// Members read from the head of a large JSON object written with its keys in order, without
// parsing the rest: a job record's metadata comes right after its identifier, far ahead of the
// patches that make up nearly all of it. The head is scanned member by member (strings, escapes
// and nesting followed), the values of other members stepped over.
namespace JsonHead {

// The members whose keys begin with `prefix`, as an object of their own, read up to the first
// key that sorts after them. None when the head does not hold them all (it is cut short first),
// or is not written as this program writes (keys out of order, escapes in a key, no object): the
// caller then parses the whole text.
std::optional<QJsonObject> membersWithPrefix(QByteArrayView head, QByteArrayView prefix);

// One member as the head holds it: its key, and its value's JSON text.
struct Member {
  QByteArrayView key;
  QByteArrayView value;
};

// The same members unparsed, in the head's order, viewing the head: for a caller that reads most
// of them faster than a JSON document is made of them.
std::optional<QList<Member>> rawMembersWithPrefix(QByteArrayView head, QByteArrayView prefix);
// Those members as an object of their own, parsed; none when a value is no JSON.
std::optional<QJsonObject> objectOf(const QList<Member>& members);

// The text of a value that is a string written plainly: quoted, in valid UTF-8, with no escape
// and no control character. None for any other value, which a JSON parser reads.
std::optional<QString> plainString(QByteArrayView value);

}  // namespace JsonHead
