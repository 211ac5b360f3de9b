// The stand-in colour-library server as a program, for running the application without a real
// server:
//   library-server-standin [--port N] [--data FOLDER]
// It listens on 127.0.0.1 only, with the demo accounts (demo / orvel-demo, an administrator, and
// viewer / orvel-view) and, in a new data folder, three demo libraries. It prints its address on
// the first line of its output.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "LibraryServerStandIn.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption portOption("port", "Port on 127.0.0.1 (0: any free one).", "port", "0");
  const QCommandLineOption dataOption("data", "The folder of the libraries.", "folder",
                                     QDir::temp().absoluteFilePath("orvel-library-server-standin"));
  parser.addOption(portOption);
  parser.addOption(dataOption);
  parser.process(app);

  LibraryServerStandIn server(parser.value(dataOption));
  server.seedDemo();
  if (!server.start(quint16(parser.value(portOption).toUInt()))) {
    std::fprintf(stderr, "library-server-standin: cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value(portOption)));
    return 1;
  }
  std::printf("%s\n", qPrintable(server.address()));
  std::fflush(stdout);
  return app.exec();
}
