#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

// Writes a ZIP package of the given entries, in order and deflated, so that tests can build
// workbooks part by part the way other writers lay them out. Names are written as given,
// repeated ones included.
void writeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& entries);
