#!/usr/bin/python3
"""Writes library/math3d/tests/geometry_fixture.hpp: independent reference
values for the point-set geometry of the Math3D module.

- A convex polyhedron of points in general position (no four coplanar) with
  the volume of its convex hull from scipy.spatial.ConvexHull.
- Points scattered about a sphere with the centre of the algebraic
  least-squares sphere |p|^2 = 2 c.p + d, solved with numpy.linalg.lstsq.

Run once from the repository root with Debian's python3-numpy and
python3-scipy:  /usr/bin/python3 tools/math3d/make_geometry_fixture.py
"""
import numpy as np
from scipy.spatial import ConvexHull
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

OUT = "library/math3d/tests/geometry_fixture.hpp"


def f32(a):
    return np.asarray(a, dtype=np.float32).astype(np.float64)


def polyhedron():
    # The first seed whose points meet the conditions below.
    for seed in range(1000):
        found = polyhedron_from(np.random.default_rng(seed))
        if found is not None:
            return found
    raise RuntimeError("no suitable polyhedron")


def polyhedron_from(rng):
    n = 9
    # Directions spread over the sphere, radii between 1.8 and 2.3 angstrom.
    dirs = rng.normal(size=(n, 3))
    dirs /= np.linalg.norm(dirs, axis=1)[:, None]
    pts = f32(dirs * rng.uniform(1.8, 2.3, size=(n, 1)) + np.array([0.5, -1.25, 3.0]))
    centre = f32(pts.mean(axis=0) + np.array([0.05, -0.1, 0.08]))
    hull = ConvexHull(pts)
    if len(hull.vertices) != n:  # every point must be a vertex
        return None
    # No vertex close to the plane of a face it does not belong to.
    for i in range(n):
        for j in range(i + 1, n):
            for k in range(j + 1, n):
                nv = np.cross(pts[j] - pts[i], pts[k] - pts[i])
                nv /= np.linalg.norm(nv)
                for m in set(range(n)) - {i, j, k}:
                    if abs(np.dot(pts[m] - pts[i], nv)) <= 0.01:
                        return None
    # The centre lies inside.
    if not np.all(hull.equations[:, :3] @ centre + hull.equations[:, 3] < -0.1):
        return None
    return pts, centre, hull.volume


def sphere():
    rng = np.random.default_rng(7)
    n = 12
    c = np.array([1.5, -0.5, 2.0])
    dirs = rng.normal(size=(n, 3))
    dirs /= np.linalg.norm(dirs, axis=1)[:, None]
    pts = f32(c + dirs * (1.2 + rng.uniform(-0.05, 0.05, size=(n, 1))))
    a = np.hstack([2 * pts, np.ones((n, 1))])
    sol, *_ = np.linalg.lstsq(a, (pts ** 2).sum(axis=1), rcond=None)
    return pts, sol[:3], pts.mean(axis=0)


def vec(v):
    return "{" + ", ".join(f"{x:.9g}f" for x in v) + "}"


def point_list(name, pts):
    head = f"inline constexpr std::array<std::array<float, 3>, {len(pts)}> {name} = {{{{"
    return [head] + [f"    {vec(p)}," for p in pts] + ["}};"]


def doubles(v):
    return "{" + ", ".join(f"{x:.12g}" for x in v) + "}"


def main():
    pts, centre, volume = polyhedron()
    spts, scentre, smean = sphere()
    lines = [
        header("tools/math3d/make_geometry_fixture.py", ['python3-numpy', 'python3-scipy'], comment="//"),
        "#pragma once",
        "#include <array>",
        "",
        "namespace geometry_fixture {",
        "",
        "// Convex polyhedron in general position; volume of its convex hull.",
        *point_list("Polyhedron", pts),
        f"inline constexpr std::array<float, 3> Polyhedron_Centre = {vec(centre)};",
        f"inline constexpr double Polyhedron_Volume = {volume:.12g};",
        "",
        "// Points about a sphere; centre of the algebraic least-squares sphere.",
        *point_list("Sphere_Points", spts),
        f"inline constexpr std::array<double, 3> Sphere_Centre = {doubles(scentre)};",
        f"inline constexpr std::array<double, 3> Sphere_Mean = {doubles(smean)};",
        "",
        "}  // namespace geometry_fixture",
        "",
    ]
    with open(OUT, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
