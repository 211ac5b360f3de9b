#pragma once

#include <QWidget>
#include <memory>

#include "colour/T7NGUI.h"

// A label whose text colour is a theme colour group, read when it paints, so that it follows a
// change of appearance; standing on a filled RoundRectangle, or on a backdrop it is given, it
// takes the nearest colour that reads on the fill where its own does not. Single line unless
// told to wrap; transparent unless it fills its backdrop; takes no focus and lets mouse presses
// through to its parent.
class ThemeLabel : public QWidget {
public:
  ThemeLabel(QWidget* parent, const QString& text, const QFont& font, Qt::Alignment alignment);

  QString text() const { return mText; }
  void setText(const QString& text);
  std::shared_ptr<const T7NGUI::ColorGroup> textColor() const { return mColour; }
  void setTextColor(const std::shared_ptr<const T7NGUI::ColorGroup>& colour);
  void setWordWrap(bool wrap);
  // A single line too long for the label ends in an ellipsis and shows whole as its tooltip, as
  // a title must where centring would cut both of its ends. While it is cut the label takes the
  // pointer, for the tooltip; presses still reach the parent.
  void setElidedAtEnd(bool elided);
  // The text as the label draws it.
  QString shownText() const { return mShown; }
  // The colour the label stands on where no RoundRectangle is under it, such as the window's
  // background under a result word in its result colour; `filled` paints it under the text.
  void setBackdrop(const std::shared_ptr<const T7NGUI::ColorGroup>& colour, bool filled);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  QColor colourOnBackdrop() const;
  void elide();

  QString mText;
  QString mShown;  // mText, or its start and an ellipsis where it does not fit
  Qt::Alignment mAlignment;
  std::shared_ptr<const T7NGUI::ColorGroup> mColour;
  std::shared_ptr<const T7NGUI::ColorGroup> mBackdrop;
  bool mFilled = false;
  bool mWrap = false;
  bool mElided = false;
};
