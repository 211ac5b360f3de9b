#include "app/OrvelApplication.h"

// The interface is not scaled down to a screen smaller than its design: Qt 6.4 draws widgets at a
// device pixel ratio below 1 only in part (text at full size, each child cut to its scaled box,
// most of the window left unpainted), on X11 and offscreen alike. Until it is scaled some other
// way, such a screen scrolls the content, which stays whole.
int main(int argc, char** argv) {
  OrvelApplication application(argc, argv);
  return application.run();
}
