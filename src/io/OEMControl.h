#pragma once

#include <QString>

// The edition's branding, as far as the files the program writes need it.
namespace OEMControl {

// "Vexo Orvel 2": window titles, the preferences file and the application data folder bear it.
QString GetAppTitle();

}  // namespace OEMControl
