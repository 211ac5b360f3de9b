/*
 * Constructs the panel as a plain AwareContainer, adding no controls itself.
 */
#include "services/ServerControl.h"

ServerControl::ServerControl(QWidget* parent) : AwareContainer(parent) {}
