#pragma once

#include <QPlainTextEdit>
#include <QString>

#include "controls/TextContainer.h"

// The multi-line sibling of OrvelTextField: a borderless plain-text area, theText, without
// scroll bars inside the same thin rounded border. Return and a line feed start a new line;
// every text change raises TextChanged.
class OrvelTextArea : public TextContainer {
  Q_OBJECT
public:
  explicit OrvelTextArea(QWidget* parent = nullptr);

  QString getText() const { return theText->toPlainText(); }
  void setText(const QString& text);
  bool Readonly() const { return theText->isReadOnly(); }
  void readOnly(bool value) { theText->setReadOnly(value); }

  QPlainTextEdit* theText = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  QPalette themePalette() const override;
};
