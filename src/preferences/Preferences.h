#pragma once

#include <QString>
#include <functional>

class T7NDictionary;

// The program's preferences and the one way windows show a message to the user: the preferences
// dictionary the application object owns, the keyboard shortcut kept in it and their save, the
// notice of a settings file that could not be written, and the message box. On the
// user-interface thread; failures are reported through the result, never shown here.
namespace T7NApp {

// The keyboard shortcut the user has chosen; empty means none.
QString Shortcut();
void setShortcut(const QString& shortcut);

// The application's preferences dictionary, owned by the application object, which hands it over
// before init and keeps it alive for the run. nullptr until then.
T7NDictionary* Preferences();
void setPreferences(T7NDictionary* preferences);

// Forgets the shortcut, the preferences and the message window (tests).
void reset();

// Reads the shortcut from the preferences. NilObjectException without preferences.
void loadShortcut();
// Writes the current tolerance set back to its file, stores the shortcut in the preferences and
// saves them. False when a file could not be written (a full disk): the settings then hold for
// this run only. Failures pass to the caller.
bool save();

// Tells the user when a settings file (what it holds, as "The settings") could not be written,
// as on a full disk, once for each file until one of its writes succeeds again. The content
// waits to be written once the disk has room (PendingFiles).
void TellUnsavedSettings(const QString& what, const QString& file, bool saved);

// Shows a message and returns when the user has closed it. It is asked as a modal question of
// kind "message" (ModalQuestions), so tests answer it; the real window is the one installed
// with setMessageWindow.
void T7NMessageBox(const QString& title, const QString& message, const QString& linkText = {},
                   const QString& linkAddress = {});
// The window behind T7NMessageBox, installed by the application: it creates the message box with
// the four texts, belonging to the window it opens over (the main window unless a modal window
// is in front), brings that window to the front, and returns when the box is closed. An empty
// function removes it.
using MessageWindow = std::function<void(const QString& title, const QString& message, const QString& linkText,
                                         const QString& linkAddress)>;
void setMessageWindow(MessageWindow window);

}  // namespace T7NApp
