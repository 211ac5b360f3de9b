#include "app/OrvelApplication.h"
#include "platform/FreedMemory.h"
#include "platform/InterfaceScale.h"

int main(int argc, char** argv) {
  FreedMemory::keepFewPools();
  InterfaceScale::fitToScreens();
  OrvelApplication application(argc, argv);
  return application.run();
}
