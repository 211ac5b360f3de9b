/*
 * Wraps a QLineEdit in the bordered container and filters its events, so that confirmation keys
 * come out as enterPressed before the edit handles them. Text changes, typed or set by code, are
 * passed on as TextChanged. The palette is built from theme colours, with text and fill adjusted
 * to each other so that both stay readable.
 */
#include "controls/OrvelTextField.h"

#include <limits>

#include "controls/ConfirmationKey.h"
#include "controls/Graphics.h"

OrvelTextField::OrvelTextField(QWidget* parent) : TextContainer(parent) {
  theText = new QLineEdit(this);
  theText->setObjectName(QStringLiteral("theText"));
  theText->setFrame(false);
  theText->setMaxLength(std::numeric_limits<int>::max());  // no character limit
  placeInner(theText);
  theText->installEventFilter(this);
  connect(theText, &QLineEdit::textChanged, this, &OrvelTextField::TextChanged);
}

// Default, Left and unknown values align left. Vertical centring is added back because
// setAlignment replaces both directions at once.
void OrvelTextField::SetAlignment(int alignment) {
  Qt::Alignment horizontal = Qt::AlignLeft;
  if (alignment == Center) horizontal = Qt::AlignHCenter;
  else if (alignment == Right) horizontal = Qt::AlignRight;
  theText->setAlignment(horizontal | Qt::AlignVCenter);
}

void OrvelTextField::SetPassword(bool value) {
  theText->setEchoMode(value ? QLineEdit::Password : QLineEdit::Normal);
}

// An entry counts as a match when it contains the addition anywhere: with "Red,Dark Blue" in the
// field, "blue" adds nothing, while "Green" gives "Red,Dark Blue,Green". Blank text is ignored.
void OrvelTextField::AddCommaSeparatedTextIfUnique(const QString& text) {
  const QString addition = text.trimmed();
  if (addition.isEmpty()) return;
  const QString needle = addition.toLower();
  const QString current = theText->text().trimmed();
  for (const QString& entry : current.split(QLatin1Char(','))) {
    const QString folded = entry.trimmed().toLower();
    if (!folded.isEmpty() && folded.contains(needle)) return;
  }
  // Tested on the trimmed text but appended to the untrimmed one, so "a, " plus "b" becomes "a, b"
  // without a second comma.
  const bool needsSeparator = !current.isEmpty() && !current.endsWith(QLatin1Char(','));
  theText->setText(theText->text() + (needsSeparator ? QStringLiteral(",") : QString()) + addition);
}

// Confirmation keys are swallowed whether or not an owner listens to enterPressed.
bool OrvelTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == theText && event->type() == QEvent::KeyPress &&
      isConfirmationKey(static_cast<QKeyEvent*>(event))) {
    emit enterPressed();
    return true;
  }
  return TextContainer::eventFilter(watched, event);
}

QPalette OrvelTextField::themePalette() const {
  QPalette palette = theText->palette();
  const QColor base = T7NGUI::themeColor(T7NGUI::SmartWhite());
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::Text, readableText(T7NGUI::SmartBlack(), base));
  // Mid grey, darkened where the field's font needs it, keeps the hint apart from typed text.
  palette.setColor(QPalette::PlaceholderText, readableText(T7NGUI::SmartDarkGray(), base));
  // Selected text keeps its colour; the selection's fill darkens or lightens until it reads.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    palette.setColor(group, QPalette::Highlight,
                     readableText(palette.color(group, QPalette::Highlight), palette.color(group, QPalette::HighlightedText)));
  return palette;
}
