#pragma once

#include <QString>
#include <QtGlobal>

// The colour difference of one colour between two used jobs of a variability report, the
// earlier job (idx1) being the reference side. Fixed once made.
class DeDataPoint {
public:
  DeDataPoint(const QString& colorID, qint64 idx1, qint64 idx2, double de)
      : ColorID(colorID), de(de), idx1(idx1), idx2(idx2) {}

  const QString ColorID;
  const double de;
  const qint64 idx1;
  const qint64 idx2;
};
