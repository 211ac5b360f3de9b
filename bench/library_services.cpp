// The colour-library server client: a colour list of 10,000 colours as a server sends it,
// deciphered, decoded into Lab colours and listed in the library colour list, through a real
// request to the stand-in server on the loopback interface.
#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>

#include "BenchColourScience.h"
#include "LibraryServerStandIn.h"
#include "colour/CMLab.h"
#include "controls/LibraryColors.h"
#include "platform/T7NPrivacy.h"
#include "services/T7NServerSocket.h"

namespace {

// The reply to a colour list of `count` colours, its list enciphered with the server's key.
QByteArray colourListReply(int count, const QString& key) {
  QJsonArray colours;
  for (int i = 0; i < count; ++i) {
    colours.append(QJsonObject{{"l", 20 + (i % 70) + 0.123}, {"a", std::sin(i) * 60}, {"b", std::cos(i * 0.7) * 60},
                               {"i", "D50"}, {"o", "2"}, {"m", "M1"}, {"name", QStringLiteral("Server colour %1").arg(i)}});
  }
  const QString list = QString::fromUtf8(QJsonDocument(QJsonObject{{"colors", colours}}).toJson(QJsonDocument::Compact));
  return QJsonDocument(QJsonObject{{"result", "success"}, {"list", T7NPrivacy::Encrypt(list, key)}}).toJson(QJsonDocument::Compact);
}

void ServerColourList10000(benchmark::State& state) {
  QTemporaryDir folder;
  LibraryServerStandIn server(folder.path());
  server.addAccount(QStringLiteral("ann"), QStringLiteral("pw"), true);
  server.start();
  server.setFault(QStringLiteral("library_colors"),
                  LibraryServerStandIn::Fault::reply(200, colourListReply(10000, server.keys().colorList)));
  T7NServerSocket socket;
  socket.myAddress = server.address();
  socket.usr = QStringLiteral("ann");
  socket.pwd = QStringLiteral("pw");
  LibraryColors list;
  list.pauseUpdates = true;
  QEventLoop loop;
  bool asked = false;  // the list emptied as the request goes out is not the answer
  QObject::connect(&socket, &T7NServerSocket::GotColors, [&] {
    if (!asked) return;
    asked = false;
    QList<LibraryColors::Colour> colours(socket.Colors.cbegin(), socket.Colors.cend());
    list.AddWIthFilters({}, nullptr, colours, T7NCM::DeltaETypes::CIE2000);
    loop.quit();
  });
  for (auto _ : state) {
    socket.ListColors(QStringLiteral("Library"), {}, {});
    asked = true;
    loop.exec();
  }
  state.counters["colours"] = double(socket.Colors.size());
  state.counters["rows"] = list.RowCount();
}
BENCHMARK(ServerColourList10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QApplication>(argc, argv); }
