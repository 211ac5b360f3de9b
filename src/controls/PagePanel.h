#pragma once

#include <QStackedWidget>

// A page panel: a fixed number of transparent pages, page 0 shown at first; the owner places
// each page's controls on `page(i)` and picks the page shown with setCurrentIndex.
class PagePanel : public QStackedWidget {
public:
  // Pages take the panel's geometry at once, so that controls locked to a page's edges measure
  // their distances against its real size.
  PagePanel(QWidget* parent, int pageCount, const QRect& geometry);
  QWidget* page(int index) const { return widget(index); }
};
