#pragma once

#include <QString>

class QWidget;

// A message box that belongs to the panel it tells about: shown at once while the panel is on
// screen, else when the panel shows again, so that an answer arriving late never lands over
// another panel. A message still waiting is not queued a second time.
void ShowPanelMessage(QWidget* panel, const QString& title, const QString& message);
