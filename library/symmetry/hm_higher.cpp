/*
 * Builds the rotation parts and translations of tetragonal, trigonal, hexagonal and cubic groups
 * from a field table that is already cut. Each builder relies on the identity in entry 0, fills a
 * first block from the main axis or from the cubic twofolds and threefolds, and, when the symbol
 * has the further fields, doubles that block with one more generator. An inversion is not
 * multiplied in but reported through the Centric flag. Translations may come out negative or above
 * one, and the caller reduces them.
 */
#include "vdl/symmetry/hm_higher.hpp"

namespace vdl::symmetry {

Rot3 HM_Rotation(std::array<std::array<int32_t, 3>, 3> rows) {
  Rot3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = rows[i][j];
  return r;
}

void HM_Product(const Rot3& rg, const Vec3R& tg, const Rot3& ro, const Vec3R& to, Rot3& r, Vec3R& t) {
  // The result is built in p and q and copied out last, so r and t may be the same objects as an
  // input without spoiling the sums.
  Rot3 p{};
  Vec3R q{};
  for (int i = 0; i < 3; ++i) {
    float s = tg[i];
    for (int j = 0; j < 3; ++j) {
      int32_t v = 0;
      for (int k = 0; k < 3; ++k) v += rg[i][k] * ro[k][j];
      p[i][j] = v;
      s += static_cast<float>(rg[i][j]) * to[j];
    }
    q[i] = s;
  }
  r = p;
  t = q;
}

namespace {

// Rotations named by their rows.
const Rot3 R_4z = HM_Rotation({{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}});      // -y,x,z
const Rot3 R_m4z = HM_Rotation({{{0, 1, 0}, {-1, 0, 0}, {0, 0, -1}}});    // y,-x,-z
const Rot3 R_mx = HM_Rotation({{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});      // -x,y,z
const Rot3 R_2x = HM_Rotation({{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}});     // x,-y,-z
const Rot3 R_2y = HM_Rotation({{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}});     // -x,y,-z
const Rot3 R_2z = HM_Rotation({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}});     // -x,-y,z
const Rot3 R_2xy = HM_Rotation({{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}});     // y,x,-z
const Rot3 R_mxy = HM_Rotation({{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}});      // y,x,z
const Rot3 R_mmxy = HM_Rotation({{{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}});   // -y,-x,z
const Rot3 R_2mxy = HM_Rotation({{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}});  // -y,-x,-z
const Rot3 R_3z = HM_Rotation({{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}});     // -y,x-y,z
const Rot3 R_3z2 = HM_Rotation({{{-1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}});    // -x+y,-x,z
const Rot3 R_6z = HM_Rotation({{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}});      // x-y,x,z
const Rot3 R_3xyz = HM_Rotation({{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}});     // y,z,x

// Entries o..2o-1 become G times entries 0..o-1.
void Double_List(int32_t o, const Rot3& g, const Vec3R& tg, std::span<Rot3> rot, std::span<Vec3R> tr) {
  // Reads entries below o and writes from o up, so the first block must be complete and the spans
  // need 2o entries; with o = 4, entry 6 is G times entry 2.
  for (int32_t k = 0; k < o; ++k) HM_Product(g, tg, rot[k], tr[k], rot[o + k], tr[o + k]);
}

}  // namespace

void HM_Tetragonal_Ops(HM_Field_Table& f, int32_t& num_ops, std::span<Rot3> rot, std::span<Vec3R> tr) {
  const auto& F1 = f.Fields[0];
  const auto& F2 = f.Fields[1];
  const auto& F3 = f.Fields[2];
  const int32_t nf = f.Num_Fields;
  num_ops = nf == 3 ? 8 : 4;

  Vec3R t2{};
  // A -4 axis keeps a zero translation; in "P -4 21 m" the halves enter through the second
  // generator instead.
  if (F1[0] == '-') {
    rot[1] = R_m4z;
  } else {
    rot[1] = R_4z;
    if (F1[1] == '1') t2[2] = 0.25f;
    if (F1[1] == '2') t2[2] = 0.5f;
    if (F1[1] == '3') t2[2] = 0.75f;
    // Position 2 holds the plane of "4/n", position 3 that of "42/n", where the screw digit takes
    // a place.
    if (F1[2] == 'N') {
      t2[0] = 0.5f;
    } else if (F1[3] == 'N') {
      if (nf == 3)
        t2[0] = 0.5f;
      else
        t2[1] = 0.5f;
    }
    bool skip5 = false;
    if (f.Lattice == 'I' && F1[1] == '1') {
      if (!f.Centric) {
        t2[1] = 0.5f;
      } else if (nf == 1) {
        t2[0] = 0.75f;
        t2[1] = 0.25f;
      } else {
        t2[0] = 0.25f;
        t2[1] = 0.75f;
      }
      skip5 = true;
    }
    if (!skip5 && (F2[1] == '1' || (F1[3] != 'N' && F2[0] == 'N' && F3[0] == 'M'))) {
      t2[0] = 0.5f;
      t2[1] = 0.5f;
    }
  }
  tr[1] = t2;
  // Square and cube of the fourfold carry the translation along: for "P 41", 1/4 on z becomes 1/2,
  // then 3/4.
  HM_Product(rot[1], tr[1], rot[1], tr[1], rot[2], tr[2]);
  HM_Product(rot[1], tr[1], rot[2], tr[2], rot[3], tr[3]);
  if (nf != 3) return;

  Rot3 g{};
  Vec3R tg{};
  auto plane_translation = [](char c) {
    if (c == 'C') return Vec3R{0.0f, 0.0f, 0.5f};
    if (c == 'N') return Vec3R{0.5f, 0.5f, 0.5f};
    if (c == 'B') return Vec3R{0.5f, 0.5f, 0.0f};
    return Vec3R{};
  };
  if (!f.Centric) {
    if (F2[0] != '2') {
      g = R_mx;
      tg = plane_translation(F2[0]);
    } else if (F3[0] != '2') {
      g = R_2x;
      if (F3[0] == 'C') tg = {0.0f, 0.0f, 0.5f};
      if (F3[0] == 'D') tg = {0.0f, 0.5f, 0.25f};
      if (F2[1] == '1') {
        tg[0] = 0.5f;
        tg[1] = 0.5f;
      }
    } else {
      g = R_2xy;
      // The diagonal twofold takes the complement of the screw step on z: 3/4 for "P 41 2 2", 1/4
      // for "P 43 2 2".
      if (F2[1] == ' ' && f.Lattice != 'I') {
        if (F1[1] == '1') tg[2] = 0.75f;
        if (F1[1] == '2') tg[2] = 0.5f;
        if (F1[1] == '3') tg[2] = 0.25f;
      }
    }
  } else {
    g = R_mx;
    tg = plane_translation(F2[0]);
    // An n plane across the axis toggles the half on x: "P 4/n b m" turns (1/2, 1/2, 0) into (0,
    // 1/2, 0), "P 4/n m m" turns zero into (1/2, 0, 0).
    if (F1[2] == 'N' || F1[3] == 'N') tg[0] = (F2[0] == 'N' || F2[0] == 'B') ? 0.0f : 0.5f;
  }
  Double_List(4, g, tg, rot, tr);
}

void HM_Hexagonal_Ops(HM_Field_Table& f, int32_t& num_ops, std::span<Rot3> rot, std::span<Vec3R> tr) {
  const auto& F1 = f.Fields[0];
  const auto& F2 = f.Fields[1];
  const auto& F3 = f.Fields[2];
  const char c1 = F1[0];
  const char c2 = F1[1];
  int32_t block = 3;
  if (c1 == '-' && c2 == '3') f.Centric = true;

  if (c1 == '6') {
    rot[1] = R_6z;
    tr[1] = {};
    if (c2 >= '1' && c2 <= '5') tr[1][2] = static_cast<float>(c2 - '0') / 6.0f;
    for (int k = 2; k < 6; ++k) {
      HM_Product(rot[1], tr[1], rot[k - 1], tr[k - 1], rot[k], tr[k]);
      // Both terms are at most 1, so one subtraction is enough: for 65, 5/6 + 5/6 becomes 2/3.
      if (tr[k][2] > 1.0f) tr[k][2] -= 1.0f;
    }
    block = 6;
  } else {
    rot[1] = R_3z;
    tr[1] = {};
    if (c2 == '1') tr[1][2] = 1.0f / 3.0f;
    if (c2 == '2') tr[1][2] = 2.0f / 3.0f;
    rot[2] = R_3z2;
    tr[2] = {0.0f, 0.0f, 2.0f * tr[1][2]};
    if (tr[2][2] >= 1.0f) tr[2][2] -= 1.0f;
    // -6 is the threefold block plus its copies with z reversed; a c in either secondary field
    // lifts the copies by 1/2.
    if (c2 == '6') {
      const float tz = (f.Num_Fields > 1 && (F2[0] == 'C' || F3[0] == 'C')) ? 0.5f : 0.0f;
      for (int k = 0; k < 3; ++k) {
        rot[3 + k] = rot[k];
        rot[3 + k][2][2] = -1;
        tr[3 + k] = {0.0f, 0.0f, tz};
      }
      block = 6;
    }
  }
  num_ops = block;
  if (f.Num_Fields <= 1) return;

  Rot3 g{};
  Vec3R tg{};
  const float t2z = tr[1][2];
  if (F2[0] != '1' && F2[0] != '2') {
    g = R_mmxy;
    if (F2[0] == 'C') tg[2] = 0.5f;
  } else if (F2[0] == '2') {
    g = R_2xy;
    // Twice the screw step, so 61 gives 1/3; 31 and 32 keep zero here but do take it in the "3 1
    // 2" setting below.
    if (!(c1 == '3' && (c2 == '1' || c2 == '2'))) tg[2] = 2.0f * t2z;
  } else if (F3[0] != '2') {
    g = R_mxy;
    if (F3[0] == 'C') tg[2] = 0.5f;
  } else {
    g = R_2mxy;
    tg[2] = 2.0f * t2z;
    if (tg[2] > 1.0f) tg[2] -= 1.0f;
  }
  Double_List(block, g, tg, rot, tr);
  num_ops = 2 * block;
}

void HM_Cubic_Ops(HM_Field_Table& f, int32_t& num_ops, std::span<Rot3> rot, std::span<Vec3R> tr) {
  const auto& F1 = f.Fields[0];
  const auto& F3 = f.Fields[2];
  num_ops = f.Num_Fields == 3 ? 24 : 12;
  // A first field that opens with a plane letter, as in "P m -3", means a centric group; a leading
  // "-" is the acentric -4.
  if (F1[0] != '2' && F1[0] != '4' && F1[0] != '-') f.Centric = true;

  rot[1] = R_2x;
  rot[2] = R_2y;
  rot[3] = R_2z;
  tr[1] = tr[2] = tr[3] = Vec3R{};
  if (F1[0] == 'N' || F1[0] == 'D') {
    const float h = F1[0] == 'N' ? 0.5f : 0.25f;
    tr[1] = {0.0f, h, h};
    tr[2] = {h, 0.0f, h};
    tr[3] = {h, h, 0.0f};
  }
  if ((F1[0] == 'A' || F3[0] == 'D' || F1[1] == '1' || F1[1] == '3') && f.Lattice != 'F') {
    tr[1][0] = tr[1][1] = 0.5f;
    tr[2][1] = tr[2][2] = 0.5f;
    tr[3][0] = tr[3][2] = 0.5f;
  }
  const Vec3R zero{};
  Double_List(4, R_3xyz, zero, rot, tr);  // 5..8
  Rot3 c2{};
  Vec3R tc2{};
  // The square of the threefold, z,x,y, carries the first four operators to entries 8 to 11, which
  // completes the twelve.
  HM_Product(R_3xyz, zero, R_3xyz, zero, c2, tc2);
  for (int k = 0; k < 4; ++k) HM_Product(c2, tc2, rot[k], tr[k], rot[8 + k], tr[8 + k]);
  if (f.Num_Fields < 3) return;

  Rot3 g = F3[0] == '2' ? R_2xy : R_mxy;
  Vec3R tg{};
  if (F3[0] == 'C') tg = {0.0f, 0.0f, 0.5f};
  if (F3[0] == 'D' || F1[1] == '1' || F1[1] == '3') {
    // Quarters first, then single components are replaced: "P 41 3 2" ends with (3/4, 1/4, 1/4),
    // "I 41 3 2" with (1/4, 3/4, 3/4), and an F lattice keeps the quarters.
    tg = {0.25f, 0.25f, 0.25f};
    if (F1[1] == '1' && f.Lattice == 'P') tg[0] = 0.75f;
    if (F1[1] == '1' && f.Lattice == 'I') tg[1] = tg[2] = 0.75f;
    if (F1[1] == '3' && f.Lattice == 'P') tg[1] = tg[2] = 0.75f;
  } else if (F3[0] == 'N' || F1[1] == '2') {
    tg = {0.5f, 0.5f, 0.5f};
  }
  Double_List(12, g, tg, rot, tr);
}

}  // namespace vdl::symmetry
