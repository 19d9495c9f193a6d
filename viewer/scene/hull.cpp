#include "viewer/scene/hull.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace viewer::scene {

namespace {

V3 Minus(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

bool Collinear(const V3& a, const V3& b, const V3& c) {
  const V3 n = Cross_Product(Minus(b, a), Minus(c, a));
  return std::fabs(n[0]) < 1.0e-4f && std::fabs(n[1]) < 1.0e-4f && std::fabs(n[2]) < 1.0e-4f;
}

// Negative exactly when p lies outside face (A, B, C), on the side its
// right-hand normal points to.
float Volume(const V3& a0, const V3& b0, const V3& c0, const V3& p) {
  const V3 a = Minus(a0, p), b = Minus(b0, p), c = Minus(c0, p);
  return a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
         a[2] * (b[0] * c[1] - b[1] * c[0]);
}

V3 Face_Normal(const std::vector<V3>& p, const std::array<int, 3>& f) {
  const V3& a = p[static_cast<std::size_t>(f[0])];
  const V3& b = p[static_cast<std::size_t>(f[1])];
  const V3& c = p[static_cast<std::size_t>(f[2])];
  return Cross_Product(Minus(b, a), Minus(c, b));
}

void Add_Point(const std::vector<V3>& p, std::vector<std::array<int, 3>>& faces, int k) {
  const V3& q = p[static_cast<std::size_t>(k)];
  std::vector<bool> visible(faces.size());
  bool any = false;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    const auto& c = faces[f];
    visible[f] = Volume(p[static_cast<std::size_t>(c[0])], p[static_cast<std::size_t>(c[1])],
                        p[static_cast<std::size_t>(c[2])], q) < 0;
    any = any || visible[f];
  }
  if (!any) return;  // inside the hull
  // The border: directed edges of visible faces whose reverse edge belongs
  // to a hidden face. The surface is closed, so every edge has its reverse;
  // only the few visible faces need looking at.
  std::vector<std::pair<int, int>> visible_edges;
  for (std::size_t f = 0; f < faces.size(); ++f)
    if (visible[f])
      for (int e = 0; e < 3; ++e) visible_edges.push_back({faces[f][e], faces[f][(e + 1) % 3]});
  std::sort(visible_edges.begin(), visible_edges.end());
  std::vector<std::array<int, 3>> kept;
  std::vector<std::array<int, 3>> cone;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    if (!visible[f]) {
      kept.push_back(faces[f]);
      continue;
    }
    for (int e = 0; e < 3; ++e) {
      const int u = faces[f][e], v = faces[f][(e + 1) % 3];
      if (!std::binary_search(visible_edges.begin(), visible_edges.end(), std::pair<int, int>{v, u}))
        cone.push_back({u, v, k});
    }
  }
  kept.insert(kept.end(), cone.begin(), cone.end());
  faces = std::move(kept);
}

}  // namespace

Hull Convex_Hull(const std::vector<V3>& points) {
  Hull h;
  const int n = static_cast<int>(points.size());
  if (n < 4) {
    h.error = " At least 4 points are required for 3D convex Hull";
    return h;
  }
  auto at = [&](int i) -> const V3& { return points[static_cast<std::size_t>(((i % n) + n) % n)]; };
  // The start: the first three consecutive points that are not collinear.
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (!Collinear(at(i), at(i + 1), at(i + 2))) {
      start = i;
      break;
    }
  if (start < 0) {
    h.error = "All points are colinear.";
    return h;
  }
  const int P = start, Q = (start + 1) % n, R = (start + 2) % n;
  h.faces = {{P, Q, R}, {R, Q, P}};
  std::vector<bool> done(static_cast<std::size_t>(n), false);
  done[static_cast<std::size_t>(P)] = done[static_cast<std::size_t>(Q)] = done[static_cast<std::size_t>(R)] =
      true;
  // The first point off the start plane comes first; the others follow in
  // order from it, round the list.
  int head = (R + 1) % n;
  int s = head;
  bool flat = true;
  for (; s != P; s = (s + 1) % n)
    if (std::fabs(Volume(at(R), at(Q), at(P), at(s))) > 1.0e-5f) {
      flat = false;
      break;
    }
  if (flat)
    h.error = "The Hull is coplanar.";
  else
    head = s;
  for (int i = 0; i < n; ++i) {
    const int k = (head + i) % n;
    if (done[static_cast<std::size_t>(k)]) continue;
    done[static_cast<std::size_t>(k)] = true;
    Add_Point(points, h.faces, k);
    // A hull of n points has at most 2n - 4 faces; more means rounding has
    // broken the surface (near-repeated points), and it would only grow.
    if (h.faces.size() > static_cast<std::size_t>(2 * n)) {
      h.faces.clear();
      h.error = "The Hull is degenerate.";
      return h;
    }
  }
  // Edges between two faces whose unit normals differ.
  std::map<std::pair<int, int>, std::size_t> first_face;
  for (std::size_t f = 0; f < h.faces.size(); ++f)
    for (int e = 0; e < 3; ++e) {
      const int u = h.faces[f][e], v = h.faces[f][(e + 1) % 3];
      auto other = first_face.find({v, u});
      if (other == first_face.end()) {
        first_face[{u, v}] = f;
        continue;
      }
      const V3 a = Unit_Vector(Face_Normal(points, h.faces[other->second]));
      const V3 b = Unit_Vector(Face_Normal(points, h.faces[f]));
      if (std::fabs(a[0] - b[0]) > 0.01f || std::fabs(a[1] - b[1]) > 0.01f || std::fabs(a[2] - b[2]) > 0.01f)
        h.true_edges.push_back({v, u});
    }
  return h;
}

void Convex_Hull_Draw(const std::vector<V3>& points, const Rgba& face_colour, bool draw_edges,
                      const std::array<float, 3>& edge_colour, float edge_width) {
  const Hull h = Convex_Hull(points);
  if (h.faces.empty()) return;
  const Draw_Table& d = Draw();
  for (const auto& f : h.faces) {
    const V3 n = Face_Normal(points, f);
    d.material(face_colour);
    d.begin(Prim::Triangles);
    d.normal(n[0], n[1], n[2]);
    for (int c : f) {
      const V3& v = points[static_cast<std::size_t>(c)];
      d.vertex(v[0], v[1], v[2]);
    }
    d.end();
  }
  if (!draw_edges) return;
  d.enable(Cap::Lighting, false);
  d.line_width(edge_width);
  d.colour({edge_colour[0], edge_colour[1], edge_colour[2], 1.0f});
  for (const auto& e : h.true_edges) {
    const V3& a = points[static_cast<std::size_t>(e[0])];
    const V3& b = points[static_cast<std::size_t>(e[1])];
    d.begin(Prim::Lines);
    d.vertex(a[0], a[1], a[2]);
    d.vertex(b[0], b[1], b[2]);
    d.end();
  }
  d.enable(Cap::Lighting, true);
}

}  // namespace viewer::scene
