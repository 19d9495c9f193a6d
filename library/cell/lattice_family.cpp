#include "vdl/cell/lattice_family.hpp"

#include <cmath>

#include "vdl/cell/internal.hpp"
#include "vdl/cell/transformations.hpp"

namespace vdl::cell {

namespace {

bool Equal(float x, float y) { return std::fabs(x - y) <= 1.0e-4f; }

// Derivatives of frame A's matrix, columns a = (a, 0, 0), b = (b cg, b sg,
// 0), c = (c cb, c o, c w).
Cr_Orth_Derivatives Frame_A_Derivatives(const Vec3R& len, const Vec3R& ang) {
  const double d2r = 0.017453292519943295;
  const double b = len[1], c = len[2];
  const double ca = std::cos(ang[0] * d2r), cb = std::cos(ang[1] * d2r), cg = std::cos(ang[2] * d2r);
  const double sa = std::sin(ang[0] * d2r), sb = std::sin(ang[1] * d2r), sg = std::sin(ang[2] * d2r);
  const double o = (ca - cb * cg) / sg, w = std::sqrt(std::max(sb * sb - o * o, 0.0));
  Cr_Orth_Derivatives d{};
  auto set = [&](int k, int i, int j, double v) {
    d[static_cast<std::size_t>(k)][i][j] = static_cast<float>(v);
  };
  set(0, 0, 0, 1.0);
  set(1, 0, 1, cg);
  set(1, 1, 1, sg);
  set(2, 0, 2, cb);
  set(2, 1, 2, o);
  set(2, 2, 2, w);
  set(3, 1, 2, -c * sa / sg);
  set(3, 2, 2, c * o * sa / (sg * w));
  set(4, 0, 2, -c * sb);
  set(4, 1, 2, c * sb * cg / sg);
  set(4, 2, 2, c * (sb * cb - o * sb * cg / sg) / w);
  set(5, 0, 1, -b * sg);
  set(5, 1, 1, b * cg);
  set(5, 1, 2, c * (cb - ca * cg) / (sg * sg));
  set(5, 2, 2, -c * o * (cb - ca * cg) / (sg * sg * w));
  return d;
}

}  // namespace

void Get_Lattice_Family(const Cell_Parameters6& p, std::string& family, std::string& symbol,
                        std::string& system) {
  family.clear();
  symbol.clear();
  system.clear();
  const float a = p[0], b = p[1], c = p[2], al = p[3], be = p[4], ga = p[5];
  const int nang = 1 + (Equal(be, al) ? 1 : 0) + (Equal(ga, al) ? 1 : 0);
  const int nlen = 1 + (Equal(c, a) ? 1 : 0) + (Equal(b, a) ? 1 : 0);
  auto set = [&](const char* f, const char* s, const char* y) {
    family = f;
    symbol = s;
    system = y;
  };
  bool ok = true;
  if (nang == 1) {
    set("Triclinic", "a", "Triclinic");
  } else if (nang == 2) {
    if (Equal(ga, al)) {
      if (Equal(al, 90.0f))
        set("Monoclinic", "m", "Monoclinic");
      else
        ok = false;
    } else if (Equal(ga, 120.0f)) {
      if (Equal(b, a))
        set("Hexagonal", "h", "Hexagonal");
      else
        ok = false;
    } else {
      set("Monoclinic", "m", "Monoclinic");
    }
  } else if (!Equal(al, 90.0f)) {
    if (nlen == 3)
      set("Hexagonal", "h", "Trigonal");
    else
      ok = false;
  } else if (nlen == 1) {
    set("Orthorhombic", "o", "Orthorhombic");
  } else if (nlen == 2) {
    if (Equal(b, a))
      set("Tetragonal", "t", "Tetragonal");
    else
      ok = false;
  } else {
    set("Cubic", "c", "Cubic");
  }
  if (!ok) Set_Err_Cell(Lattice_Family_Message);
}

void Get_Primitive_From_Centred(std::string_view lattice, const Cell_Type& cell, Cell_Type& prim_cell,
                                Mat3R& trans) {
  const auto first = lattice.find_first_not_of(' ');
  const char letter = first == std::string_view::npos ? ' ' : lattice[first];
  const float h = 0.5f, t1 = 0.33333334f, t2 = 0.6666667f;
  switch (letter) {
    case 'A':
    case 'a': trans = {{{1, 0, 0}, {0, h, h}, {0, -h, h}}}; break;
    case 'B':
    case 'b': trans = {{{h, 0, h}, {0, 1, 0}, {-h, 0, h}}}; break;
    case 'C':
    case 'c': trans = {{{h, h, 0}, {-h, h, 0}, {0, 0, 1}}}; break;
    case 'I':
    case 'i': trans = {{{1, 0, 0}, {0, 1, 0}, {h, h, h}}}; break;
    case 'R':
    case 'r': trans = {{{t2, t1, t1}, {-t1, t1, t1}, {-t1, -t2, t1}}}; break;
    case 'F':
    case 'f': trans = {{{h, 0, h}, {h, h, 0}, {0, h, h}}}; break;
    default:
      prim_cell = cell;
      trans = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      return;
  }
  // The primitive basis vectors in Cartesian components, and their metric.
  math3d::Mat3<double> v{};
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) v[r][i] += static_cast<double>(trans[r][j]) * cell.Cr_Orth_cel[i][j];
  math3d::Mat3<double> g{};
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 3; ++s)
      for (int i = 0; i < 3; ++i) g[r][s] += v[r][i] * v[s][i];
  Cell_From_Metric(g, prim_cell);
}

void Apply_Cell_Transformation(const Cell_Type& cell, const Mat3R& trans, Cell_Type& new_cell) {
  Transform_Cell(cell, trans, new_cell);
}

void Find_Cell_Transformation(const Cell_Type& cell_a, const Cell_Type& cell_b, Mat3R& trans, bool& ok,
                              float tol) {
  ok = detail::Search_Unimodular(cell_a.GD, cell_b.Cell_Lengths, cell_b.Cell_Angles, tol, trans);
}

void Get_Cr_Orth_Derivatives(const Cell_Type& cell, Cr_Orth_Derivatives& derivatives,
                             std::optional<std::string_view> frame) {
  const Vec3R& l = cell.Cell_Lengths;
  const Vec3R& g = cell.Cell_Angles;
  if (frame && !frame->empty() && ((*frame)[0] == 'A' || (*frame)[0] == 'a')) {
    derivatives = Frame_A_Derivatives(l, g);
    return;
  }
  // Frame C of (a, b, c; alpha, beta, gamma) is frame A of the reversed cell
  // (c, b, a; gamma, beta, alpha) with x and z exchanged and the columns in
  // reverse order.
  const Cr_Orth_Derivatives r = Frame_A_Derivatives({l[2], l[1], l[0]}, {g[2], g[1], g[0]});
  const int from[6] = {2, 1, 0, 5, 4, 3};
  for (int k = 0; k < 6; ++k)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        derivatives[static_cast<std::size_t>(k)][i][j] = r[static_cast<std::size_t>(from[k])][2 - i][2 - j];
}

}  // namespace vdl::cell
