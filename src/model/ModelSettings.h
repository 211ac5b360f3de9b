#pragma once

#include <QString>

// Settings of the colour-bar and job model. The passwords of the colour-bar template and
// measured-job files are settings rather than constants so that a deployment can change them;
// a higher layer may route them through the preferences.
namespace ModelSettings {

// Password of colour-bar template files (".vexob").
QString colorBarFilePassword();
void setColorBarFilePassword(const QString& password);

// Password of measured-job files (".vexom").
QString jobFilePassword();
void setJobFilePassword(const QString& password);

// Back to the defaults (tests).
void reset();

}  // namespace ModelSettings
