#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "colour/T7NGUI.h"

// The program's own push button: a face with rounded or square corners, a caption of one or two
// lines and an optional outline, all in theme colours. Pressed is raised when the mouse is
// released after a press while the button is enabled, wherever the release happens, or by Press.
class SimpleButton : public QWidget {
  Q_OBJECT
public:
  enum Alignments { Left = 0, Center = 1 };

  explicit SimpleButton(QWidget* parent = nullptr);

  // Stored trimmed; a text equal to the stored one apart from letter case changes nothing. A line
  // break (CR, LF or CR LF) starts the second line.
  QString caption() const { return mcaption; }
  void setCaption(const QString& caption);
  // 1 centres the caption; every other value puts it 20 points from the left edge.
  int alignment() const { return malignment; }
  void setAlignment(int alignment);
  bool bold() const { return mbold; }
  void setBold(bool bold);
  // Points; a stored value of 0 or less reads as 16.
  double fontSize() const { return mfontSize > 0 ? mfontSize : 16; }
  void setFontSize(double size);
  bool square() const { return msquare; }
  void setSquare(bool square);

  // Raises Pressed when the button is enabled; the look does not change.
  void Press();

  // The two lines of a two-line caption, or nothing when the caption draws as a single line.
  static QStringList captionLines(const QString& caption);

  // Plain settings: writing one repaints nothing, so the owner calls update() or sets one of
  // the properties above afterwards.
  bool hasOutline = true;   // an outline around a button that is not reversed
  bool isDown = false;      // pressed look while the mouse button is held on the button
  bool isReversed = false;  // emphasised: face in reversedColor, light caption, no outline
  std::shared_ptr<const T7NGUI::ColorGroup> reversedColor;  // SmartBlack once the button opens
  bool overrideColor = false;                // a reversed, enabled button uses overrideTextColor
  QColor overrideTextColor = Qt::black;
  bool textUnderlined = false;

signals:
  void Opening();  // once, when the button is first shown; owners set caption and style here
  void Pressed();

protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  QColor faceColor() const;
  QColor captionColor(const QColor& face) const;

  QString mcaption;
  int malignment = Center;
  bool mbold = true;
  double mfontSize = 18;
  bool msquare = false;
  bool mOpened = false;
};
