#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>
#include <optional>

// How many elements a reply's list holds, read from its text without building it: a reply of
// more than a reader takes is refused before parsing it costs seconds and gigabytes. The text is
// only scanned (strings, escapes and nesting followed), nothing of it is kept.
namespace JsonCount {

// The number of elements of the array that is the member `member` of the text's top-level
// object, the largest where the member is given more than once; counting stops once more than
// `enough` are seen. None when the text is no object with such an array, or is cut short before
// the count passes `enough`: the reader's own parsing then decides.
std::optional<qint64> arrayMember(QByteArrayView json, QLatin1StringView member, qint64 enough);

}  // namespace JsonCount
