#pragma once

#include <QByteArrayView>
#include <QJsonObject>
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

}  // namespace JsonHead
