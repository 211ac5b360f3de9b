/*
 * Picks a run of members out of the start of a JSON object by scanning bytes, relying on sorted
 * keys to know when to stop. rawMembersWithPrefix does the scan and yields views into the head, so
 * the head's bytes must outlive them. objectOf turns such views into a parsed object, and
 * membersWithPrefix chains the two.
 */
#include "platform/JsonHead.h"

#include <QByteArray>
#include <QJsonDocument>

namespace JsonHead {
namespace {

// The end of the JSON value starting at `at`, or -1 when the head ends first.
qsizetype endOfValue(QByteArrayView text, qsizetype at) {
  // Counts braces and brackets together, without checking that the kinds match.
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
  // A number that runs up to the end counts as cut short: "12" may be the start of "123".
  return -1;
}

qsizetype skipSpace(QByteArrayView text, qsizetype at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t')) ++at;
  return at;
}

}  // namespace

std::optional<QList<Member>> rawMembersWithPrefix(QByteArrayView head, QByteArrayView prefix) {
  qsizetype at = skipSpace(head, 0);
  if (at >= head.size() || head[at] != '{') return std::nullopt;
  QList<Member> members;
  QByteArrayView previous;
  for (at = skipSpace(head, at + 1); at < head.size() && head[at] != '}';) {
    if (head[at] != '"') return std::nullopt;
    const qsizetype keyEnd = head.indexOf('"', at + 1);
    if (keyEnd < 0) return std::nullopt;
    const QByteArrayView key = head.sliced(at + 1, keyEnd - at - 1);
    // An escaped quote ends the key early but leaves its backslash in it, so such a key is refused
    // here too. Repeated and empty keys fail the order test.
    if (key.contains('\\') || key <= previous) return std::nullopt;  // not as this program writes
    previous = key;
    // Sorted keys keep those with the prefix together. For "meta", "id" is stepped over, "metaA"
    // is taken and "patches" ends the scan, its value unread.
    if (!key.startsWith(prefix) && key > prefix) break;
    at = skipSpace(head, keyEnd + 1);
    if (at >= head.size() || head[at] != ':') return std::nullopt;
    const qsizetype valueStart = skipSpace(head, at + 1);
    const qsizetype valueEnd = endOfValue(head, valueStart);
    if (valueEnd < 0) return std::nullopt;
    if (key.startsWith(prefix)) members.append({key, head.sliced(valueStart, valueEnd - valueStart)});
    at = skipSpace(head, valueEnd);
    if (at < head.size() && head[at] == ',') at = skipSpace(head, at + 1);
  }
  // Neither the closing brace nor a later key was reached, so more matching members might follow.
  if (at >= head.size()) return std::nullopt;
  return members;
}

std::optional<QJsonObject> membersWithPrefix(QByteArrayView head, QByteArrayView prefix) {
  const std::optional<QList<Member>> raw = rawMembersWithPrefix(head, prefix);
  return raw ? objectOf(*raw) : std::nullopt;
}

std::optional<QJsonObject> objectOf(const QList<Member>& raw) {
  QByteArray members = "{";
  for (const Member& member : raw) {
    if (members.size() > 1) members += ',';
    // Keys from the scan hold no escapes, so they can be quoted again as they are.
    members += '"' + member.key.toByteArray() + "\":" + member.value.toByteArray();
  }
  const QJsonDocument document = QJsonDocument::fromJson(members + '}');
  if (!document.isObject()) return std::nullopt;
  return document.object();
}

std::optional<QString> plainString(QByteArrayView value) {
  // The size test keeps a lone quote from passing as both the opening and the closing one.
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
  const QByteArrayView text = value.sliced(1, value.size() - 2);
  for (const char c : text) {
    if (c == '\\' || c == '"' || static_cast<unsigned char>(c) < 0x20) return std::nullopt;
  }
  if (!text.isValidUtf8()) return std::nullopt;
  return QString::fromUtf8(text);
}

}  // namespace JsonHead
