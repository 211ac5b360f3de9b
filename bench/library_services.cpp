// The colour-library server client: a colour list of 10,000 colours as a server sends it,
// deciphered, decoded into Lab colours and listed in the library colour list, through a real
// request to the stand-in server on the loopback interface.
// The cloud colour-library service: a library of 10,000 colours opened from the cache (the
// version check, the read and the copy the window is handed), and a category of 1,000 libraries
// listed: read from the stand-in service over loopback HTTPS, and, as the user waits for it, asked
// for by the catalogue list and shown there.
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>

#include "BenchColourScience.h"
#include "CloudLibraryStandIn.h"
#include "LibraryServerStandIn.h"
#include "colour/CMLab.h"
#include "colour_views/LibraryColors.h"
#include "platform/Folders.h"
#include "platform/T7NPrivacy.h"
#include "library_server/T7NServerSocket.h"
#include "cloud_libraries/TintoryCache.h"
#include "cloud_libraries/TintoryCatalogue.h"
#include "cloud_libraries/TintoryLibraryList.h"
#include "cloud_libraries/TintoryManager.h"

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


using Categories = Tintory::Library::Categories;

constexpr int kColours = 10000;
constexpr int kLibraries = 1000;
constexpr auto kEmail = "bench@orvel.test";
constexpr auto kPassword = "bench";

// A colours reply as the service gives it, with every member a colour of the service has.
QJsonObject coloursReply(int count) {
  QJsonArray colours;
  for (int n = 0; n < count; ++n) {
    colours.append(QJsonObject{
        {"id", QStringLiteral("64f0a1b2c3d4e5f6%1").arg(n, 8, 16, QLatin1Char('0'))},
        {"name", QStringLiteral("Cloud colour %1").arg(n)},
        {"code", QStringLiteral("CC-%1").arg(n)},
        {"customLibraryId", "64f0a1b2c3d4e5f600000001"},
        {"customCollectionId", QStringLiteral("64f0a1b2c3d4e5f6%1").arg(n % 20, 8, 16, QLatin1Char('0'))},
        {"createdByUserId", "u-1"},
        {"organizationId", "o-1"},
        {"hexString", "#8A3C2F"},
        {"illuminant", 3},
        {"observer", 1},
        {"measurementMode", 2},
        {"labValue", QJsonObject{{"channel1", 20 + n % 70}, {"channel2", 60 * std::sin(n)}, {"channel3", 60 * std::cos(n)}}},
        {"xyzValue", QJsonObject{{"channel1", 20.1}, {"channel2", 18.4}, {"channel3", 9.7}}}});
  }
  return {{"data", colours}};
}

Tintory::LibraryPtr libraryRecord() {
  auto library = std::make_shared<Tintory::Library>();
  library->ID = QStringLiteral("64f0a1b2c3d4e5f600000001");
  library->CustomLibraryFileVersion = 4;
  return library;
}

void LibraryOf10000ColoursFromTheCache(benchmark::State& state) {
  const QJsonObject reply = coloursReply(kColours);
  Tintory::Catalogue catalogue;
  Tintory::Initialize(catalogue, QString::fromLatin1(kEmail));
  Tintory::UpdateLibraryColors(catalogue, libraryRecord(), &reply);
  for (auto _ : state) {
    const Tintory::LibraryPtr library = libraryRecord();
    if (!Tintory::HasLibraryColorsCached(catalogue, library) ||
        !Tintory::LoadLibraryColorsFromCache(catalogue, library)) {
      state.SkipWithError("The library was not in the cache.");
      break;
    }
    const Tintory::LibraryPtr shown = Tintory::Manager::CopyOf(catalogue, library);
    benchmark::DoNotOptimize(shown->Colors.size());
  }
}
BENCHMARK(LibraryOf10000ColoursFromTheCache)->Unit(benchmark::kMillisecond);

struct Service {
  CloudLibraryStandIn standIn;
  QString caFile;
};

// The stand-in with one category of 1,000 libraries, the client pointed at it; each benchmark's
// catalogue signs in to its account.
Service& service() {
  static Service* held = [] {
    auto* made = new Service;
    made->standIn.addAccount(QString::fromLatin1(kEmail), QString::fromLatin1(kPassword));
    for (int n = 0; n < kLibraries; ++n) made->standIn.addLibrary("custom", QStringLiteral("Catalogue library %1").arg(n));
    made->standIn.start();
    made->caFile = QDir(Folders::caches()).filePath("bench-ca.pem");
    QDir().mkpath(Folders::caches());
    made->standIn.writeCertificate(made->caFile);
    Tintory::ServiceSettings settings;
    settings.baseURL = made->standIn.baseURL();
    settings.caFile = made->caFile;
    Tintory::setSettings(settings);
    return made;
  }();
  return *held;
}

void CategoryOf1000LibrariesFromTheService(benchmark::State& state) {
  service();
  Tintory::Catalogue catalogue;
  catalogue.setAccount(QString::fromLatin1(kEmail), QString::fromLatin1(kPassword));
  for (auto _ : state) {
    const QList<Tintory::LibraryPtr> libraries = Tintory::Manager::GetLibraryList(catalogue, Categories::Custom, true);
    if (libraries.size() != kLibraries) {
      state.SkipWithError("The service did not list every library.");
      break;
    }
  }
}
BENCHMARK(CategoryOf1000LibrariesFromTheService)->Unit(benchmark::kMillisecond);

// What the user waits for: the list reloaded with one category of interest, its libraries asked
// for on the loader's worker and shown as rows.
void CategoryOf1000LibrariesShownInTheList(benchmark::State& state) {
  service();
  Tintory::Catalogue catalogue;
  catalogue.setAccount(QString::fromLatin1(kEmail), QString::fromLatin1(kPassword));
  TintoryLibraryList list(catalogue);
  list.resize(320, 600);
  list.CategoriesOfInterest = {Categories::Custom};
  list.show();
  for (auto _ : state) {
    list.Reload();
    QDeadlineTimer deadline(30000);
    while (list.topLevelItemCount() != kLibraries && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    if (list.topLevelItemCount() != kLibraries) {
      state.SkipWithError("The list did not show every library.");
      break;
    }
  }
  // Google Benchmark runs this more than once: the worker may start again.
  TintoryThread::Shutdown();
}
BENCHMARK(CategoryOf1000LibrariesShownInTheList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QApplication>(argc, argv); }
