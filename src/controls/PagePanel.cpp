/*
 * Sizes the panel first, then adds its pages at that size, so page(i) is ready when the
 * constructor returns.
 */
#include "controls/PagePanel.h"

PagePanel::PagePanel(QWidget* parent, int pageCount, const QRect& geometry) : QStackedWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setGeometry(geometry);
  for (int i = 0; i < pageCount; ++i) {
    auto* page = new QWidget(this);
    page->setAttribute(Qt::WA_TranslucentBackground);
    addWidget(page);
    page->setGeometry(QRect(QPoint(0, 0), geometry.size()));
  }
  setCurrentIndex(0);
}
