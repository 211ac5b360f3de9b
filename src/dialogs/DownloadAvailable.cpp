/*
 * Puts the version into the message text and shows it in a box with two buttons. Announce asks
 * through ModalQuestions, with a callback that builds the box and runs it until OK or Escape
 * closes it; the answer is dropped.
 */
#include "dialogs/DownloadAvailable.h"

#include <QLabel>

#include "edition/OEMControl.h"
#include "controls/SimpleButton.h"
#include "platform/GA4.h"
#include "platform/ModalQuestions.h"
#include "texts/Translations.h"

namespace {
QString messageFor(const QString& version) {
  QString message = Translations::kVersionAvailableForDownload();
  // Only the first $ is replaced: "Version $ is ready" with 241 gives "Version 241 is ready". A
  // text without one stays as it is, and the version is then not shown.
  const qsizetype placeholder = message.indexOf(QLatin1Char('$'));
  if (placeholder >= 0) message.replace(placeholder, 1, version);
  return message;
}
}  // namespace

DownloadAvailable::DownloadAvailable(const QString& version) : DialogFrame(304, 332) {
  TheTitle = addTitle(QRect(1, 11, 300, 35), 18);
  theMessage = addMessage(QRect(20, 58, 264, 183));
  ManageAccountButton = addButton(QRect(0, 253, 304, 40), Translations::kDownload(), false);
  ManageAccountButton->setFontSize(0);  // the button's own default size
  // Starts at 292, one point above the end of the button over it (253 + 40 = 293), so that their
  // edges overlap; 292 + 40 = 332 meets the bottom of the box.
  SimpleButton1 = addButton(QRect(0, 292, 304, 40), Translations::kOK(), true);
  connect(ManageAccountButton, &SimpleButton::Pressed, this, &DownloadAvailable::ManageAccountButton_Pressed);
  connect(SimpleButton1, &SimpleButton::Pressed, this, &DownloadAvailable::SimpleButton1_Pressed);
  setDefaultButton(SimpleButton1);

  TheTitle->setText(Translations::kUpdateAvailable());
  theMessage->setText(messageFor(version));
  GA4::ScreenChanged(QStringLiteral("DownLoadAvailable"), QStringLiteral("Update Available"), this,
                     {{QStringLiteral("value"), version}});
}

void DownloadAvailable::Announce(const QString& version) {
  ModalQuestions::ask({QStringLiteral("DownloadAvailable"), Translations::kUpdateAvailable(), messageFor(version),
                       {Translations::kDownload(), Translations::kOK()}, [&] {
                         DownloadAvailable notice(version);
                         notice.exec();
                         return QVariant();
                       }});
}

void DownloadAvailable::ManageAccountButton_Pressed() {
  openEditionPage(OEMControl::getDownloadPageURL(), QStringLiteral("The download page"));
}

void DownloadAvailable::SimpleButton1_Pressed() { accept(); }
