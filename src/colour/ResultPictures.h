#pragma once

#include <QIcon>

// The result pictures (green tick, amber, red cross, with or without a correction arrow), each
// loaded once from the resources folder on first use and kept for the rest of the run. A
// picture is a QIcon because it carries its "@2x" and "@3x" renditions beside the plain file;
// it is null when the file could not be loaded, and the next call tries again.
// Names ending in "lx1" or "ldown1x" are drawn in the light appearance, the others in the dark.
QIcon colorbargreenpasslx1();
QIcon colorbarambernodirectionlx1();
QIcon colorbarredXlx1();
QIcon colorbargreenpassx1();  // the plain file only
QIcon colorbarambernodirectiondx1();
QIcon colorbarredXx1();
QIcon colorbargreenarrowlx1();
QIcon colorbaramberarrowlx1();
QIcon colorbargreenarrowx1();
QIcon colorbaramberarrowx1();
QIcon colorbargreenarrowdownlx1();
QIcon colorbaramberarrowdownlx1();
QIcon colorbarredXldown1x();
QIcon colorbargreenarrowdownx1();
QIcon colorbaramberarrowdownx1();
QIcon colorbarredXddown1x();
