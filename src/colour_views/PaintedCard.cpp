/*
 * Runs a card's opening steps once, on its first show event.
 */
#include "colour_views/PaintedCard.h"

void PaintedCard::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (mOpened) return;
  // Set first, so a show event during the steps below cannot repeat them.
  mOpened = true;
  if (!mFilled) colourEmptyTexts();
  opened();
  emit Opening();
}
