/*
 * Compares Vec3Df vectors within a tolerance and words the message when they differ. COMPARE_VEC
 * joins the two: nearVec() decides and describe() supplies the text. Exact compares go through
 * QCOMPARE, which finds toString() through the vector's own namespace, so that function stays
 * outside engine3dtest. The metatype declaration lets test data columns hold vectors.
 */
#pragma once

// Vector compares and printing shared by the 3D library's tests.

#include "engine3d/Vec3Df.h"
#include "tests/common/TestHelpers.h"

#include <QByteArray>
#include <QMetaType>
#include <QtGlobal>
#include <cmath>

Q_DECLARE_METATYPE(Vec3Df)

// Lets QCOMPARE print vectors when they differ.
inline char* toString(const Vec3Df& v)
{
    // Qt Test frees the returned text with delete[], which matches the allocation made by
    // qstrdup().
    return qstrdup(v.toString().c_str());
}

namespace engine3dtest {

inline bool nearVec(const Vec3Df& a, const Vec3Df& b, double tol = 1e-4)
{
    return testhelpers::fuzzyEqual(a.x, b.x, tol) && testhelpers::fuzzyEqual(a.y, b.y, tol)
        && testhelpers::fuzzyEqual(a.z, b.z, tol);
}

inline bool isFinite(const Vec3Df& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline QByteArray describe(const Vec3Df& got, const Vec3Df& want)
{
    return QByteArray::fromStdString(got.toString() + " expected " + want.toString());
}

} // namespace engine3dtest

// A macro, so that a failure returns from the test and reports its line. Both vectors are
// evaluated twice; pass expressions without side effects.
#define COMPARE_VEC(got, want, tol)                                                                          \
    QVERIFY2(engine3dtest::nearVec((got), (want), (tol)), engine3dtest::describe((got), (want)).constData())
