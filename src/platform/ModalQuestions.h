#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// Every modal question the program asks (message boxes, dialogs, file choosers) goes through
// here, so that tests can answer it without a blocking event loop and lower layers can ask
// without knowing about windows.
//
// A question is answered by, in this order: the answerer that tests install; the window the
// asker brings (showModal); the presenter the application installs at start-up for questions
// without a window of their own (message boxes). With none of them the answer is null, which
// every asker treats as "cancelled".
namespace ModalQuestions {

struct Question {
  QString kind;         // "message", "open-file", "save-file", or the dialog's class name
  QString title;
  QString text;
  QStringList choices;  // button captions in the order shown
  std::function<QVariant()> showModal;  // runs the real window; empty for plain messages
};

// The answer is asker-specific: a choice index (int) for messages, a path for file choosers,
// the dialog's result value otherwise.
using Answerer = std::function<QVariant(const Question&)>;

QVariant ask(const Question& question);

void setAnswerer(Answerer answerer);    // tests; an empty function removes it
void setPresenter(Answerer presenter);  // application start-up

}  // namespace ModalQuestions
