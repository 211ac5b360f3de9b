#include "app/OrvelApplication.h"
#include "platform/InterfaceScale.h"

int main(int argc, char** argv) {
  InterfaceScale::fitToScreens();
  OrvelApplication application(argc, argv);
  return application.run();
}
