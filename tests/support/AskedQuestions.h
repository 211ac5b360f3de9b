#pragma once

#include <QList>
#include <QStringList>

#include "platform/ModalQuestions.h"

// Reading back what a test's answerer was asked.
namespace AskedQuestions {

// The first question of that kind ("message", "save-file", a box's class), or none.
inline const ModalQuestions::Question* first(const QList<ModalQuestions::Question>& asked, const QString& kind) {
  for (const auto& question : asked)
    if (question.kind == kind) return &question;
  return nullptr;
}

// Every message shown, as "title / text", joined by " | ".
inline QString messages(const QList<ModalQuestions::Question>& asked) {
  QStringList shown;
  for (const auto& question : asked)
    if (question.kind == "message") shown << question.title + " / " + question.text;
  return shown.join(" | ");
}

}  // namespace AskedQuestions
