/*
 * Connects to eXact instruments, sends them commands and turns their readings into spectra, all
 * through the maker's library. ConnectAnExact opens the session, which arms a one-shot timer, and
 * stores the instance in a slot kept separately for each of the two classes. When the timer fires,
 * CheckDataReady collects a waiting reading with getMeasurement and GetReflectance and announces
 * it through VEXO. Requests reach the library either as an exported function found by bind or as a
 * text command through ExecuteCommand. The slot, the timer and mConnectionHeld must change
 * together, because they decide whether polling goes on and which instance closes the session.
 */
#include "instruments/ExactFamily.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <limits>

#include "colour/cmSpectral.h"
#include "colour/cmSpectralSet.h"
#include "instruments/ThirdPartyLibraries.h"
#include "instruments/VEXODriver.h"
#include "instruments/eXactLibrary.h"
#include "platform/T7NExtensions.h"

namespace {

// The wait runs from the end of one look at the library to the start of the next, so a slow
// reading stretches the cycle.
constexpr int kPollMilliseconds = 1000;
// More spectral sets than any instrument measures mean a faulty library: nothing is read for
// them.
constexpr qint64 kMaxSpectralSets = 100;

// The instruments measure 36 bands from 380 nm or 31 from 400 nm; any other count is a faulty
// library, and its values are no reading.
bool isInstrumentBandCount(qint64 bands) { return bands == 36 || bands == 31; }

// The library answers 0 for a valid calibration and a positive number while one is due; a
// negative answer (no instrument) tells nothing.
VEXO::CalibrationStatus calibrationStatusOf(qint64 calStatus) {
  // CalStatus gives -1 without an instrument, so the three cases are, for example, 0 to Plus, 2 to
  // Minus and -1 to Unknown.
  if (calStatus == 0) return VEXO::CalibrationStatus::Plus;
  return calStatus > 0 ? VEXO::CalibrationStatus::Minus : VEXO::CalibrationStatus::Unknown;
}

// Texts the driver hands over live for the one call.
QByteArray libraryText(const QString& text) { return text.toUtf8(); }

// The library keeps the texts it returns; the driver copies them at once.
QString utf8Reply(eXactLibrary::Text reply) { return reply ? QString::fromUtf8(reply) : QString(); }
// Latin-1 maps every byte to one character, so no byte is lost or replaced in decoding. A null
// reply becomes an empty text.
QString rawReply(eXactLibrary::Text reply) { return reply ? QString::fromLatin1(reply) : QString(); }

// Splitting an empty text would give a list with one empty entry, so a blank reply is answered
// with an empty list first. Entries are not trimmed, and "a;b;" gives three of them, the last one
// empty.
QStringList settingsList(const QString& reply) {
  if (reply.trimmed().isEmpty()) return {};
  return reply.split(QLatin1Char(';'));
}

// Raises only the first character of each word and leaves the others as they are: "not valid"
// becomes "Not Valid", while "VALID" stays. A word that starts with a digit is unchanged.
QString titleCase(const QString& text) {
  QString result = text;
  bool wordStart = true;
  for (QChar& c : result) {
    if (wordStart && c.isLetter()) c = c.toUpper();
    wordStart = c.isSpace();
  }
  return result;
}

}  // namespace

// The compiler can't check the Function type against the export, so each caller must name the type
// that matches the function it asks for. A failed lookup leaves as an exception, which callers
// without a try block pass on.
template <class Self>
template <class Function>
Function ExactFamily<Self>::bind(const char* exportName) {
  return ThirdPartyLibraries::bind<Function>(QLatin1String(Self::kLibrary), exportName);
}

// The static local exists once per Self, so eXact2 and eXact never share a slot. The reference
// lets callers replace or empty the slot in place.
template <class Self>
std::shared_ptr<Self>& ExactFamily<Self>::current() {
  static std::shared_ptr<Self> instance;
  return instance;
}

// Hands out a shared owner: a caller that keeps it also delays the destructor, and with it the
// announcement made there, after the instance has left the slot.
template <class Self>
std::shared_ptr<Self> ExactFamily<Self>::currentExact() {
  return current();
}

// ---- Poll.

namespace {
// The application object owns the timer and deletes it as its child. The QPointer then turns null,
// so later calls find no timer instead of a dangling one.
template <class Self>
QPointer<QTimer>& pollTimer() {
  static QPointer<QTimer> timer;
  return timer;
}
}  // namespace

// Starting a timer that already runs restarts its interval, so however often this is called, at
// most one poll per class is pending.
template <class Self>
void ExactFamily<Self>::schedulePoll() {
  QPointer<QTimer>& timer = pollTimer<Self>();
  if (!timer) {
    timer = new QTimer(QCoreApplication::instance());
    // With a single shot the next poll exists only once CheckDataReady arms it, which is what lets
    // a failed poll end the polling simply by returning.
    timer->setSingleShot(true);
    timer->setInterval(kPollMilliseconds);
    QObject::connect(timer, &QTimer::timeout, [] { CheckDataReady(); });
  }
  timer->start();
}

template <class Self>
void ExactFamily<Self>::cancelPoll() {
  if (QTimer* timer = pollTimer<Self>()) timer->stop();
}

// False during the first part of a poll as well, because a single-shot timer is already inactive
// when its timeout runs.
template <class Self>
bool ExactFamily<Self>::isPolling() {
  const QTimer* timer = pollTimer<Self>();
  return timer && timer->isActive();
}

template <class Self>
void ExactFamily<Self>::CheckDataReady() {
  // This copy keeps the instance alive to the end of the poll, even when instrumentLost or a
  // listener empties the slot meanwhile.
  const std::shared_ptr<Self> instance = current();
  if (!instance) return;
  std::shared_ptr<cmSpectralSet> reading;
  try {
    if (!IsConnectedExact()) {
      instrumentLost();
      return;
    }
    // ScanStatus is a constant 0 here, so isDataReady alone decides. The reading can still be
    // null, when no set gave a spectrum.
    if (instance->ScanStatus() == 0 && instance->isDataReady()) reading = instance->getMeasurement();
  } catch (const std::exception& failure) {
    // The library can't be used any more; polling stays stopped until the next connection.
    qDebug() << Self::kDeviceName << "poll stopped:" << failure.what();
    return;
  }
  // Armed before the listeners run, so that one of them may disconnect (which cancels it) and
  // one that fails costs only this reading.
  schedulePoll();
  // The next poll is armed by now, so a poll without a reading simply ends here.
  if (!reading) return;
  try {
    VEXO::AnnounceMeasurementComplete(*reading);
  } catch (const std::exception& failure) {
    // The failure is only logged: the reading is not announced again, and the poll armed above
    // stays in force.
    qDebug() << "A listener failed on an" << Self::kDeviceName << "reading:" << failure.what();
  }
}

// Runs when the library no longer reports the instrument. The announcement comes from the
// destructor, thus only after the last owner lets go, and CheckDataReady's own copy is one of
// them.
template <class Self>
void ExactFamily<Self>::instrumentLost() {
  const std::shared_ptr<Self> lost = std::move(current());
  current().reset();
  // Cleared so that the destructor sends no menu command and does not close a session that is
  // closed here.
  lost->mConnectionHeld = false;
  cancelPoll();
  try {
    // Called directly because DisconnectExact returns before this step when the library reports no
    // connection, which is the very case here.
    bind<eXactLibrary::BoolFunction>("Disconnect")();
  } catch (const std::exception& failure) {
    qDebug() << Self::kDeviceName << "could not be closed:" << failure.what();
  }
  // `lost` ends here, which announces the change.
}

// ---- Connection and control.

template <class Self>
bool ExactFamily<Self>::ConnectAnExact() {
  // The old session has to be closed before the new one is opened, since both go through the same
  // library. The local copy keeps the old instance alive while DisconnectExact empties the slot.
  if (const std::shared_ptr<Self> previous = current()) {
    previous->DisconnectExact();
    current().reset();
  }
  // The constructor is private and open only to this base class as a friend, so std::make_shared
  // could not call it.
  const std::shared_ptr<Self> instance(new Self());
  if (!instance->ConnectExact()) return false;
  // The slot is filled only after a successful connection and before the announcement, so
  // listeners that ask for the current instance find the new one.
  current() = instance;
  VEXO::announceThirdPartyStatusChanged();
  return true;
}

// Without a current instance the library is not asked at all, so a missing library raises no
// exception in that case.
template <class Self>
bool ExactFamily<Self>::isConnected() {
  return current() && IsConnectedExact();
}

// Concerns the library's session and not an instance, so it can be true while the slot is empty,
// as it is during ConnectExact.
template <class Self>
bool ExactFamily<Self>::IsConnectedExact() {
  return bind<eXactLibrary::BoolFunction>("IsConnected")() != 0;
}

template <class Self>
bool ExactFamily<Self>::ConnectExact() {
  bool connected = false;
  try {
    connected = bind<eXactLibrary::BoolFunction>("Connect")() != 0;
  } catch (const std::exception&) {
    connected = false;
  }
  // A first attempt that failed or threw is followed by one more. The second is outside the try
  // block, so a missing library reaches the caller as an exception, while a plain refusal gives
  // false.
  if (!connected && bind<eXactLibrary::BoolFunction>("Connect")() == 0) return false;
  // Set before the steps below, which can throw: the destructor then knows that this instance
  // still has a session to close.
  mConnectionHeld = true;
  MenuGoSpotOpen();
  Prompt(QStringLiteral("Vexo Orvel"));
  schedulePoll();
  if constexpr (Self::kFirstGeneration) NetprofilerExpirationDate();
  return true;
}

// Clears the program's own state before it talks to the library, so an exception further down
// leaves neither a current instance nor a pending poll. Emptying the slot can drop the last owner,
// so the caller must hold its own shared_ptr, as ConnectAnExact does.
template <class Self>
bool ExactFamily<Self>::DisconnectExact() {
  mConnectionHeld = false;
  current().reset();
  cancelPoll();
  if (!IsConnectedExact()) return true;
  Prompt(QString());
  MenuGoHome();
  return bind<eXactLibrary::BoolFunction>("Disconnect")() != 0;
}

// Runs when the last owner lets go, which may be well after the instance left the slot. Library
// and listener calls sit in try blocks because an exception that leaves a destructor ends the
// program.
template <class Self>
ExactFamily<Self>::~ExactFamily() {
  // Nothing is left to tell once the application has gone.
  if (!QCoreApplication::instance()) return;
  try {
    if (IsConnectedExact() && mConnectionHeld) {
      MenuGoHome();
      DisconnectExact();
    }
  } catch (const std::exception& failure) {
    qDebug() << Self::kDeviceName << "could not be disconnected:" << failure.what();
    // After a library failure the destructor ends here, without the status announcement below.
    return;
  }
  try {
    VEXO::announceThirdPartyStatusChanged();
  } catch (const std::exception& failure) {
    qDebug() << "A listener failed on the" << Self::kDeviceName << "status change:" << failure.what();
  }
}

template <class Self>
QString ExactFamily<Self>::ExecuteCommand(const QString& command) {
  if (!IsConnectedExact()) return {};
  const QByteArray line = libraryText(command);
  return rawReply(bind<eXactLibrary::TextOfTextFunction>("Execute")(line.constData()));
}

template <class Self>
bool ExactFamily<Self>::Prompt(const QString& text) {
  if (!IsConnectedExact()) return false;
  QString argument = QStringLiteral("CLEAR");
  if (!text.trimmed().isEmpty()) {
    QString shown = text;
    // CR LF is replaced before the single characters; otherwise one line break would turn into two
    // escapes.
    shown.replace(QLatin1String(" "), QLatin1String("\\u0020"))
        .replace(QLatin1String("\r\n"), QLatin1String("\\u000D"))
        .replace(QLatin1String("\n"), QLatin1String("\\u000D"))
        .replace(QLatin1String("\r"), QLatin1String("\\u000D"));
    argument = QStringLiteral("DISPLAY ") + shown;
  }
  return ExecuteCommand(QStringLiteral("MENU Prompt ") + argument) == QLatin1String("1");
}

template <class Self>
void ExactFamily<Self>::MenuGoCal() {
  if (IsConnectedExact()) ExecuteCommand(QStringLiteral("MENU GO CAL"));
}

template <class Self>
void ExactFamily<Self>::MenuGoHome() {
  if (IsConnectedExact()) ExecuteCommand(QStringLiteral("MENU GO HOME"));
}

template <class Self>
void ExactFamily<Self>::MenuGoSpotClosed() {
  if (!IsConnectedExact()) return;
  ExecuteCommand(QStringLiteral("Menu Go SpotClosed"));
  CurrentMode = QStringLiteral("ReflectanceSpot");
}

// Besides changing the mode, this forgets the last substrate measurement, which MenuGoSpotClosed
// keeps. ConnectExact calls it, so each connection starts in this state.
template <class Self>
void ExactFamily<Self>::MenuGoSpotOpen() {
  if (!IsConnectedExact()) return;
  ExecuteCommand(QStringLiteral("Menu Go SpotOpen"));
  CurrentMode = QStringLiteral("ReflectanceSpot");
  lastSubstrateMeasurement.reset();
}

// ---- Settings, status and device information.

template <class Self>
QString ExactFamily<Self>::Option(const QString& name) {
  const QByteArray key = libraryText(name);
  return utf8Reply(bind<eXactLibrary::TextOfTextFunction>("GetOption")(key.constData()));
}

// The overloads differ by argument count: one argument reads a setting, two write it. Neither asks
// for the connection first.
template <class Self>
bool ExactFamily<Self>::Option(const QString& name, const QString& value) {
  const QByteArray key = libraryText(name), text = libraryText(value);
  return bind<eXactLibrary::BoolOfTextsFunction>("SetOption")(key.constData(), text.constData()) != 0;
}

template <class Self>
QStringList ExactFamily<Self>::AvailableSettings() {
  return settingsList(utf8Reply(bind<eXactLibrary::TextFunction>("GetAvailableSettings")()));
}

template <class Self>
QStringList ExactFamily<Self>::SettingOption(const QString& name) {
  const QByteArray key = libraryText(name);
  return settingsList(utf8Reply(bind<eXactLibrary::TextOfTextFunction>("GetSettingOptions")(key.constData())));
}

// Accepts either decimal sign and an optional unit: "1,5 mm" becomes "1.5" and gives mm1_5. The
// four sizes are exact in binary, so comparing doubles with == is reliable here. Unreadable text
// counts as 0 and gives NotRecorded.
template <class Self>
T7NCM::apertures ExactFamily<Self>::getAperture() {
  QString area = Option(QStringLiteral("Measurement_Area")).toLower();
  area.replace(QLatin1Char(','), QLatin1Char('.')).remove(QLatin1Char(' ')).remove(QLatin1Char('m'));
  bool isNumber = false;
  double millimetres = area.toDouble(&isNumber);
  if (!isNumber) millimetres = 0;
  if (millimetres == 1.5) return T7NCM::apertures::mm1_5;
  if (millimetres == 2) return T7NCM::apertures::Small2mm;
  if (millimetres == 4) return T7NCM::apertures::mm4;
  if (millimetres == 6) return T7NCM::apertures::mm6;
  return T7NCM::apertures::NotRecorded;
}

template <class Self>
QString ExactFamily<Self>::Model() {
  return ExecuteCommand(QStringLiteral("SERIALNUM GET MODEL"));
}

template <class Self>
QString ExactFamily<Self>::GetSN() {
  if (!IsConnectedExact()) return {};
  return utf8Reply(bind<eXactLibrary::TextFunction>("GetSerialNum")());
}

template <class Self>
QString ExactFamily<Self>::getFirmware() {
  return rawReply(bind<eXactLibrary::TextFunction>("GetInterfaceVersion")());
}

template <class Self>
QString ExactFamily<Self>::GetCalStandard() {
  if (!IsConnectedExact()) return {};
  return rawReply(bind<eXactLibrary::TextFunction>("GetCalibrationStandard")());
}

template <class Self>
qint64 ExactFamily<Self>::CalStatus() {
  if (!IsConnectedExact()) return -1;
  return bind<eXactLibrary::IntFunction>("GetCalStatus")();
}

template <class Self>
QString ExactFamily<Self>::CalSteps() {
  if (!IsConnectedExact()) return {};
  return rawReply(bind<eXactLibrary::TextFunction>("GetCalSteps")());
}

template <class Self>
qint64 ExactFamily<Self>::GetFilterPosition() {
  if (!IsConnectedExact()) return -1;
  return ThirdPartyLibraries::leadingWholeNumber(ExecuteCommand(QStringLiteral("MEAS GET FILTERPOSITION")));
}

template <class Self>
bool ExactFamily<Self>::GetPreparedness() {
  if (!IsConnectedExact()) return false;
  return ExecuteCommand(QStringLiteral("Scan Get Preparedness")) == QLatin1String("1");
}

// 0 stands both for no error and for no connection; LastErrorString tells the two apart.
template <class Self>
qint64 ExactFamily<Self>::LastErrorCode() {
  if (!IsConnectedExact()) return 0;
  return bind<eXactLibrary::IntFunction>("GetLastErrorCode")();
}

template <class Self>
QString ExactFamily<Self>::LastErrorString() {
  if (!IsConnectedExact()) return QStringLiteral("not connected");
  if (LastErrorCode() == 0) return QStringLiteral("OK");
  return rawReply(bind<eXactLibrary::TextFunction>("GetLastErrorString")());
}

// Returns an invalid date instead of throwing, so a caller has to test isValid and needs no try
// block.
template <class Self>
QDateTime ExactFamily<Self>::NetprofilerExpirationDate() {
  try {
    // "13:45:10 06/30/25": time, one blank, month/day/two-digit year.
    const QStringList pieces = ExecuteCommand(QStringLiteral("NETPROFILER GET EXPIRATIONDATE ")).split(QLatin1Char(' '));
    // Exactly one blank is accepted: a trailing or doubled blank makes a third piece, and the
    // reply counts as unreadable.
    if (pieces.size() != 2) return {};
    const QStringList time = pieces.at(0).split(QLatin1Char(':'));
    const QStringList date = pieces.at(1).split(QLatin1Char('/'));
    if (time.size() < 3 || date.size() < 3) return {};
    int fields[6];
    // Reordered to year, month, day, hour, minute, second: "13:45:10 06/30/25" gives 25, 6, 30,
    // 13, 45, 10, hence 30 June 2025, 13:45:10 in the computer's local time.
    const QStringList texts{date.at(2), date.at(0), date.at(1), time.at(0), time.at(1), time.at(2)};
    for (int i = 0; i < 6; ++i) {
      bool isNumber = false;
      fields[i] = texts.at(i).toInt(&isNumber);
      if (!isNumber) return {};
    }
    // Two thousand plus the year must not overflow.
    if (fields[0] > std::numeric_limits<int>::max() - 2000) return {};
    const QDate day(2000 + fields[0], fields[1], fields[2]);
    const QTime clock(fields[3], fields[4], fields[5]);
    // The numbers have only been parsed so far; a month of 13 or an hour of 25 is rejected here.
    if (!day.isValid() || !clock.isValid()) return {};
    return QDateTime(day, clock, Qt::LocalTime);
  } catch (const std::exception&) {
    return {};
  }
}

// Any answer other than "off" counts as on, an empty one included.
template <class Self>
bool ExactFamily<Self>::NetProfilerOn() {
  return Option(QStringLiteral("NetProfiler")).trimmed().toLower() != QLatin1String("off");
}

template <class Self>
QString ExactFamily<Self>::NetProfilerState() {
  const QString reply = ExecuteCommand(QStringLiteral("NETPROFILER GET STATE"));
  if constexpr (!Self::kFirstGeneration) {
    return reply;
  } else {
    QStringList words = reply.split(QLatin1Char(' '));
    // An empty reply, as without a connection, splits into one piece and so also gives "NA", the
    // value GetReflectance tests before it asks for an expiry date.
    if (words.size() != 3 || words.at(0).trimmed().toLower() == QLatin1String("empty")) return QStringLiteral("NA");
    words[1] = titleCase(words.at(1)).trimmed();
    words[2] = titleCase(words.at(2)).trimmed();
    return words.join(QLatin1Char(' '));
  }
}

// ---- Measurements and strip scans.

template <class Self>
bool ExactFamily<Self>::isDataReady() {
  if (!IsConnectedExact()) return false;
  return bind<eXactLibrary::BoolFunction>("IsDataReady")() != 0;
}

template <class Self>
qint64 ExactFamily<Self>::SpectralSetCount() {
  if (!IsConnectedExact()) return 0;
  return bind<eXactLibrary::IntFunction>("GetSpectralSetCount")();
}

template <class Self>
QString ExactFamily<Self>::SpectralSetName(qint64 set) {
  if (!IsConnectedExact()) return {};
  return rawReply(bind<eXactLibrary::TextOfIntFunction>("GetSpectralSetName")(eXactLibrary::Int(set)));
}

template <class Self>
qint64 ExactFamily<Self>::WavelengthCount() {
  if (!IsConnectedExact()) return 0;
  return bind<eXactLibrary::IntFunction>("GetWavelengthCount")();
}

template <class Self>
qint64 ExactFamily<Self>::WavelengthValue(qint64 band) {
  if (!IsConnectedExact()) return -1;
  return bind<eXactLibrary::IntOfIntFunction>("GetWavelengthValue")(eXactLibrary::Int(band));
}

template <class Self>
double ExactFamily<Self>::SpectralData(qint64 set, qint64 band) {
  if (!IsConnectedExact()) return -1;
  return bind<eXactLibrary::SpectralDataFunction>("GetSpectralData")(eXactLibrary::Int(set), eXactLibrary::Int(band));
}

template <class Self>
qint64 ExactFamily<Self>::SampleCount() {
  if (!IsConnectedExact()) return 0;
  return bind<eXactLibrary::IntFunction>("GetSampleCount")();
}

template <class Self>
double ExactFamily<Self>::SampleData(qint64 first, qint64 second) {
  if (!IsConnectedExact()) return -1;
  return bind<eXactLibrary::SampleDataFunction>("GetSampleData")(eXactLibrary::Int(first), eXactLibrary::Int(second));
}

template <class Self>
bool ExactFamily<Self>::setSample(qint64 sample) {
  if (!IsConnectedExact()) return false;
  return bind<eXactLibrary::BoolOfIntFunction>("SetCurrentSample")(eXactLibrary::Int(sample)) != 0;
}

template <class Self>
bool ExactFamily<Self>::ClearMeasurements() {
  if (!IsConnectedExact()) return false;
  return bind<eXactLibrary::BoolFunction>("ClearSamples")() != 0;
}

template <class Self>
bool ExactFamily<Self>::CanScan() {
  if (!IsConnectedExact()) return false;
  return bind<eXactLibrary::BoolFunction>("ScanIsSupported")() != 0;
}

template <class Self>
bool ExactFamily<Self>::AbortScan() {
  if (!IsConnectedExact()) return false;
  return bind<eXactLibrary::BoolFunction>("ScanAbort")() != 0;
}

template <class Self>
qint64 ExactFamily<Self>::ScanGetCount() {
  if (!IsConnectedExact()) return 0;
  return bind<eXactLibrary::IntFunction>("ScanGetCount")();
}

// Both conditions are asked at each start, so false can mean no connection, an unprepared
// instrument or a refusal by the library.
template <class Self>
bool ExactFamily<Self>::StartScan() {
  if (!IsConnectedExact() || !GetPreparedness()) return false;
  return bind<eXactLibrary::BoolFunction>("ScanStart")() != 0;
}

template <class Self>
bool ExactFamily<Self>::ConfigureScan() {
  if (!IsConnectedExact()) return false;
  // The library is configured only when count or width differ from the last accepted values. With
  // 24 patches the first call sends ScanConfig, since 24 differs from the initial 0; a second call
  // with the same values goes straight to StartScan.
  if (expectedPatches != lastPatchCount || expectedPatchWidth != lastPatchWidth) {
    const bool accepted = bind<eXactLibrary::BoolOfScanFunction>("ScanConfig")(eXactLibrary::Int(expectedPatches),
                                                                             float(expectedPatchWidth)) != 0;
    CurrentMode = QStringLiteral("ReflectanceScan");
    // The last values stay as they were, so the next call sends the refused configuration again.
    if (!accepted) return false;
    lastPatchCount = expectedPatches;
    lastPatchWidth = expectedPatchWidth;
  }
  return StartScan();
}

// Tells the instrument whether a set named M1 is among its spectral sets, as 1 or 0, and then
// opens the paper task list. The flag is sent before the menu command, and paperRead starts again
// at false.
template <class Self>
void ExactFamily<Self>::TaskListPaper() {
  if (!IsConnectedExact()) return;
  bool paperSet = false;
  for (qint64 set = 0; set <= readingSetCount() - 1; ++set) {
    if (SpectralSetName(set).compare(QLatin1String("M1"), Qt::CaseInsensitive) == 0) paperSet = true;
  }
  paperRead = false;
  ExecuteCommand(QStringLiteral("TASKLISTPAPER SET ") + (paperSet ? QLatin1Char('1') : QLatin1Char('0')));
  ExecuteCommand(QStringLiteral("menu go tasklistpaper"));
}

// Position 0 offers M0, M2 and M3. Every other answer gives M1, including the -1 for no
// connection.
template <class Self>
QStringList ExactFamily<Self>::MeasurementModes() {
  if (GetFilterPosition() == 0) return {QStringLiteral("M0"), QStringLiteral("M2"), QStringLiteral("M3")};
  return {QStringLiteral("M1")};
}

// Bounds the loops over sets: 100 is still accepted, 101 is logged and read as 0. A negative count
// passes through, and the loops then make no pass.
template <class Self>
qint64 ExactFamily<Self>::readingSetCount() {
  const qint64 sets = SpectralSetCount();
  if (sets <= kMaxSpectralSets) return sets;
  qDebug() << Self::kDeviceName << "library reported" << sets << "spectral sets";
  return 0;
}

template <class Self>
std::shared_ptr<cmSpectral> ExactFamily<Self>::GetReflectance(qint64 set) {
  if (!IsConnectedExact()) return nullptr;
  const qint64 bands = WavelengthCount();
  if (!isInstrumentBandCount(bands)) {
    qDebug() << Self::kDeviceName << "library reported" << bands << "bands; the set is not read";
    return nullptr;
  }
  QList<double> reflectances;
  // The library's values are divided by 100, so 45.2 is stored as 0.452.
  for (qint64 band = 0; band < bands; ++band) reflectances.append(SpectralData(set, band) / 100);
  const QString name = SpectralSetName(set);
  auto spectral = std::make_shared<cmSpectral>(reflectances, name);
  spectral->MeasurementMode = name;
  spectral->DeviceName = QLatin1String(Self::kDeviceName);
  spectral->DeviceSN = GetSN();
  spectral->calibrationStatus = calibrationStatusOf(CalStatus());
  spectral->aperture = getAperture();
  spectral->GUID = T7NExtensions::GUID();
  if constexpr (Self::kFirstGeneration) {
    const QString state = NetProfilerState();
    spectral->NetProfilerStatus = state;
    // The expiry is asked for only when there is a state to date. If the date can't be read, the
    // status keeps the bare state set above.
    if (!state.isEmpty() && state.compare(QLatin1String("NA"), Qt::CaseInsensitive) != 0) {
      const QDateTime expiry = NetprofilerExpirationDate();
      if (expiry.isValid()) {
        spectral->NetProfilerStatus = state + QLatin1Char(' ') + QLocale().toString(expiry.date(), QLocale::ShortFormat);
      }
    }
  }
  return spectral;
}

// Sets that give no spectrum are left out, so a position in the result need not equal the
// library's set number. Null means there is nothing to announce.
template <class Self>
std::shared_ptr<cmSpectralSet> ExactFamily<Self>::getMeasurement() {
  QList<std::shared_ptr<cmSpectral>> spectra;
  for (qint64 set = 0; set <= readingSetCount() - 1; ++set) {
    if (std::shared_ptr<cmSpectral> spectral = GetReflectance(set)) spectra.append(spectral);
  }
  if (spectra.isEmpty()) return nullptr;
  auto reading = std::make_shared<cmSpectralSet>(spectra);
  if (reading->Values.isEmpty()) return nullptr;
  reading->HardwareDriven = true;
  return reading;
}

// The header declares both instantiations extern, so the member code is generated here only. These
// lines must follow all the definitions, since an explicit instantiation covers just the members
// defined before it.
template class ExactFamily<eXact2>;
template class ExactFamily<eXact>;
