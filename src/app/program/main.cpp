#include "app/OrvelApplication.h"

int main(int argc, char** argv) {
  OrvelApplication application(argc, argv);
  return application.run();
}
