#pragma once

#include <QIcon>
#include <QImage>

// The pictures the colour graphs draw, each loaded from the resources folder on first use and
// kept for the rest of the run (null while the file cannot be read; the next call tries again).
// tools/make_graph_pictures.py draws them.
QIcon SpectralBackground();  // the visible spectrum, 400 nm at the left to 700 nm at the right
QIcon abgradient();          // the a*b* plane inside a border of 66 of its pixels
QIcon abgradientScreened();  // the a*b* plane faded towards white
QIcon graph_gradient();      // the a*b* plane of one patch's graph, a square inside a border of 66
QIcon densitydepass();       // the prediction graph of a reading in spec
QIcon densitydecorrect();    // ... of one that a change of density brings in spec
QIcon densitydereject();     // ... of one that no density brings in spec

namespace GraphPictures {

// The picture's plain file at its own pixel size, for drawing stretched; null when it is null.
QImage fullSize(const QIcon& picture);

}  // namespace GraphPictures
