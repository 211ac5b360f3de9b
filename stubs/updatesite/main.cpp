// The stand-in update site as a program, for running the application without the edition's site:
//   update-site-standin
// It listens on 127.0.0.1 at a port the system picks and prints its base address on the first
// line of its output.
#include <QCoreApplication>
#include <cstdio>

#include "UpdateSiteStandIn.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  UpdateSiteStandIn site;
  if (!site.listening()) {
    std::fprintf(stderr, "update-site-standin: cannot listen on 127.0.0.1\n");
    return 1;
  }
  std::printf("%s\n", qPrintable(site.url(QString()).toString()));
  std::fflush(stdout);
  return app.exec();
}
