/*
 * Maps a window's name and class to a fixed screen identifier and records the change as a
 * screen_view event. screenChanged stores the identifier and start time in the shared client
 * state, updates the screen_resolution default from the display holding the largest part of the
 * window, then queues the event and calls Trigger. Identifiers come from the two tables or are
 * "other", so a window's raw name is not used as one.
 */
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "analytics/GA4ClientState.h"

namespace GA4::detail {

namespace {

// Up to six keys, the unused ones null.
struct ScreenRow {
  const char *keys[6];
  const char *identifier;
};

// Keys must be lower case: CanonicalScreenID lower-cases its input, and the comparison is exact.
const ScreenRow kClassRows[] = {
    {{"colortool"}, "qc_color_bar"},
    {{"historycontrol", "history"}, "history"},
    {{"librarymanager"}, "library"},
    {{"librarylookup", "library lookup"}, "library_lookup"},
    {{"cmyk calculator"}, "cmyk_lookup"},
    {{"quick check"}, "quick_compare"},
    {{"servercontrol"}, "server"},
    {{"serverbookmark"}, "server_bookmarks"},
    {{"configuration"}, "settings"},
    {{"connectionwindow"}, "device_connection"},
    {{"calibrationwindow", "calibratelwindow", "calibrationwindowmyiro"},
     "calibration"},
    {{"dashboard"}, "qc_color_bar"},
    {{"color_bar_builder"}, "color_bar_builder"},
    {{"spectral_curve", "lch", "density_de_tint", "table", "overview", "trend"},
     "qc_result"},
};

// Consulted only after the class rows: class "dashboard" with name "History" gives qc_color_bar,
// not history.
const ScreenRow kNameRows[] = {
    {{"measure", "colortool"}, "qc_color_bar"},
    {{"tools"}, "tools"},
    {{"history"}, "history"},
    {{"library"}, "library"},
    {{"server"}, "server"},
    {{"settings"}, "settings"},
    {{"device connect"}, "device_connection"},
    {{"calibrate", "calibration", "calibrate myiro"}, "calibration"},
    {{"measurement average"}, "measurement_average"},
    {{"visualizer3d"}, "visualizer"},
};

template <std::size_t N>
const char *lookUp(const ScreenRow (&rows)[N], const QString &key) {
  // The whole key must match, so "library 2" finds nothing.
  for (const ScreenRow &row : rows)
    for (const char *candidate : row.keys)
      if (candidate && key == QLatin1String(candidate))
        return row.identifier;
  return nullptr;
}

// The display that shows the largest part of the window; the first of equals.
const QScreen *displayOf(const QWidget &window) {
  const QRect area(window.mapToGlobal(QPoint(0, 0)), window.size());
  const QScreen *chosen = nullptr;
  // Starting from 0 with a strict comparison leaves null for a window outside all displays. If an
  // 800-high window has 300 columns on the first display and 700 on the second, 240000 loses to
  // 560000.
  qint64 best = 0;
  for (const QScreen *display : QGuiApplication::screens()) {
    const QRect overlap = area.intersected(display->geometry());
    const qint64 size =
        overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
    if (size > best) {
      best = size;
      chosen = display;
    }
  }
  return chosen;
}

} // namespace

void screenChanged(const QString &name, const QString &className,
                   QWidget *window, const Parameters &extra) {
  State &s = state();
  if (!s.hasInit)
    return;
  try {
    // Set before the name check: an unnamed screen still becomes the current one but queues no
    // event.
    s.screenStart = milliseconds();
    s.currentScreen = CanonicalScreenID(name, className);
    if (name.isEmpty())
      return;
    Item item{QStringLiteral("screen_view"),
              {{QStringLiteral("screen_id"), s.currentScreen}}};
    const QScreen *display = window ? displayOf(*window) : nullptr;
    const QSize size = display ? display->geometry().size() : QSize();
    // Without a usable display the entry is removed, so the previous screen's resolution does not
    // linger in the defaults.
    if (size.width() >= 1 && size.height() >= 1)
      setEntry(s.defaults, QStringLiteral("screen_resolution"),
               QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
    else
      removeEntry(s.defaults, QStringLiteral("screen_resolution"));
    item.properties += extra;
    enqueue(std::move(item));
    Trigger();
  } catch (const std::exception &) {
    // A screen view never fails its window.
  }
}

} // namespace GA4::detail

namespace GA4 {

QString CanonicalScreenID(const QString &name, const QString &className) {
  if (const char *identifier =
          detail::lookUp(detail::kClassRows, className.trimmed().toLower()))
    return QLatin1String(identifier);
  if (const char *identifier =
          detail::lookUp(detail::kNameRows, name.trimmed().toLower()))
    return QLatin1String(identifier);
  return QStringLiteral("other");
}

} // namespace GA4
