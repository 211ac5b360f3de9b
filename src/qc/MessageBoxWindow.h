#pragma once

// Installs T7NMessageBox as the window of the application's messages: behind
// T7NApp::T7NMessageBox, and as the presenter of the plain messages that other windows ask
// through ModalQuestions. Storage and the controls know nothing of each other, so the two are
// joined here; the shell calls it once at start-up.
namespace MessageBoxWindow {

void install();

}  // namespace MessageBoxWindow
