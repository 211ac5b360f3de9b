#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>

#include "colour/T7NGUI.h"

class Graphics;

// A self-drawn choice: a tab or option (standard style, the whole control filled, the title left,
// centred or right) or a row of a radio list (radio circle, dot while selected, title and thin
// separators). Tapped reports a completed click; whether the button is selected is its owner's
// decision, made with setSelected.
class CanvasButton : public QWidget {
  Q_OBJECT
public:
  enum TextAlignments { Left = 0, Center = 1, Right = 2 };

  explicit CanvasButton(QWidget* parent = nullptr);

  QString getTitle() const { return mTitle; }
  void setTitle(const QString& title);  // stored as given; always repaints
  bool getSelected() const { return mSelected; }
  void setSelected(bool selected);  // always repaints
  bool topline() const { return mtopline; }
  void setTopline(bool topline);
  QImage Badge() const { return mBadge; }
  void setBadge(const QImage& badge);

  // Applies the default palette once; runs by itself before Opening or a first paint.
  void initialize();

  // Plain settings: writing one repaints nothing.
  bool hasRadioButton = false;
  int Alignment = Left;  // standard style; any other value than the three puts the title at 0
  double margin = 20;    // distance of a left- or right-aligned title from its edge
  QString FontName = QStringLiteral("Arial");
  int FontSize = 26;
  bool bold = false;
  bool selectedBold = false;
  std::shared_ptr<const T7NGUI::ColorGroup> ButtonFillColor;
  std::shared_ptr<const T7NGUI::ColorGroup> selectedBackgroundColor;
  std::shared_ptr<const T7NGUI::ColorGroup> SelectedColor;
  std::shared_ptr<const T7NGUI::ColorGroup> TextColor;
  double stroke = 0;      // pen width of a rounded outline in the standard style; 0 for none
  bool isBottom = false;  // radio style: the last row, without a separator below it
  bool initialized = false;

signals:
  void Opening();  // once, after initialize, when the button is first shown
  void Tapped();

protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void drawStandard(Graphics& g);
  void useTitleColour(Graphics& g, const std::shared_ptr<const T7NGUI::ColorGroup>& text,
                      const std::shared_ptr<const T7NGUI::ColorGroup>& face) const;
  void drawRadioButton(Graphics& g);

  QString mTitle;
  bool mSelected = false;
  bool mtopline = false;
  QImage mBadge;
  bool mOpened = false;
  bool mPressClaimed = false;
};
