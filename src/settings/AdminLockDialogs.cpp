#include "settings/AdminLockDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVariant>
#include <functional>

#include "platform/ModalQuestions.h"
#include "settings/AdminLock.h"
#include "texts/Translations.h"

namespace {

constexpr int kShortestPassword = 5;

QLineEdit* passwordField(QDialog& dialog) {
  auto* field = new QLineEdit(&dialog);
  field->setEchoMode(QLineEdit::Password);
  return field;
}

// A prompt of password rows above OK and Cancel, which `prepare` may wire; answers the text of
// the first row when confirmed, none when cancelled.
QVariant runPrompt(QWidget* parent, const QString& title, const QStringList& rows,
                   const std::function<void(const QList<QLineEdit*>&, QPushButton* ok)>& prepare) {
  QDialog dialog(parent);
  dialog.setWindowTitle(title);
  auto* layout = new QFormLayout(&dialog);
  QList<QLineEdit*> fields;
  for (const QString& row : rows) {
    fields << passwordField(dialog);
    layout->addRow(row, fields.last());
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addRow(buttons);
  prepare(fields, buttons->button(QDialogButtonBox::Ok));
  return dialog.exec() == QDialog::Accepted ? QVariant(fields.first()->text()) : QVariant();
}

bool acceptable(const QString& first, const QString& second) {
  return first == second && first.size() >= kShortestPassword;
}

// The text the user confirmed; none when cancelled.
bool ask(const QString& kind, const QString& title, QString& password, std::function<QVariant()> window) {
  const QVariant answer = ModalQuestions::ask({kind, title, QString(), {Translations::kCancel(), Translations::kOK()},
                                               std::move(window)});
  if (answer.isNull() || !answer.canConvert<QString>()) return false;
  password = answer.toString();
  return true;
}

}  // namespace

namespace WinAdminLockChallenge {

bool Challenge(QString& password, QWidget* parent) {
  const QString title = AdminLock::kDisableAdminLock();
  return ask(QStringLiteral("WinAdminLockChallenge"), title, password, [parent, title] {
    return runPrompt(parent, title, {QStringLiteral("Password")}, [](const QList<QLineEdit*>&, QPushButton*) {});
  });
}

}  // namespace WinAdminLockChallenge

namespace WinSetPassword {

bool ChangePassword(QString& password, QWidget* parent) {
  const QString title = AdminLock::kSetAdminLockPassword();
  return ask(QStringLiteral("WinSetPassword"), title, password, [parent, title] {
    return runPrompt(parent, title, {QStringLiteral("New password"), QStringLiteral("Confirm password")},
                     [](const QList<QLineEdit*>& fields, QPushButton* ok) {
                       ok->setEnabled(false);
                       const auto check = [=] { ok->setEnabled(acceptable(fields[0]->text(), fields[1]->text())); };
                       for (QLineEdit* field : fields) QObject::connect(field, &QLineEdit::textChanged, ok, check);
                     });
  });
}

}  // namespace WinSetPassword
