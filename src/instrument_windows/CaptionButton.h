#pragma once

#include <QRect>
#include <QString>

class QWidget;
class SimpleButton;

// A button of the instrument windows that shows its caption centred, in regular weight and the
// button's own type size, at the given place in its parent.
SimpleButton* captionButton(QWidget* parent, const QString& caption, const QRect& where);
