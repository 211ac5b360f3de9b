#pragma once

#include <QString>

// The part of the application data module that the reports need; storage holds the rest.
namespace T7NApp {

// "Vexo Orvel Report Template.pdf" in the application data folder; empty when it is not there.
QString getReportTemplate();

}  // namespace T7NApp
