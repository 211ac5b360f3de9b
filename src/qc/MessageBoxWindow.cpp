/*
 * Registers two T7NMessageBox functions as callbacks, so the code that raises messages need not
 * know the dialog.
 */
#include "qc/MessageBoxWindow.h"

#include "dialogs/T7NMessageBox.h"
#include "platform/ModalQuestions.h"
#include "preferences/Preferences.h"

namespace MessageBoxWindow {

void install() {
  T7NApp::setMessageWindow(&T7NMessageBox::Present);
  ModalQuestions::setPresenter(&T7NMessageBox::PresentQuestion);
}

}  // namespace MessageBoxWindow
