#pragma once

#include <QWidget>

#include "colour/T7NGUI.h"

// Base of the main window's panels. The main window shows one panel at a time and keeps
// isShowing true on that panel only, so that menu commands, which reach every panel, are
// handled by the panel on show. A panel made outside the main window keeps it true.
class AwareContainer : public QWidget {
  Q_OBJECT
public:
  explicit AwareContainer(QWidget* parent = nullptr) : QWidget(parent) { T7NGUI::ensureColorsLoaded(); }

  bool isShowing = true;
};
