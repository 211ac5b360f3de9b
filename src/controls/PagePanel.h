#pragma once

#include <QStackedWidget>

// A page panel: a fixed number of transparent pages, page 0 shown at first; the owner places
// each page's controls on `page(i)` and picks the page shown with setCurrentIndex.
class PagePanel : public QStackedWidget {
public:
  PagePanel(QWidget* parent, int pageCount);
  QWidget* page(int index) const { return widget(index); }
};
