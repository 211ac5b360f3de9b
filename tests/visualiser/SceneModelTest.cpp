/*
 * Checks the visualiser's 3D model from the bottom up: the scene graph with its stepped clock,
 * opacity, rotations and lighter shapes, then a single facet built from three Lab corners, then
 * the gamut solid made of 576 such facets. A Lab value stands in the scene at x = a*, y = L*, z =
 * -b*. The facet tests hand a corner list to Constructor and read positions, normals and colours
 * back from the node. The gamut tests write a small ICC profile to disk, open it and build the
 * solid from it. Corners are shared objects that a facet clips in place, so several checks compare
 * identity as well as value.
 */
#include <QtEndian>
#include <cmath>
#include <set>

#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMScreen.h"
#include "platform/Errors.h"
#include "VisualiserFixture.h"
#include "visualiser/GamutCollection.h"
#include "visualiser/SceneGraph.h"
#include "visualiser/Triangle3D.h"

namespace {

using namespace Scene3D;

// --- Scene layer ---------------------------------------------------------------------------

std::shared_ptr<Action> shake() {
  // Each axis goes out by 2 and back by 2, so a whole round adds up to no movement. Six moves of
  // 0.04 make 0.24, and two rounds give the 0.48 expected below.
  std::vector<std::shared_ptr<Action>> moves;
  for (const QVector3D axis : {QVector3D(1, 0, 0), QVector3D(0, 1, 0), QVector3D(0, 0, 1)}) {
    moves.push_back(Action::moveBy(axis * 2, 0.04));
    moves.push_back(Action::moveBy(axis * -2, 0.04));
  }
  return Action::repeat(Action::sequence(moves), 2);
}

// Moves are relative, so two shakes running at once each add their own offsets and each cancels
// itself out. Moves towards fixed positions would pull against each other and could leave the node
// displaced.
TEST(SceneGraphTest, MovesPlayOnTheSteppedClockAndOverlappingShakesComeToRestWhereTheyBegan) {
  Scene scene;
  auto node = Node::create();
  node->setPosition({20, 60, -30});
  scene.rootNode()->addChild(node);
  EXPECT_DOUBLE_EQ(shake()->duration(), 0.48);
  node->runAction(shake());
  scene.advance(0.02);  // half of the first move
  EXPECT_NEAR(node->position().x(), 21, 1e-4);
  scene.advance(0.02);
  EXPECT_NEAR(node->position().x(), 22, 1e-4);
  node->runAction(shake());  // a second shake while the first plays: the moves add up
  // 60 steps of 0.013 make 0.78, well past the 0.48 of the second shake. The step does not divide
  // 0.04, so some steps end one move and begin the next (0.039 to 0.052), and the time left over
  // must not be lost.
  for (int step = 0; step < 60; ++step) scene.advance(0.013);
  EXPECT_FALSE(scene.hasRunningActions());
  EXPECT_NEAR((node->position() - QVector3D(20, 60, -30)).length(), 0, 1e-4);
}

TEST(SceneGraphTest, OpacityAppliesToChildrenAndAddingAgainMovesANodeToTheEnd) {
  Scene scene;
  auto group = Node::create();
  auto child = Node::create();
  auto other = Node::create();
  group->addChild(child);
  scene.rootNode()->addChild(group);
  scene.rootNode()->addChild(other);
  group->setOpacity(0.3);
  child->setOpacity(0.5);
  // The effective opacity is the product along the parents: 0.3 * 0.5 = 0.15.
  EXPECT_DOUBLE_EQ(child->effectiveOpacity(), 0.15);
  // Adding a child its parent already has must not list it twice: the count stays 2 and the group
  // moves behind the other node.
  scene.rootNode()->addChild(group);
  ASSERT_EQ(scene.rootNode()->children().size(), 2u);
  EXPECT_EQ(scene.rootNode()->children().back(), group);
  int changes = 0;
  // The listener is set only now, so the count covers the removal alone and not the edits above.
  scene.setChangeListener([&changes] { ++changes; });
  child->removeFromParent();
  EXPECT_TRUE(group->children().empty());
  EXPECT_EQ(changes, 1);
}

TEST(SceneGraphTest, LookAtAndTurnsGiveValidOrientationsAlsoStraightDown) {
  // A spot light above the origin looks straight down the world's up axis.
  const QQuaternion down = lookRotation({0, 380, 0}, {0, 0, 0});
  // A node looks along its local -z, so turning that vector gives the viewing direction.
  const QVector3D forward = down.rotatedVector({0, 0, -1});
  EXPECT_NEAR((forward - QVector3D(0, -1, 0)).length(), 0, 1e-5);
  // Looking along the up axis makes the cross product of direction and up zero. Normalising it
  // would spread NaN through the quaternion.
  EXPECT_FALSE(std::isnan(down.scalar()));
  // A quarter turn about z lays a tube (along local y) along x; turned about its own position
  // it stays where it was.
  auto tube = Node::create();
  tube->setPosition({64, 50, 0});
  // The quaternion holds the cosine and sine of 45 degrees, half the angle it turns by. With the
  // pivot at the node's own position there is no offset to swing round.
  tube->rotateBy(QQuaternion(0.7071f, 0, 0, 0.7071f), {64, 50, 0});
  EXPECT_NEAR((tube->position() - QVector3D(64, 50, 0)).length(), 0, 1e-5);
  // The tube's axis ends on -x, but a tube looks the same from both ends, so either sign is
  // accepted. The tolerance allows for the rounded 0.7071.
  EXPECT_NEAR(std::abs(tube->orientation().rotatedVector({0, 1, 0}).x()), 1, 1e-4);
}

TEST(SceneGraphTest, AMeshIndexOutsideItsCornersIsRefused) {
  QByteArray indices(12, '\0');
  // Three 4-byte indices fill the 12 bytes, so offset 8 is the third. Three corners allow 0 to 2,
  // which makes 3 the smallest index that is out of range.
  qToLittleEndian(qint32(3), reinterpret_cast<uchar*>(indices.data()) + 8);
  EXPECT_THROW(Geometry::mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, 16, indices), OutOfBoundsException);
}

TEST(SceneGraphTest, LighterVersionsOfTheMarkerShapesKeepTheirSizeWithFewerTrianglesAndKeysOfTheirOwn) {
  // A lighter version stands in for its shape: it reaches as far from the middle and no corner
  // lies beyond the shape's own extent.
  auto reach = [](const Geometry& g) {
    float farthest = 0;
    for (const QVector3D& p : g.positions) farthest = std::max(farthest, p.length());
    return farthest;
  };
  // The largest distance from the middle along each axis, regardless of sign. Together with
  // reach() it catches a version that keeps its radius but sticks out sideways.
  auto extent = [](const Geometry& g) {
    QVector3D high;
    for (const QVector3D& p : g.positions)
      for (int axis = 0; axis < 3; ++axis) high[axis] = std::max(high[axis], std::abs(p[axis]));
    return high;
  };
  const struct {
    std::shared_ptr<Geometry> shape;
    int lighter;
  } cases[] = {{Geometry::sphere(1.8), 2}, {Geometry::roundedBox(3, 3, 3, 0.5), 1}};
  for (const auto& c : cases) {
    std::set<QString> keys{c.shape->shapeKey};
    const Geometry* before = c.shape.get();
    int versions = 0;
    // Follows the chain of ever lighter versions. Triangle counts are compared with the version
    // just before, but size with the full shape, so that small losses cannot add up along the
    // chain.
    for (const Geometry* version = c.shape->distant.get(); version; version = version->distant.get(), ++versions) {
      SCOPED_TRACE(version->shapeKey.toStdString());
      EXPECT_LT(version->indices.size(), before->indices.size());
      // insert() reports false for a key already seen, so no two versions can share one.
      EXPECT_TRUE(keys.insert(version->shapeKey).second);
      EXPECT_NEAR(reach(*version), reach(*c.shape), 1e-4);
      for (int axis = 0; axis < 3; ++axis) EXPECT_LE(extent(*version)[axis], extent(*c.shape)[axis] + 1e-4);
      before = version;
    }
    EXPECT_EQ(versions, c.lighter) << c.shape->shapeKey.toStdString();
  }
}

// --- Facets --------------------------------------------------------------------------------

class FacetTest : public VisualiserTest {};

// Reads one corner's colour from the raw buffer: 16 bytes per corner, four little-endian floats of
// 4 bytes. Component 1 of corner 2 is at 16 * 2 + 4 * 1 = 36.
QVector4D colourRecord(const Triangle3D& facet, int corner) {
  QVector4D record;
  for (int c = 0; c < 4; ++c)
    record[c] = qFromLittleEndian<float>(reinterpret_cast<const uchar*>(facet.ColourData.constData()) + 16 * corner + 4 * c);
  return record;
}

TEST_F(FacetTest, PlacesClipsAndLightsItsCornersFromTheFront) {
  struct Case {
    QList<std::array<double, 3>> corners;  // L*, a*, b*
    QList<QVector3D> positions;
    QVector3D normal;
  };
  // The first two cases hold the same corners in opposite order, which turns the normal from +y to
  // -y. In the third, (120, 150, -200) is clipped to (100, 128, -128) and so stands at (128, 100,
  // 128). Its empty normal means that none is checked.
  const Case cases[] = {
      {{{50, 0, 0}, {50, 10, 0}, {50, 0, 10}}, {{0, 50, 0}, {10, 50, 0}, {0, 50, -10}}, {0, 1, 0}},
      {{{50, 0, 0}, {50, 0, 10}, {50, 10, 0}}, {{0, 50, 0}, {0, 50, -10}, {10, 50, 0}}, {0, -1, 0}},
      // Clipped in the caller's own objects: L* into 0 to 100, a* and b* into -128 to 128.
      {{{120, 150, -200}, {-5, 0, 0}, {50, 0, 130}}, {{128, 100, 128}, {0, 0, 0}, {0, 50, -128}}, {}},
  };
  for (const Case& c : cases) {
    QList<std::shared_ptr<CMLab>> corners;
    for (const auto& [L, a, b] : c.corners) corners << lab(L, a, b);
    Triangle3D facet;
    facet.Constructor(&corners);
    ASSERT_TRUE(facet.node && facet.node->geometry);
    const auto& geometry = *facet.node->geometry;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(facet.Vertex[i], corners[i]);  // the very objects
      EXPECT_EQ(geometry.positions[size_t(i)], c.positions[i]) << i;
      // Works the position out again from the caller's corners after the call, which matches only
      // if the clipping changed those objects themselves.
      EXPECT_EQ(QVector3D(float(corners[i]->a()), float(corners[i]->L()), float(-corners[i]->b())), c.positions[i]);
    }
    if (!c.normal.isNull()) {
      for (const QVector3D& n : geometry.normals) EXPECT_NEAR((n - c.normal).length(), 0, 1e-6);
    }
    EXPECT_EQ(geometry.indices, (std::vector<quint32>{0, 1, 2}));
    EXPECT_EQ(facet.IndexData, QByteArray::fromHex("000000000100000002000000"));
    EXPECT_EQ(facet.node->opacity(), 1.0);
  }
}

TEST_F(FacetTest, ColourRecordsKeepJustInsideZeroAndOne) {
  // Lab values whose screen colours are white, black and a mid grey.
  QList<std::shared_ptr<CMLab>> corners = {lab(100, 0, 0), lab(0, 0, 0), lab(50, 0, 20)};
  Triangle3D facet;
  facet.Constructor(&corners);
  ASSERT_EQ(facet.ColourData.size(), 48);
  for (int i = 0; i < 3; ++i) {
    const QColor screen = T7NCM::ScreenSimulation(corners[i]);
    const QVector4D record = colourRecord(facet, i);
    const int components[] = {screen.red(), screen.green(), screen.blue()};
    for (int c = 0; c < 3; ++c) {
      // The ends are pulled in to 0.999 and 0.001, and every other component is simply divided by
      // 255, so 51 becomes 0.2.
      const float expected = components[c] == 255 ? 0.999f : components[c] == 0 ? 0.001f : float(components[c] / 255.0);
      EXPECT_FLOAT_EQ(record[c], expected) << i << " " << c;
    }
    EXPECT_FLOAT_EQ(record[3], 1.0f);
    // The geometry must hold the same colours as the byte buffer, since the two are separate
    // copies of them.
    EXPECT_EQ(facet.node->geometry->colours[size_t(i)], record);
  }
}

TEST_F(FacetTest, WrongCornerListsFailAfterWhatWasDoneAndAFacetWithoutAreaShowsNothing) {
  QList<std::shared_ptr<CMLab>> two = {lab(120, 0, 0), lab(50, 200, 0)};
  Triangle3D shortFacet;
  // Corners are taken and clipped one by one, so the error comes only when the third is missing.
  // By then two are stored and the second's a* has gone from 200 to 128, but no node exists yet.
  EXPECT_THROW(shortFacet.Constructor(&two), OutOfBoundsException);
  EXPECT_EQ(shortFacet.Vertex.size(), 2);
  EXPECT_EQ(two[1]->a(), 128);
  EXPECT_FALSE(shortFacet.node);
  EXPECT_THROW(Triangle3D().Constructor(nullptr), NilObjectException);

  // Only the first three corners are read. A fourth is neither stored nor clipped.
  QList<std::shared_ptr<CMLab>> four = {lab(50, 0, 0), lab(50, 10, 0), lab(50, 0, 10), lab(150, 0, 0)};
  Triangle3D fourFacet;
  fourFacet.Constructor(&four);
  EXPECT_EQ(fourFacet.Vertex.size(), 3);
  EXPECT_EQ(four[3]->L(), 150);  // left as it was

  // Two equal corners span no area and so give no direction for a normal. The node is still made,
  // without geometry, so code that reads a facet's geometry must allow for null.
  QList<std::shared_ptr<CMLab>> flat = {lab(50, 0, 0), lab(50, 0, 0), lab(60, 5, 5)};
  Triangle3D flatFacet;
  flatFacet.Constructor(&flat);
  ASSERT_TRUE(flatFacet.node);
  EXPECT_FALSE(flatFacet.node->geometry);

  // The length is 5, giving 3 / 5 and 4 / 5.
  QVector3D v(3, 0, 4);
  Triangle3D::Normalize(v);
  EXPECT_EQ(v, QVector3D(0.6f, 0, 0.8f));
  // A zero vector is divided by its zero length and comes back as NaN, not as zero, so a caller
  // has to rule it out beforehand.
  QVector3D zero;
  Triangle3D::Normalize(zero);
  EXPECT_TRUE(std::isnan(zero.x()) && std::isnan(zero.y()) && std::isnan(zero.z()));
}

// --- Gamut solid ---------------------------------------------------------------------------

class GamutTest : public VisualiserTest {
protected:
  // Writes a small profile of the given kind to the test's folder and opens it; any kind not named
  // here becomes a named colour profile. The checks are EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  std::shared_ptr<T7NCM::ICCProfile> profile(const QString& kind) {
    const QString file = path(kind + QStringLiteral(".icc"));
    if (kind == QLatin1String("cmyk")) {
      EXPECT_TRUE(IccTestProfiles::writeCmykProfile(file, QStringLiteral("Test press")));
    } else if (kind == QLatin1String("rgb")) {
      EXPECT_TRUE(IccTestProfiles::writeSRGBProfile(file));
    } else if (kind == QLatin1String("gray")) {
      cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
      cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
      // The profile keeps its own copy of the curve, so the curve can be freed before the profile
      // is saved.
      cmsFreeToneCurve(gamma);
      EXPECT_TRUE(cmsSaveProfileToFile(grey, QFile::encodeName(file).constData()));
      cmsCloseProfile(grey);
    } else {
      EXPECT_TRUE(IccTestProfiles::writeNamedColourProfile(file, {{QStringLiteral("Red"), {30000, 50000, 40000}}}));
    }
    return T7NCM::ICCProfile::openFile(file);
  }
};

TEST_F(GamutTest, DeviceBufferFollowsTheProfilesColourSpaceAndEverySolidHas576FacetsInOrder) {
  // The size is one device colour in bytes: three doubles make 24 for RGB, four floats 16 for CMYK
  // and one float 4 for grey.
  const std::tuple<QString, cmsUInt32Number, int> cases[] = {
      {QStringLiteral("rgb"), TYPE_RGB_DBL, 24}, {QStringLiteral("cmyk"), TYPE_CMYK_FLT, 16},
      {QStringLiteral("gray"), TYPE_GRAY_FLT, 4}};
  for (const auto& [kind, format, size] : cases) {
    GamutCollection solid;
    solid.Constructor(profile(kind), 3);
    EXPECT_EQ(solid.deviceFormat, format) << kind.toStdString();
    EXPECT_EQ(solid.Size, size) << kind.toStdString();
    EXPECT_EQ(solid.intent, 3);
    // 12 facets round the top pole, 23 bands of 24 between the 24 rings and 12 round the bottom
    // pole: 12 + 552 + 12 = 576.
    ASSERT_EQ(solid.Triangles.size(), 576);
    ASSERT_EQ(solid.node->children().size(), 576u);
    // The solid does not attach itself to a scene; that is left to whoever builds it.
    EXPECT_FALSE(solid.node->parent());
    for (int i = 0; i < 576; ++i) ASSERT_EQ(solid.node->children()[size_t(i)], solid.Triangles[i]->node);
  }
}

TEST_F(GamutTest, FacetsShareTheirCornersAndThePolesStandOnTheNeutralAxis) {
  GamutCollection solid;
  solid.Constructor(profile(QStringLiteral("cmyk")), 3);
  const auto& T = solid.Triangles;
  // P(r, k) read back from the facets: facet 12 + 24(r - 1) + 2k starts with P(r, k).
  auto P = [&](int r, int k) {
    k %= 12;
    // P(2, 1) is the first corner of facet 12 + 24 + 2 = 38. Ring 24 has no band below it, so its
    // corners come from the bottom fan, which starts at 564. Taking k modulo 12 closes the ring.
    return r < 24 ? T[12 + 24 * (r - 1) + 2 * k]->Vertex[0] : T[564 + k]->Vertex[0];
  };
  const auto top = T[0]->Vertex[0];
  const auto bottom = T[564]->Vertex[1];
  EXPECT_EQ(std::tuple(top->L(), top->a(), top->b()), std::tuple(100.0, 0.0, 0.0));
  EXPECT_EQ(std::tuple(bottom->L(), bottom->a(), bottom->b()), std::tuple(0.0, 0.0, 0.0));
  using Corners = QList<std::shared_ptr<CMLab>>;
  EXPECT_EQ(T[0]->Vertex, (Corners{top, P(1, 0), P(1, 1)}));
  EXPECT_EQ(T[11]->Vertex, (Corners{top, P(1, 11), P(1, 0)}));
  // Each four-sided cell between two rings is split into two facets along the diagonal from P(r,
  // k) to P(r + 1, k + 1). Both run round it in the same sense, so their normals face the same
  // side.
  EXPECT_EQ(T[12]->Vertex, (Corners{P(1, 0), P(2, 0), P(2, 1)}));
  EXPECT_EQ(T[13]->Vertex, (Corners{P(2, 1), P(1, 1), P(1, 0)}));
  EXPECT_EQ(T[563]->Vertex, (Corners{P(24, 0), P(23, 0), P(23, 11)}));
  EXPECT_EQ(T[575]->Vertex, (Corners{P(24, 11), bottom, P(24, 0)}));
  // Counts by address, so equal values in separate objects would show up as extra entries.
  std::map<const CMLab*, int> uses;
  for (const auto& facet : T)
    for (const auto& corner : facet->Vertex) ++uses[corner.get()];
  EXPECT_EQ(uses[top.get()], 12);
  EXPECT_EQ(uses[bottom.get()], 12);
  // A corner on an inner ring belongs to three facets of the band above and three of the band
  // below.
  EXPECT_EQ(uses[P(10, 4).get()], 6);
  // Two poles and 24 rings of 12 corners, each existing once.
  EXPECT_EQ(uses.size(), 2u + 288u);
  // Every corner is the profile's answer to a chroma-128 sample: the test press reproduces
  // far less, so the ring lies well inside the sample and lightness stays near the ring's.
  for (int r : {1, 12, 24}) {
    const auto corner = P(r, 0);
    EXPECT_LT(std::hypot(corner->a(), corner->b()), 128) << r;
    EXPECT_TRUE(corner->Illuminant().isEmpty());
  }
}

TEST_F(GamutTest, SamplesRunDownTheRingsAtChroma128) {
  const auto first = T7NCM::LCH2Lab(96, 128, 0);
  EXPECT_EQ(std::tuple(first->L(), first->a(), first->b()), std::tuple(96.0, 128.0, 0.0));
  // Ring r is sampled at L* = 100 - 4r, so the 24 rings run from 96 down to 4 and never reach the
  // poles. At hue 180 the sine is not exactly zero in floating point, hence the tolerance on b*.
  const auto last = T7NCM::LCH2Lab(100 - 4 * 24, 128, 180);
  EXPECT_DOUBLE_EQ(last->L(), 4);
  EXPECT_NEAR(last->a(), -128, 1e-9);
  EXPECT_NEAR(last->b(), 0, 1e-9);
}

TEST_F(GamutTest, NoProfileOrOneWithoutTransformsStopsWithTheNilObjectError) {
  // Without a profile the error comes after the intent is stored but before the node is made.
  GamutCollection none;
  EXPECT_THROW(none.Constructor(nullptr, 3), NilObjectException);
  EXPECT_FALSE(none.node);
  EXPECT_EQ(none.intent, 3);
  GamutCollection named;
  // A named colour profile gets further: the node already exists when the missing transform stops
  // the work, but it has no facets. A node alone is therefore no sign of a finished solid.
  EXPECT_THROW(named.Constructor(profile(QStringLiteral("named")), 3), NilObjectException);
  ASSERT_TRUE(named.node);
  EXPECT_TRUE(named.node->children().empty());
  EXPECT_TRUE(named.Triangles.isEmpty());
}

}  // namespace
