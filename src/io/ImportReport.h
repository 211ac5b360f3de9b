#pragma once

#include <QList>
#include <QString>

// Why one entry of an imported file (a line, a block, an object) was not read.
struct ImportProblem {
  QString place;   // "line 12", "block 3", "object \"Cyan\""
  QString reason;  // a sentence that tells the user what is wrong with it
};

// What a reader made of a file besides its colours: how many entries the file offered, how
// many became colours, and why the others did not. A file that gave no colour is refused.
struct ImportReport {
  QList<ImportProblem> problems;
  qint64 entriesFound = 0;
  qint64 entriesRead = 0;

  void skip(const QString& place, const QString& reason) { problems.append({place, reason}); }
  // Nothing at all could be read.
  bool refused() const { return entriesRead == 0; }
  bool partial() const { return entriesRead > 0 && entriesRead < entriesFound; }
  // For a refused file: the message naming the first problem; empty otherwise.
  QString refusal(const QString& fileName) const;
  // "Read 12 of 14 colours." for a partly read file; empty otherwise.
  QString summary() const;
};
