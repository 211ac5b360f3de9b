#pragma once

#include <QLineEdit>
#include <QString>

#include "controls/TextContainer.h"

// The program's single-line entry field: a borderless line edit, theText, inside a thin rounded
// border. Return (or a line feed) raises enterPressed and is never typed; every text change
// raises TextChanged.
class OrvelTextField : public TextContainer {
  Q_OBJECT
public:
  // Framework text-alignment values that SetAlignment takes.
  enum TextAlignments { Default = 0, Left = 1, Center = 2, Right = 3 };

  explicit OrvelTextField(QWidget* parent = nullptr);

  QString getText() const { return theText->text(); }
  void setText(const QString& text) { theText->setText(text); }
  bool Readonly() const { return theText->isReadOnly(); }
  void readOnly(bool value) { theText->setReadOnly(value); }
  void SetAlignment(int alignment);
  void SetPassword(bool value);
  QString HintText() const { return theText->placeholderText(); }
  void setHintText(const QString& hint) { theText->setPlaceholderText(hint); }

  // Appends text to the field's comma-separated list unless an entry already contains it
  // (letter case ignored). The field's existing text is never rewritten.
  void AddCommaSeparatedTextIfUnique(const QString& text);

  QLineEdit* theText = nullptr;

signals:
  void enterPressed();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  QPalette themePalette() const override;
};
