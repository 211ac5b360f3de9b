/*
 * Makes a SimpleButton as a child of the given parent and sets its place, caption and type.
 */
#include "instrument_windows/CaptionButton.h"

#include "controls/SimpleButton.h"

SimpleButton* captionButton(QWidget* parent, const QString& caption, const QRect& where) {
  auto* made = new SimpleButton(parent);
  made->setGeometry(where);
  made->setCaption(caption);
  made->setAlignment(SimpleButton::Center);
  made->setBold(false);
  made->setFontSize(0);
  return made;
}
