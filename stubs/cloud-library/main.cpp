// The stand-in cloud colour-library service as a program, for running the application without
// the real service:
//   cloud-library-standin [--port N] [--ca-file FILE]
// It listens on 127.0.0.1 only, over HTTPS with a certificate made at start, holds the demo
// account with a few libraries, writes its certificate to the CA file and prints its base
// address on the first line of its output and the CA file on the second.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "CloudLibraryStandIn.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption portOption("port", "Port on 127.0.0.1 (0: any free one).", "port", "0");
  const QCommandLineOption caOption("ca-file", "Where the certificate to trust is written.", "file",
                                    QDir::temp().absoluteFilePath("orvel-cloud-library-ca.pem"));
  parser.addOption(portOption);
  parser.addOption(caOption);
  parser.process(app);

  CloudLibraryStandIn service;
  service.seedDemo();
  if (!service.start(quint16(parser.value(portOption).toUInt()))) {
    std::fprintf(stderr, "cloud-library-standin: cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value(portOption)));
    return 1;
  }
  if (!service.writeCertificate(parser.value(caOption))) {
    std::fprintf(stderr, "cloud-library-standin: cannot write %s\n", qPrintable(parser.value(caOption)));
    return 1;
  }
  std::printf("%s\n%s\n", qPrintable(service.baseURL()), qPrintable(parser.value(caOption)));
  std::fflush(stdout);
  return app.exec();
}
