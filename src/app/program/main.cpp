#include "app/OrvelApplication.h"
#include "platform/InterfaceScale.h"

int main(int argc, char** argv) {
  InterfaceScale::fitToScreen(argc, argv);
  OrvelApplication application(argc, argv);
  InterfaceScale::settle();
  return application.run();
}
