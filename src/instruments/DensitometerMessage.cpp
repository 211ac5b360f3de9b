#include "instruments/DensitometerMessage.h"

#include <QByteArrayList>

namespace {

qint64& sequence() {
  static qint64 last = 0;
  return last;
}

bool sameKeyword(const QByteArray& text, const char* keyword) { return text.compare(keyword, Qt::CaseInsensitive) == 0; }

bool startsWithKeyword(const QByteArray& line, const char* prefix) {
  const QByteArray wanted(prefix);
  return line.size() >= wanted.size() && sameKeyword(line.left(wanted.size()), prefix);
}

// The value of a "TYPE: " or "NAME: " line: the second blank-separated field, so a value of
// two words gives its first word and a second blank after the colon gives an empty text.
QString headerValue(const QByteArray& line) {
  const QByteArrayList fields = line.split(' ');
  return fields.size() > 1 ? QString::fromUtf8(fields.at(1)) : QString();
}

}  // namespace

SDMessage::SDMessage(const QString& type, const QString& name, const QString& data)
    : MessageType(type), Name(name), Data(data) {}

SDMessage::SDMessage(const QByteArray& frame) {
  id = ++sequence();
  try {
    parse(frame);
  } catch (...) {
    valid = false;
  }
}

void SDMessage::parse(const QByteArray& frame) {
  // Lines end with CR LF; a lone CR or LF stays inside its line.
  const QByteArray text = frame.trimmed();
  QByteArrayList lines;
  for (qsizetype start = 0;;) {
    const qsizetype end = text.indexOf("\r\n", start);
    lines.append(text.mid(start, end < 0 ? -1 : end - start));
    if (end < 0) break;
    start = end + 2;
  }

  if (!sameKeyword(lines.first().trimmed(), "BEGIN_MESSAGE")) return;
  if (!sameKeyword(lines.last(), "END_MESSAGE")) return;

  bool inData = false;
  QByteArrayList data;
  for (const QByteArray& line : lines) {
    if (!inData) {
      if (startsWithKeyword(line, "TYPE: ")) {
        MessageType = headerValue(line);
      } else if (startsWithKeyword(line, "NAME: ")) {
        Name = headerValue(line);
      } else if (sameKeyword(line.trimmed(), "BEGIN_DATA")) {
        inData = true;
      }
    } else if (sameKeyword(line.trimmed(), "END_DATA")) {
      valid = true;
      break;
    } else {
      data.append(line);
    }
  }
  Data = QString::fromUtf8(data.join('\n'));
}

QByteArray SDMessage::toFrame() const {
  return QStringLiteral("BEGIN_MESSAGE\nTYPE: %1\nNAME: %2\nBEGIN_DATA\n%3\nEND_DATA\nEND_MESSAGE")
      .arg(MessageType, Name, Data)
      .toUtf8();
}

qsizetype SDMessage::FrameLength(const QByteArray& buffered) {
  static const QByteArray terminator("end_message\r\n");
  const qsizetype at = buffered.toLower().indexOf(terminator);
  return at < 0 ? -1 : at + terminator.size();
}

qint64 SDMessage::lastID() { return sequence(); }

void SDMessage::setLastID(qint64 id) { sequence() = id; }
