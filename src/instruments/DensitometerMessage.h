#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// One message of the densitometer service's framed text protocol. The client writes frames of
// seven LF-separated lines; the service answers with the same keywords on CR LF lines. Keywords
// are ASCII and compared without regard to letter case; received bytes are cut and searched
// without a text encoding (one byte, one character).
class SDMessage {
public:
  // A message for sending: no sequence number, not valid.
  SDMessage(const QString& type, const QString& name, const QString& data);
  // A received message, parsed from one cut frame. Never fails: a frame that can't be read
  // gives a message with `valid` false.
  explicit SDMessage(const QByteArray& frame);

  // "BEGIN_MESSAGE", "TYPE: " type, "NAME: " name, "BEGIN_DATA", the data, "END_DATA",
  // "END_MESSAGE", joined by single line feeds with none after the last line.
  QByteArray toFrame() const;

  // The length of the first complete frame among the buffered bytes: up to and including the
  // CR LF after the first "END_MESSAGE"; -1 while no frame is complete.
  static qsizetype FrameLength(const QByteArray& buffered);

  // The last sequence number handed out; 0 at program start.
  static qint64 lastID();
  static void setLastID(qint64 id);

  QString MessageType;
  QString Name;
  QString Data;
  qint64 id = 0;
  bool valid = false;

private:
  void parse(const QByteArray& frame);
};
