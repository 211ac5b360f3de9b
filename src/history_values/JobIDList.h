#pragma once

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <vector>

namespace T7NApp {

// Job ids one after another in one block, each as the UTF-8 that binding it to a statement makes
// of it. The search page's counts list every local job of the history: a hundred thousand ids as
// strings took some 10 MB in as many pieces; so they take 4 MB in two.
class JobIDList {
public:
  JobIDList() = default;
  JobIDList(std::initializer_list<QString> jobIDs);

  void append(const QString& jobID);
  qsizetype size() const { return qsizetype(mEnds.size()); }
  // The id at the index, as Sqlite::Statement::bindText would bind it; valid while the list
  // stays as it is.
  QByteArray utf8At(qsizetype index) const;

private:
  QByteArray mText;
  std::vector<qsizetype> mEnds;  // where each id ends in mText
};

}  // namespace T7NApp
