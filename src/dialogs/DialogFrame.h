#pragma once

#include <QDialog>
#include <QRect>
#include <QString>

class QLabel;
class SimpleButton;

// The frame every modal box of the program shares: a window of fixed size without close,
// minimise or maximise buttons, the theme's background with a one-point border in its text
// colour, centred labels, and SimpleButtons 40 points high along the bottom edge that answer
// the mouse only. Results are class-wide and read by the caller once the modal run returns.
//
// Escape closes a box as the window manager would; a box treats that as it treats any close
// that comes from none of its buttons.
//
// A box without a parent belongs to the window it opens over (T7NExtensions::ModalOwner), so
// that the window manager keeps it, and after it that window, in front of the main window.
class DialogFrame : public QDialog {
  Q_OBJECT
public:
  void setVisible(bool visible) override;

  // Hands a trimmed web address (http or https) to the system's browser; anything else is only
  // logged, so that a box never starts a program or opens a file, whatever its address says. When
  // no browser could be started, a box shows the address and can copy it.
  static void openWebAddress(const QString& address, const QString& what);
  // Shows a file the program wrote (a report) in the system's program for it; when none could be
  // started, a box names the file and can copy its path.
  static void openFile(const QString& file, const QString& what);
  // The same for one of the edition's pages (help, downloads), whose address may be unknown to
  // this copy: then a message says so in plain words, rather than the press doing nothing.
  static void openEditionPage(const QString& address, const QString& what);

protected:
  DialogFrame(int width, int height, QWidget* parent = nullptr);

  // A label of plain text (a message never turns into markup) in a face of Fonts::font, one line
  // or wrapped, centred across its width. Every label takes the theme's text colour on opening.
  QLabel* addLabel(const QRect& where, const QString& face, double size, const QString& text, bool multiLine,
                   Qt::Alignment alignment = Qt::AlignHCenter | Qt::AlignTop);
  // A bold title line and a wrapped message, as most boxes show them.
  QLabel* addTitle(const QRect& where, double size);
  QLabel* addMessage(const QRect& where);
  // A square, outlined button with a centred caption, not bold, in 14 points.
  SimpleButton* addButton(const QRect& where, const QString& caption, bool reversed);

  // Return and Enter press `button` while it is enabled, from any of the box's fields as from the
  // box itself: typing a name and Return saves it as the button would.
  void setDefaultButton(SimpleButton* button);

  // Runs once, on the first show, after the theme's colours are applied: centres the box over
  // the main window. Boxes that place themselves or reset a result here override it.
  virtual void Opening();

  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  static void tellNothingOpened(const QString& message, const QString& address, const QString& copyCaption);

  bool mOpened = false;
  SimpleButton* mDefaultButton = nullptr;
};
