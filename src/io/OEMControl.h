#pragma once

#include <QString>

// The edition's branding, as far as the files the program writes need it.
namespace OEMControl {

// The program's name as its window titles show it.
QString GetAppTitle();

}  // namespace OEMControl
