#include "vdl/cell/cell_records.hpp"

#include <cstring>
#include <string>
#include <vector>

#include "platform/records/binary_items.hpp"
#include "platform/records/records.hpp"

namespace vdl::cell {

namespace {

using records::Item;

void Put_Vec(records::Byte_Buffer& out, const Vec3R& v) {
  for (float c : v) records::Put_R32(out, c);
}

void Put_Mat(records::Byte_Buffer& out, const Mat3R& m) {
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) records::Put_R32(out, m[i][j]);
}

// Reads the payload of one record item by item; the first short item ends it.
struct Payload {
  const records::Byte_Buffer& b;
  std::size_t at = 0;
  bool ok = true;
  bool R32(float& v) {
    if (!ok || at + 4 > b.size()) return ok = false;
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k)
      u |= static_cast<std::uint32_t>(b[at + static_cast<std::size_t>(k)]) << (8 * k);
    std::memcpy(&v, &u, 4);
    at += 4;
    return true;
  }
  bool Vec(Vec3R& v) {
    Vec3R t = v;
    for (int i = 0; i < 3; ++i)
      if (!R32(t[i])) return false;
    v = t;
    return true;
  }
  bool Mat(Mat3R& m) {
    Mat3R t = m;
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        if (!R32(t[i][j])) return false;
    m = t;
    return true;
  }
};

void Matrix_Pair(int unit, const char* format, const Mat3R& left, const Mat3R& right) {
  for (int i = 0; i < 3; ++i)
    records::Write_Formatted(
        unit, format, {left[i][0], left[i][1], left[i][2], "      ", right[i][0], right[i][1], right[i][2]});
}

}  // namespace

void Write_Crystal_Cell(const Cell_Type& c, std::optional<int> unit) {
  const int u = unit.value_or(6);
  auto w = [&](const char* f, std::initializer_list<Item> items) { records::Write_Formatted(u, f, items); };
  w("(/,A)", {"        Metric information:"});
  w("(A,/)", {"        -------------------"});
  w("(A,/)", {" => Direct cell parameters:"});
  w("(3(A,F12.4))",
    {"         a = ", c.Cell_Lengths[0], "      b = ", c.Cell_Lengths[1], "      c = ", c.Cell_Lengths[2]});
  w("(3(A,F12.3))",
    {"     alpha = ", c.Cell_Angles[0], "   beta = ", c.Cell_Angles[1], "  gamma = ", c.Cell_Angles[2]});
  w("(A,F12.4)", {"                        Direct Cell Volume = ", c.Direct_Volume});
  w("(/,A,/)", {" => Reciprocal cell parameters:"});
  w("(3(A,F12.6))",
    {"         a*= ", c.Rec_Lengths[0], "      b*= ", c.Rec_Lengths[1], "      c*= ", c.Rec_Lengths[2]});
  w("(3(A,F12.3))",
    {"     alpha*= ", c.Rec_Angles[0], "   beta*= ", c.Rec_Angles[1], "  gamma*= ", c.Rec_Angles[2]});
  w("(A,F12.8)", {"                    Reciprocal Cell Volume = ", c.Rec_Volume});
  w("(/,A,/)", {" => Direct and Reciprocal Metric Tensors:"});
  w("(A)", {"                   GD                                       GR"});
  Matrix_Pair(u, "(3F12.4,A,3F12.6)", c.GD, c.GR);
  w("(/,A,/)", {c.Cart_Frame == 'A' ? " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   "
                                    : " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   "});
  w("(A)", {"     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix"});
  w("(A)", {"              Cr_Orth_cel                               Orth_Cr_cel  "});
  Matrix_Pair(u, "(3F12.4,A,3F12.6)", c.Cr_Orth_cel, c.Orth_Cr_cel);
  w("(/,A)", {"     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix"});
  w("(A)", {"                BL_M                                      BL_Minv  "});
  Matrix_Pair(u, "(3F12.6,A,3F12.4)", c.BL_M, c.BL_Minv);
}

void Write_Bin_Cell(const Cell_Type& c, int unit) {
  records::Byte_Buffer out;
  for (const Vec3R* v :
       {&c.Cell_Lengths, &c.Cell_Angles, &c.Lengths_Sigma, &c.Angles_Sigma, &c.Rec_Lengths, &c.Rec_Angles})
    Put_Vec(out, *v);
  for (const Mat3R* m : {&c.GD, &c.GR, &c.Cr_Orth_cel, &c.Orth_Cr_cel, &c.BL_M, &c.BL_Minv}) Put_Mat(out, *m);
  records::Put_R32(out, c.Direct_Volume);
  records::Put_R32(out, c.Rec_Volume);
  records::Put_Raw(out, &c.Cart_Frame, 1);
  records::Write_Bytes(unit, out);
}

void Read_Bin_Cell(Cell_Type& c, int unit, bool& ok) {
  records::Byte_Buffer b;
  if (records::Read_Bytes(unit, b) != records::Ok) {
    ok = false;
    return;
  }
  Payload p{b};
  for (Vec3R* v :
       {&c.Cell_Lengths, &c.Cell_Angles, &c.Lengths_Sigma, &c.Angles_Sigma, &c.Rec_Lengths, &c.Rec_Angles})
    p.Vec(*v);
  for (Mat3R* m : {&c.GD, &c.GR, &c.Cr_Orth_cel, &c.Orth_Cr_cel, &c.BL_M, &c.BL_Minv}) p.Mat(*m);
  p.R32(c.Direct_Volume);
  p.R32(c.Rec_Volume);
  if (p.ok && p.at < b.size())
    c.Cart_Frame = static_cast<char>(b[p.at]);
  else
    p.ok = false;
  ok = p.ok;
}

}  // namespace vdl::cell
