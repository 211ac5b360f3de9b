// The stand-in portal as a program, for running the application without the real portal:
//   portal-standin [--port N] [--data FILE] [--ca-file FILE]
// It listens on 127.0.0.1 only, seeds the demo account and the demo workspace's libraries into a
// new data file, serves the managed libraries' files over HTTPS with a certificate made at start,
// which it writes to the CA file, and prints its base address on the first line of its output,
// its publishable key on the second and the CA file on the third.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "PortalStandIn.h"
#include "TestCertificate.h"

namespace {

// The download listener, its certificate written where the client is told to trust it.
bool startDownloads(PortalStandIn& portal, const QString& caFile) {
  const TestCertificate certificate = TestCertificate::make();
  QFile out(caFile);
  return portal.startDownloads(certificate.certificate, certificate.key) &&
         out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(certificate.certificate.toPem()) > 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption portOption("port", "Port on 127.0.0.1 (0: any free one).", "port", "0");
  const QCommandLineOption dataOption("data", "The SQLite data file.", "file",
                                      QDir::temp().absoluteFilePath("orvel-portal-standin.db"));
  const QCommandLineOption caOption("ca-file", "Where the download listener's certificate to trust is written.", "file",
                                    QDir::temp().absoluteFilePath("orvel-portal-standin-ca.pem"));
  parser.addOption(portOption);
  parser.addOption(dataOption);
  parser.addOption(caOption);
  parser.process(app);

  PortalStandIn portal(parser.value(dataOption));
  if (!portal.store().hasAccounts()) portal.seedDemoLibraries(portal.seedDemo().workspaceID);
  if (!portal.start(quint16(parser.value(portOption).toUInt()))) {
    std::fprintf(stderr, "portal-standin: cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value(portOption)));
    return 1;
  }
  if (!startDownloads(portal, parser.value(caOption))) {
    std::fprintf(stderr, "portal-standin: cannot serve downloads or write %s\n", qPrintable(parser.value(caOption)));
    return 1;
  }
  std::printf("%s\n%s\n%s\n", qPrintable(portal.baseURL()), qPrintable(portal.publishableKey()),
              qPrintable(parser.value(caOption)));
  std::fflush(stdout);
  return app.exec();
}
