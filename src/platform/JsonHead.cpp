#include "platform/JsonHead.h"

#include <QByteArray>
#include <QJsonDocument>

namespace JsonHead {
namespace {

// The end of the JSON value starting at `at`, or -1 when the head ends first.
qsizetype endOfValue(QByteArrayView text, qsizetype at) {
  int depth = 0;
  for (qsizetype i = at; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\') ++i;
      }
      if (i >= text.size()) return -1;
      if (depth == 0) return i + 1;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (depth == 0) return i;  // a number or word ends at its object's end
      if (--depth == 0) return i + 1;
    } else if (depth == 0 && (c == ',' || c == ' ' || c == '\n' || c == '\r' || c == '\t')) {
      return i;
    }
  }
  return -1;
}

qsizetype skipSpace(QByteArrayView text, qsizetype at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t')) ++at;
  return at;
}

}  // namespace

std::optional<QJsonObject> membersWithPrefix(QByteArrayView head, QByteArrayView prefix) {
  qsizetype at = skipSpace(head, 0);
  if (at >= head.size() || head[at] != '{') return std::nullopt;
  QByteArray members = "{";
  QByteArrayView previous;
  for (at = skipSpace(head, at + 1); at < head.size() && head[at] != '}';) {
    if (head[at] != '"') return std::nullopt;
    const qsizetype keyEnd = head.indexOf('"', at + 1);
    if (keyEnd < 0) return std::nullopt;
    const QByteArrayView key = head.sliced(at + 1, keyEnd - at - 1);
    if (key.contains('\\') || key <= previous) return std::nullopt;  // not as this program writes
    previous = key;
    if (!key.startsWith(prefix) && key > prefix) break;
    at = skipSpace(head, keyEnd + 1);
    if (at >= head.size() || head[at] != ':') return std::nullopt;
    const qsizetype valueStart = skipSpace(head, at + 1);
    const qsizetype valueEnd = endOfValue(head, valueStart);
    if (valueEnd < 0) return std::nullopt;
    if (key.startsWith(prefix)) {
      if (members.size() > 1) members += ',';
      members += '"' + key.toByteArray() + "\":" + head.sliced(valueStart, valueEnd - valueStart).toByteArray();
    }
    at = skipSpace(head, valueEnd);
    if (at < head.size() && head[at] == ',') at = skipSpace(head, at + 1);
  }
  if (at >= head.size()) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(members + '}');
  if (!document.isObject()) return std::nullopt;
  return document.object();
}

}  // namespace JsonHead
