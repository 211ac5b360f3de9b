#include "controls/OrvelTextArea.h"

#include "controls/Graphics.h"

OrvelTextArea::OrvelTextArea(QWidget* parent) : TextContainer(parent) {
  theText = new QPlainTextEdit(this);
  theText->setObjectName(QStringLiteral("theText"));
  theText->setFrameShape(QFrame::NoFrame);
  theText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  theText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  theText->setTabChangesFocus(true);  // tab characters are not accepted
  placeInner(theText);
  connect(theText, &QPlainTextEdit::textChanged, this, &OrvelTextArea::TextChanged);
}

// The text stays the fixed black of the design in both appearances; the selection is hidden
// while the area has no focus.
void OrvelTextArea::applyThemeColours() {
  const QColor background = themeColor(T7NGUI::BackgroundColor());
  QPalette palette = theText->palette();
  palette.setColor(QPalette::Base, background);
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::Inactive, QPalette::Highlight, background);
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
  theText->setPalette(palette);
}
