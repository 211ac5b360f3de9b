/*
 * Packs ids into one byte block, cut apart again by their recorded ends.
 */
#include "history_values/JobIDList.h"

namespace T7NApp {

JobIDList::JobIDList(std::initializer_list<QString> jobIDs) {
  for (const QString& jobID : jobIDs) append(jobID);
}

void JobIDList::append(const QString& jobID) {
  mText += jobID.toUtf8();
  mEnds.push_back(mText.size());
}

QByteArray JobIDList::utf8At(qsizetype index) const {
  const qsizetype start = index == 0 ? 0 : mEnds[size_t(index - 1)];
  // A view, not a copy: with ends 2 and 5, index 1 gives 3 bytes from offset 2.
  return QByteArray::fromRawData(mText.constData() + start, mEnds[size_t(index)] - start);
}

}  // namespace T7NApp
