#include "platform/ModalQuestions.h"

#include <QDebug>

#include "platform/ProcessState.h"

namespace {
ModalQuestions::Answerer& answerer() {
  static ModalQuestions::Answerer hook;
  return hook;
}
ModalQuestions::Answerer& presenter() {
  static ModalQuestions::Answerer hook;
  return hook;
}
}  // namespace

namespace ModalQuestions {

QVariant ask(const Question& question) {
  if (answerer()) return answerer()(question);
  if (question.showModal) return question.showModal();
  if (presenter()) return presenter()(question);
  qWarning() << "No one to answer" << question.kind << question.title << question.text;
  return {};
}

void setAnswerer(Answerer hook) { answerer() = std::move(hook); }
void setPresenter(Answerer hook) { presenter() = std::move(hook); }
// The presenter is the program's own and stays; the answerer is a test's.
const ProcessState::OnReset kResetWithTheProcess([] { setAnswerer({}); });

}  // namespace ModalQuestions
