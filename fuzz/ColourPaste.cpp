// A paste of colours into a library: the bound on its lines, then the Lab lines it holds, read
// in locales of each decimal sign and of other digits.
#include <QLocale>
#include <cstdlib>

#include "fuzz/FuzzTarget.h"
#include "libraries/LibraryFilesClipboard.h"

ORVEL_FUZZ_TARGET(ColourPaste) {
  // A short bound, so that pastes beyond it are reached with inputs of a fuzzer's size.
  constexpr qint64 kLimit = 16;
  LibraryFilesClipboard::setPasteLineLimit(kLimit);
  const QString text = QString::fromUtf8(FuzzInput::bytes(data, size));
  const bool refused = LibraryFilesClipboard::exceedsPasteLineLimit(text);
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                QLocale(QLocale::Arabic, QLocale::Egypt)}) {
    const auto lines = LibraryFilesClipboard::readPastedLines(text, locale);
    // A paste within the bound reads no more lines than the bound allows.
    if (!refused && lines && lines->size() > kLimit) std::abort();
  }
}
