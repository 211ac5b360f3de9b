#include "controls/NameElision.h"

#include "platform/ShapedText.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace NameElision {

namespace {

// Where nothing else fits, the first letter is kept and the room goes to the end.
constexpr qsizetype kKeptStart = 1;

// What tells a name from its neighbours: from its first word with a digit on ("Orange 1495 C",
// "Warm Red 2"), else its last word.
qsizetype distinguishingStart(const QString& name) {
  const QStringList words = name.split(QLatin1Char(' '));
  qsizetype start = 0;
  for (const QString& word : words) {
    if (start > 0 && std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); })) return start;
    start += word.size() + 1;
  }
  const qsizetype lastSpace = name.lastIndexOf(QLatin1Char(' '));
  return lastSpace > 0 && lastSpace + 1 < name.size() ? lastSpace + 1 : name.size();
}

// The host and port of a server's address ("https://press1.example.com:8443",
// "press1.example.com:8443"); none for any other text.
struct Address {
  QString host, port;
};
std::optional<Address> addressIn(const QString& text) {
  static const QRegularExpression address(
      QStringLiteral("^(?:[a-z][a-z0-9+.-]*://)?([A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)+)(:\\d{1,5})?(?:/.*)?$"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = address.match(text);
  if (!match.hasMatch() || (!text.contains(QStringLiteral("://")) && match.captured(2).isEmpty())) return std::nullopt;
  return Address{match.captured(1), match.captured(2)};
}

// The labels of a host before its domain ("pressroom-a.north" of "pressroom-a.north.example.com",
// "press1" of "press1.example.com"): where the hosts of one domain differ. An address of numbers
// differs at its end and is kept whole.
QString hostBeforeDomain(const QString& host) {
  const QStringList labels = host.split(QLatin1Char('.'));
  const bool numeric = std::all_of(labels.begin(), labels.end(), [](const QString& label) {
    return std::all_of(label.begin(), label.end(), [](QChar c) { return c.isDigit(); });
  });
  if (numeric || labels.size() < 3) return numeric ? host : labels.first();
  return labels.mid(0, labels.size() - 2).join(QLatin1Char('.'));
}

// Two servers of one domain differ in their host's labels before the domain ("press1.",
// "press2.", "pressroom-a.north.", "pressroom-a.south."): an address too long for its place drops
// its scheme and path first, then cuts its host at the end, before the port, down to those
// labels; then the port goes; then those labels keep their end, where they differ most
// ("…a.north…").
template <class Advance>
QString shortenedAddress(const Address& address, const Advance& advance, double width) {
  const QString ellipsis(QChar(0x2026));
  if (advance(address.host + address.port) <= width) return address.host + address.port;
  const QString differing = hostBeforeDomain(address.host);
  QString host = address.host;
  while (host.size() > differing.size() && advance(host + ellipsis + address.port) > width) host.chop(1);
  if (advance(host + ellipsis + address.port) <= width) return host + ellipsis + address.port;
  if (advance(differing + ellipsis) <= width) return differing + ellipsis;
  QString end = differing;
  while (end.size() > 1 && advance(ellipsis + end + ellipsis) > width) end.remove(0, 1);
  if (advance(ellipsis + end + ellipsis) <= width) return ellipsis + end + ellipsis;
  host = address.host;
  while (host.size() > 1 && advance(host + ellipsis) > width) host.chop(1);
  return host + ellipsis;
}

// The start of a name as long as fits before the rest, at least its first letter; empty when not
// even that fits.
template <class Advance>
QString startBefore(const QString& start, const QString& rest, const Advance& advance, double width) {
  const QString ellipsis(QChar(0x2026));
  QString head = start.trimmed();
  while (head.size() > kKeptStart && advance(head + ellipsis + rest) > width) head.chop(1);
  return advance(head.trimmed() + ellipsis + rest) <= width ? head.trimmed() + ellipsis + rest : QString();
}

template <class Advance>
QString tellApartBy(const QString& name, const Advance& advance, const QFontMetricsF& metrics, double width) {
  if (advance(name) <= width) return name;
  if (const std::optional<Address> address = addressIn(name.trimmed()))
    return shortenedAddress(*address, advance, width);
  const QString ellipsis(QChar(0x2026));
  // The shared start is cut at its end, and the part that tells the names apart stays whole,
  // with the word before it where there is room: names of one family that differ in the middle
  // mostly differ there ("… Coated 1001", "… Gloss Varnish 1001").
  const qsizetype split = distinguishingStart(name);
  if (split > 1 && split < name.size()) {
    const QString tail = QLatin1Char(' ') + name.mid(split);
    const QString head = name.left(split).trimmed();
    if (const qsizetype lastSpace = head.lastIndexOf(QLatin1Char(' ')); lastSpace > 0) {
      const QString withWordBefore =
          startBefore(head.left(lastSpace), QLatin1Char(' ') + head.mid(lastSpace + 1) + tail, advance, width);
      if (!withWordBefore.isEmpty()) return withWordBefore;
    }
    if (const QString cut = startBefore(head, tail, advance, width); !cut.isEmpty()) return cut;
  }
  // Too narrow even for that: the first letter and as much of the end as fits.
  const QString start = name.left(kKeptStart) + ellipsis;
  qsizetype end = 0;
  while (end < name.size() - start.size() + 1 && advance(start + name.right(end + 1)) <= width) ++end;
  if (end == 0) return metrics.elidedText(name, Qt::ElideRight, width);
  return start + name.right(end);
}

}  // namespace

QString tellApart(const QString& name, const QFontMetricsF& metrics, double width) {
  return tellApartBy(name, [&](const QString& text) { return metrics.horizontalAdvance(text); }, metrics, width);
}

QString tellApart(const QString& name, const QFont& font, double width) {
  return tellApartBy(name, [&](const QString& text) { return ShapedText::advance(font, text); }, QFontMetricsF(font),
                     width);
}

}  // namespace NameElision
