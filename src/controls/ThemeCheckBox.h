#pragma once

#include <QCheckBox>

// A check box whose caption takes the theme's text colour, moved where it must be to read on the
// theme's background, each time it is drawn, and whose box is outlined to stand out from that
// background: the platform's palette, which a plain check box draws with, does not follow the
// program's own appearance.
class ThemeCheckBox : public QCheckBox {
  Q_OBJECT
public:
  using QCheckBox::QCheckBox;

protected:
  void paintEvent(QPaintEvent* event) override;
};
