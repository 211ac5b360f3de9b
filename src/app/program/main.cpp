#include <QByteArray>
#include <QtGlobal>

#include "app/OrvelApplication.h"
#include "platform/FreedMemory.h"
#include "platform/InterfaceScale.h"

namespace {

// Under the desktop's GTK theme, GTK starts with the application object and opens OpenGL for
// windows of its own, which this program never shows: with Mesa that alone maps some 45 MB of
// its shader compiler for the whole run. GTK is told not to while it starts; the programs this
// one starts later find the setting as the user left it.
class GtkWithoutOpenGL {
public:
  GtkWithoutOpenGL() : mUsersOwn(qEnvironmentVariableIsSet(kName)) {
    if (!mUsersOwn) qputenv(kName, "disable");
  }
  void started() {
    if (!mUsersOwn) qunsetenv(kName);
  }

private:
  static constexpr const char* kName = "GDK_GL";
  const bool mUsersOwn;
};

}  // namespace

int main(int argc, char** argv) {
  FreedMemory::keepFewPools();
  InterfaceScale::fitToScreens();
  GtkWithoutOpenGL gtk;
  OrvelApplication application(argc, argv);
  gtk.started();
  return application.run();
}
