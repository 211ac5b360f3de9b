#pragma once

#include <QWidget>
#include <memory>

#include "colour/T7NGUI.h"

// A label whose text colour is a theme colour group, read when it paints, so that it follows a
// change of appearance; standing on a filled RoundRectangle, it takes the nearest colour that
// reads on the fill where its own does not. Single line unless told to wrap; transparent; takes
// no focus and lets mouse presses through to its parent.
class ThemeLabel : public QWidget {
public:
  ThemeLabel(QWidget* parent, const QString& text, const QFont& font, Qt::Alignment alignment);

  QString text() const { return mText; }
  void setText(const QString& text);
  std::shared_ptr<const T7NGUI::ColorGroup> textColor() const { return mColour; }
  void setTextColor(const std::shared_ptr<const T7NGUI::ColorGroup>& colour);
  void setWordWrap(bool wrap);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor colourOnBackdrop() const;

  QString mText;
  Qt::Alignment mAlignment;
  std::shared_ptr<const T7NGUI::ColorGroup> mColour;
  bool mWrap = false;
};
