#include "controls/PagePanel.h"

PagePanel::PagePanel(QWidget* parent, int pageCount) : QStackedWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  for (int i = 0; i < pageCount; ++i) {
    auto* page = new QWidget(this);
    page->setAttribute(Qt::WA_TranslucentBackground);
    addWidget(page);
  }
  setCurrentIndex(0);
}
