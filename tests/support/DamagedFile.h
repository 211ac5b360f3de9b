#pragma once

#include <QFile>

// Changes sixteen bytes spread over the back half of an open file, one a page apart, as a failing
// disk or another program's write would: the front pages, which the first rows lie in, stay whole.
inline void flipBytesInBackHalf(QFile& file) {
  const qint64 size = file.size();
  for (int i = 0; i < 16; ++i) {
    const qint64 at = size / 2 + i * (size / 2 / 16) + 100;
    file.seek(at);
    char byte = 0;
    file.getChar(&byte);
    file.seek(at);
    file.putChar(char(byte ^ 0x5a));
  }
}
