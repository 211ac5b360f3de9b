#pragma once

#include <QPalette>
#include <QWidget>
#include <memory>

#include "colour/T7NGUI.h"

// The frame shared by the single-line and multi-line entry containers: an inner editor inset
// 2 points and following the container's size, a thin rounded border in BorderColor around it,
// and the operations both pass straight through to the editor.
class TextContainer : public QWidget {
  Q_OBJECT
public:
  // Qt has no spell checker; the switch is kept so that owners can set and read it.
  bool AllowsSpellChecking() const { return mAllowsSpellChecking; }
  void setAllowsSpellChecking(bool allowed) { mAllowsSpellChecking = allowed; }
  // The editor's font by face name, its size held in single precision.
  void setFont(const QString& name, double size);

signals:
  void TextChanged();  // every change of the editor's text, typed or set

protected:
  explicit TextContainer(QWidget* parent);
  // Puts the editor at its designed place inside the container's designed size.
  void placeInner(QWidget* inner);
  // The editor's colours of the current appearance. They are set again, where they differ,
  // whenever the container paints, which it does before its editor: so the editor follows a
  // change of appearance on its next repaint.
  virtual QPalette themePalette() const = 0;
  // What the editor's text needs to stand out from `under`, by its font and state.
  QColor readableText(const std::shared_ptr<const T7NGUI::ColorGroup>& text, const QColor& under) const;
  QColor readableText(const QColor& text, const QColor& under) const;

  void paintEvent(QPaintEvent* event) override;
  // The keys the editor leaves stop here.
  void keyPressEvent(QKeyEvent* event) override;

private:
  void followTheme();

  QWidget* mInner = nullptr;
  bool mAllowsSpellChecking = true;
};
