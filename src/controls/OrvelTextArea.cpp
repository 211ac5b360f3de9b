#include "controls/OrvelTextArea.h"

#include <QCoreApplication>

#include "controls/ConfirmationKey.h"
#include "controls/Graphics.h"

OrvelTextArea::OrvelTextArea(QWidget* parent) : TextContainer(parent) {
  theText = new QPlainTextEdit(this);
  theText->setObjectName(QStringLiteral("theText"));
  theText->setFrameShape(QFrame::NoFrame);
  theText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  theText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  theText->setTabChangesFocus(true);  // tab characters are not accepted
  placeInner(theText);
  theText->installEventFilter(this);
  connect(theText, &QPlainTextEdit::textChanged, this, &OrvelTextArea::TextChanged);
}

// Setting the text it already holds is no change and raises nothing, as in the text field.
void OrvelTextArea::setText(const QString& text) {
  if (text != getText()) theText->setPlainText(text);
}

// Qt's area starts a new line only for a plain Return or Enter key. A line feed (Ctrl+J, or
// Ctrl+Return, which types one on Windows) or a Return typed as Ctrl+M would be ignored and
// could reach the window's default button, so each is typed as a plain Return.
bool OrvelTextArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched == theText && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (isConfirmationKey(key) && (!returnKey || key->modifiers() & Qt::ControlModifier)) {
      QKeyEvent plainReturn(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      QCoreApplication::sendEvent(theText, &plainReturn);
      if (plainReturn.isAccepted()) return true;
    }
  }
  return TextContainer::eventFilter(watched, event);
}

// Typed text is the appearance's text colour, as in a text field: a grey would read as a hint or
// a disabled area. The selection is hidden while the area has no focus.
QPalette OrvelTextArea::themePalette() const {
  const QColor background = T7NGUI::themeColor(T7NGUI::BackgroundColor());
  const QColor text = readableText(T7NGUI::SmartBlack(), background);
  QPalette palette = theText->palette();
  palette.setColor(QPalette::Base, background);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Inactive, QPalette::Highlight, background);
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
  return palette;
}
