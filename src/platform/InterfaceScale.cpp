#include "platform/InterfaceScale.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <vector>

namespace InterfaceScale {

namespace {

// The main window's content and menu bar, and room for a window manager's title bar and border.
constexpr QSize kDesign(1440 + 8, 850 + 30 + 36);
constexpr const char* kVariable = "QT_SCALE_FACTOR";

double gChosen = 1.0;
bool gSet = false;

}  // namespace

double factorFor(const QSize& available) {
  if (available.isEmpty()) return 1.0;
  const double fit = std::min(double(available.width()) / kDesign.width(),
                              double(available.height()) / kDesign.height());
  if (fit >= 1.0) return 1.0;
  return std::max(kSmallest, std::floor(fit * 100.0) / 100.0);
}

void fitToScreen(int argc, char** argv) {
  // A scale the user chose, for all screens or for each, stands.
  if (!qEnvironmentVariableIsEmpty(kVariable) || !qEnvironmentVariableIsEmpty("QT_SCREEN_SCALE_FACTORS")) return;
  QSize available;
  {
    // The probe gets its own copy of the arguments: the application object takes out the ones
    // it knows, and the real one must see them all again.
    std::vector<char*> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    int count = argc;
    QGuiApplication probe(count, arguments.data());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) available = screen->availableGeometry().size();
  }
  gChosen = factorFor(available);
  if (gChosen < 1.0) {
    qputenv(kVariable, QByteArray::number(gChosen, 'f', 2));
    gSet = true;
  }
}

void settle() {
  if (gSet) qunsetenv(kVariable);
  gSet = false;
}

double chosen() { return gChosen; }

}  // namespace InterfaceScale
