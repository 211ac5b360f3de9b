#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>

// The binary blocks that colour values exchange with the colour-management transforms: one
// pixel of little-endian numbers of type T (double or float), without header or count.
namespace ColourBytes {

// The first `count` numbers of the block; the caller has checked its size.
template <class T>
QList<double> read(const QByteArray& block, qsizetype count) {
  QList<double> values;
  for (qsizetype i = 0; i < count; ++i)
    values << double(qFromLittleEndian<T>(block.constData() + i * qsizetype(sizeof(T))));
  return values;
}

template <class T>
QByteArray write(const QList<double>& values) {
  QByteArray block(values.size() * qsizetype(sizeof(T)), '\0');
  for (qsizetype i = 0; i < values.size(); ++i)
    qToLittleEndian<T>(T(values[i]), block.data() + i * qsizetype(sizeof(T)));
  return block;
}

}  // namespace ColourBytes
