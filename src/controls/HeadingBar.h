#pragma once

#include <QHeaderView>

// The black heading bar of the result tables: 30 high, each section filled with SmartBlack and
// its heading drawn in SmartWhite, "Arial" 12, with the baseline at half the height plus half
// the ascent, centred in its section. Sections keep the widths their table gives them and are
// not clicked, sorted or dragged.
class HeadingBar : public QHeaderView {
public:
  struct Style {
    // A 2-pixel SmartWhite line at the right edge of every section.
    bool separators = false;
    // The first section's heading 10 from its left edge; without it the first section has none.
    bool firstHeadingLeft = false;
  };

  HeadingBar(QWidget* parent, Style style);

  static constexpr int kHeight = 30;
  static constexpr int kFirstHeadingLeft = 10;

protected:
  void paintEvent(QPaintEvent* event) override;
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
  Style mStyle;
};
