#include "settings/Configuration.h"

Configuration::Configuration(QWidget* parent) : AwareContainer(parent) {}
