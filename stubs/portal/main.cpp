// The stand-in portal as a program, for running the application without the real portal:
//   portal-standin [--port N] [--data FILE]
// It listens on 127.0.0.1 only, seeds the demo account into a new data file, and prints its
// base address on the first line of its output and its publishable key on the second.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "PortalStandIn.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption portOption("port", "Port on 127.0.0.1 (0: any free one).", "port", "0");
  const QCommandLineOption dataOption("data", "The SQLite data file.", "file",
                                      QDir::temp().absoluteFilePath("orvel-portal-standin.db"));
  parser.addOption(portOption);
  parser.addOption(dataOption);
  parser.process(app);

  PortalStandIn portal(parser.value(dataOption));
  if (!portal.store().hasAccounts()) portal.seedDemo();
  if (!portal.start(quint16(parser.value(portOption).toUInt()))) {
    std::fprintf(stderr, "portal-standin: cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value(portOption)));
    return 1;
  }
  std::printf("%s\n%s\n", qPrintable(portal.baseURL()), qPrintable(portal.publishableKey()));
  std::fflush(stdout);
  return app.exec();
}
