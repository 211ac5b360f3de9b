#pragma once

#include <QByteArray>
#include <QtEndian>

// Little-endian numbers at byte offsets of the binary blocks that colour values exchange with
// the colour-management transforms.
namespace ColourBytes {

template <class T>
T read(const QByteArray& block, qsizetype offset) {
  return qFromLittleEndian<T>(block.constData() + offset);
}

template <class T>
void write(QByteArray& block, qsizetype offset, T value) {
  qToLittleEndian<T>(value, block.data() + offset);
}

}  // namespace ColourBytes
