// The atom and magnetic-moment file of a phase (.atm): title, cell and
// group, the propagation vectors of a magnetic phase, and every atom of the
// cell generated from the asymmetric unit with its moments.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/viewer_files.hpp"
#include "qd/final_output/viewer_lines.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/moment_helpers.hpp"
#include "vdl/math3d/polyhedra.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace qd::final_output {

namespace {

constexpr int Unit = 22;
constexpr float Same_Site = 2.0e-4f;

// One operator of the expansion with the operator of the phase's reduced
// set whose magnetic matrices it takes (0-based), and whether it is that
// operator's image under the inversion.
struct Expansion_Op {
  vdl::symmetry::Sym_Op Op;
  int32_t Source = 0;
  bool Inverted = false;
};

// A record of the file, which densyn and the viewers read back: a value
// too large for its field in an exponent form of the same columns, one no
// form holds refusing the file (records.hpp).
void Put(std::string_view format, std::initializer_list<records::Item> items) {
  (void)records::Write_Readable(Unit, format, items, "a value of the atom file");
}

// Reduction of a coordinate to the cell, [0, 0.99999); shift counts the
// whole numbers added. A coordinate of any size is reduced in one step (a
// diverged one included: repeated steps of one no longer move a float past
// 2^24); one that is not finite stays.
float Reduce(float c, int32_t& shift) {
  if (!std::isfinite(c)) return c;
  const double whole = std::floor(static_cast<double>(c));
  double r = static_cast<double>(c) - whole;
  double lowered = whole;
  if (static_cast<float>(r) >= 0.99999f) {
    r -= 1.0;
    lowered += 1.0;
  }
  shift -= static_cast<int32_t>(std::clamp(lowered, -2.0e9, 2.0e9));
  return static_cast<float>(r);
}

// Lowered once from 0.99999 on, then raised once when negative.
float Fold(float c) {
  if (c >= 0.99999f) c -= 1.0f;
  if (c < 0.0f) c += 1.0f;
  return c;
}

// Two positions are one site when they differ by a lattice translation
// within the tolerance (0.9999 and 0.0001 are one site).
bool Same_Position(const Vec3R& a, const Vec3R& b) {
  for (int i = 0; i < 3; ++i) {
    float d = a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)];
    d -= std::round(d);
    if (std::fabs(d) > Same_Site) return false;
  }
  return true;
}

bool Listed(const std::vector<Vec3R>& kept, const Vec3R& p) {
  for (const Vec3R& q : kept)
    if (Same_Position(q, p)) return true;
  return false;
}

bool Rotation_Equal(const vdl::symmetry::Rot3& a, const vdl::symmetry::Rot3& b, int32_t sign) {
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      if (a[i][j] != sign * b[i][j]) return false;
  return true;
}

// The operators of the expansion. A centric magnetic phase gets its group
// rebuilt here from the texts of its operators and the inversion (the
// phase's own record is left as it is), each new operator keeping the
// magnetic matrices of the operator it comes from; other phases use their
// reduced set.
std::vector<Expansion_Op> Expansion_Ops(const Phase_Control& pc, bool magnetic) {
  namespace sym = vdl::symmetry;
  const sym::Space_Group& g = pc.Spg;
  const int32_t nred = std::min<int32_t>(g.Num_Reduced_Ops > 0 ? g.Num_Reduced_Ops : pc.Nsym,
                                         static_cast<int32_t>(g.Operators.size()));
  std::vector<Expansion_Op> ops;
  if (magnetic && pc.Cen == 2 && nred > 0) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < nred; ++i) texts.push_back(g.Operator_Texts[static_cast<std::size_t>(i)]);
    texts.emplace_back("-x,-y,-z");
    sym::Space_Group rebuilt;
    sym::Init_Err_Symmetry();
    sym::Set_SpaceGroup(pc.Spg_Symbol, rebuilt, std::span<const std::string>(texts),
                        static_cast<int32_t>(texts.size()), "GEN");
    if (!sym::Err_Symmetry) {
      for (int32_t j = 0; j < rebuilt.General_Multiplicity; ++j) {
        Expansion_Op e;
        e.Op = rebuilt.Operators[static_cast<std::size_t>(j)];
        for (int32_t i = 0; i < nred; ++i) {
          const auto& r = g.Operators[static_cast<std::size_t>(i)].Rotation;
          if (Rotation_Equal(e.Op.Rotation, r, 1) || Rotation_Equal(e.Op.Rotation, r, -1)) {
            e.Source = i;
            e.Inverted = !Rotation_Equal(e.Op.Rotation, r, 1);
            break;
          }
        }
        ops.push_back(e);
      }
      return ops;
    }
    sym::Init_Err_Symmetry();
  }
  for (int32_t i = 0; i < nred; ++i) ops.push_back({g.Operators[static_cast<std::size_t>(i)], i, false});
  if (ops.empty()) ops.push_back({sym::Sym_Op{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {}}, 0, false});
  return ops;
}

std::string Vector_Status(const Phase_Control& pc, int32_t i) {
  const bool dep = pc.Kvec_Mod_Flags[static_cast<std::size_t>(i)] != 0;
  const bool mag = pc.Kvec_Mag_Flags[static_cast<std::size_t>(i)] != 0;
  const char* s = dep && mag ? "DEP MAG" : dep ? "  DEP" : mag ? "  MAG" : " MAG";
  return vdl::Padded(s, 16);
}

// A generated atom: the label, "_" and its running number in eight
// columns, widened rather than cut so that two names never read alike.
void Write_Generated(const std::string& label, int32_t n, const Vec3R& p) {
  const std::string name = std::string(vdl::Used(label)) + "_" + std::to_string(n);
  Put("(a,1x,3f8.5)", {vdl::Padded(name, std::max<std::size_t>(name.size(), 8)), p[0], p[1], p[2]});
}

// The frame in which a user model writes its positions: the phase's
// multiple-cell transformation (matrix M, origin o in the old cell), given
// for |Jdi| = 2 only, M read as (a',b',c') = (a,b,c).M when Jdi = 2 and as
// the transpose of that, (a',b',c')t = M.(a,b,c)t, when Jdi = -2. The
// frame matrix is the inverse of the transpose of the IT matrix, so that
// Local_Frame_Coords gives the coordinates in the new cell. Other phases,
// and a singular matrix (reported), keep the phase's own cell.
struct Local_Frame {
  Mat3R Axes{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  Vec3R Origin{};
};

Local_Frame User_Model_Frame(const Phase_Control& pc, int32_t ph) {
  Local_Frame f;
  if (std::abs(pc.Jdi) != 2) return f;
  Mat3R m = pc.Cell_Transf_Matrix;
  if (pc.Jdi == 2)
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) m[i][j] = pc.Cell_Transf_Matrix[j][i];
  Mat3R inverse{};
  int32_t fail = 0;
  vdl::math3d::Invert_3x3_Checked(m, inverse, fail);
  if (fail != 0) {
    console::Print_Message_Con(" => The multiple-cell matrix of phase " + std::to_string(ph) +
                               " is singular: the .atm positions stay in the cell of the phase");
    return f;
  }
  f.Axes = inverse;
  f.Origin = pc.Cell_Transf_Origin;
  return f;
}

}  // namespace

int32_t Magnetic_Code(const Phase_Control& pc, int32_t m, int32_t s, bool inverted, float& phase) {
  phase = 0.0f;
  if (m < 1 || m > Max_Mag_Matrices || s < 0 || s >= Max_Operators) return 0;
  const auto mm = static_cast<std::size_t>(m - 1);
  auto at = static_cast<std::size_t>(s);
  if (inverted && s + pc.Nsym < Max_Operators &&
      pc.Mag_Rot_Num[mm][static_cast<std::size_t>(s + pc.Nsym)] != 0)
    at = static_cast<std::size_t>(s + pc.Nsym);
  phase = pc.Mag_Phase[mm][at];
  return pc.Mag_Rot_Num[mm][at];
}

Vec3R Moment_Vector(const Phase_Control& pc, int32_t vek) {
  const int32_t half = pc.Nvk_Sign == 'Y' ? pc.Nvk / 2 : pc.Nvk;
  int32_t vec = vek == 0 ? 1 : vek;
  if (vec < 0) vec = pc.Nvk_Sign == 'Y' ? -vec + half : -vec + 1;
  if (vec < 1 || vec > Max_Kvectors) vec = 1;
  return pc.Nvk > 0 ? pc.Prop_Vectors[static_cast<std::size_t>(vec - 1)] : Vec3R{};
}

bool Cone_Has_Axial(int32_t ph) {
  return std::abs(Phase(ph).Jbt) == Abs_Jbt_User_Magnetic && Phase_Pat(ph, 1).Irf == 0;
}

void Cone_Moments(const Phase_Control& pc, const Atom_Params& first, const Atom_Params& a, Vec3R& re,
                  Vec3R& im, Vec3R& axis) {
  constexpr float d = 3.14159265358979f / 180.0f;
  const float phi = first.Value[8] * d, theta = first.Value[9] * d;
  const Vec3R u1{std::cos(phi) * std::cos(theta), std::sin(phi) * std::cos(theta), -std::sin(theta)};
  const Vec3R u2{-std::sin(phi), std::cos(phi), 0.0f};
  const Vec3R u3{std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta), std::cos(theta)};
  // Cartesian to crystal components, then scaled to the unit vectors of
  // the axes (as a moment in spherical form).
  const Mat3R& m_cr = pc.Cell.Orth_Cr_cel;
  const Vec3R& lengths = pc.Cell.Cell_Lengths;
  auto along = [&](const Vec3R& u, float f) {
    Vec3R r{};
    for (std::size_t i = 0; i < 3; ++i)
      r[i] = f * lengths[i] * (m_cr[i][0] * u[0] + m_cr[i][1] * u[1] + m_cr[i][2] * u[2]);
    return r;
  };
  const float m = a.Value[5], cone = a.Value[6] * d;
  re = along(u1, m * std::sin(cone));
  im = along(u2, m * std::sin(cone));
  axis = along(u3, m * std::cos(cone));
}

float Cone_Phase(const Atom_Params& a, const Vec3R& k) {
  return a.Value[7] + (k[0] * a.Value[0] + k[1] * a.Value[1] + k[2] * a.Value[2]);
}

Vec3R Model_Rotated(int32_t index, const Vec3R& v) {
  const int32_t d = std::abs(index);
  if (d < 1 || d > 36) return Vec3R{};
  const auto& t = vdl::symmetry::Model_Rotations[static_cast<std::size_t>(d - 1)];
  const float sign = index < 0 ? -1.0f : 1.0f;
  Vec3R r{};
  for (std::size_t i = 0; i < 3; ++i)
    r[i] = sign * (static_cast<float>(t[i][0]) * v[0] + static_cast<float>(t[i][1]) * v[1] +
                   static_cast<float>(t[i][2]) * v[2]);
  return r;
}

namespace {

// The title, cell and group of phase ph and, for a magnetic or modulated
// phase, its propagation vectors. A user model whose first pattern takes
// the axial part of its moments as a component of its own (Irf 0, axial)
// adds the zero vector before k.
void Write_Phase_Lines(int32_t ph, bool magnetic, bool axial) {
  const Phase_Control& pc = Phase(ph);
  const int32_t jbt = std::abs(pc.Jbt);
  const auto& len = pc.Cell.Cell_Lengths;
  const auto& ang = pc.Cell.Cell_Angles;
  Put("(a,i3)", {"TITLE  Atom coordinates of phase no:", ph});
  Put("(a,6f11.6)", {"CELL ", len[0], len[1], len[2], ang[0], ang[1], ang[2]});
  records::Write_Record(Unit, "SPGR " + detail::File_Group_Symbol(pc.Spg_Symbol, pc.Shubnikov_Phase));

  const int32_t nvk = pc.Nvk_Sign == 'Y' ? pc.Nvk / 2 : pc.Nvk;
  if (axial) {
    const Vec3R& k = pc.Prop_Vectors[0];
    Put("(a,i3)", {"JBTV ", 1});
    Put("(a,i3)", {"VECK ", nvk + 1});
    Put("(a,i1,a,3f9.5)", {"Vk_", 1, " ", 0.0f, 0.0f, 0.0f});
    Put("(a,i1,a,3f9.5)", {"Vk_", 2, " ", k[0], k[1], k[2]});
  } else if (magnetic || jbt == Abs_Jbt_Modulated) {
    Put("(a,i3)", {"JBTV ", 1});
    Put("(a,i3)", {"VECK ", nvk});
    for (int32_t i = 1; i <= nvk; ++i) {
      const Vec3R& k = pc.Prop_Vectors[static_cast<std::size_t>(i - 1)];
      Put("(a,a,a,3f9.5,3x,a)", {"Vk_", std::to_string(i), " ", k[0], k[1], k[2], Vector_Status(pc, i)});
    }
  }
}

// The record of one copy q of a magnetic atom a (written at w, a user
// model's position in its local frame): its moment components r and i,
// the axial part of a cone, and its phase.
void Write_Magnetic_Copy(const Phase_Control& pc, const Atom_Params& a, const Vec3R& q, const Vec3R& w,
                         const Vec3R& r, const Vec3R& i, const Vec3R& axis, float phase, bool cone,
                         bool axial) {
  const auto v = [&](int32_t c) { return a.Value[static_cast<std::size_t>(c - 1)]; };
  const auto code = [&](int32_t c) { return a.Code[static_cast<std::size_t>(c - 1)]; };
  if (pc.Jdi != -1) {
    Put("(a,1x,a,i3,1x,i2,1x,5f8.5,3f8.3,/16x,8f8.2,/,6f8.3,f8.5,/,7f8.2)",
        {vdl::Padded(a.Atom_Label, Label_Length),
         vdl::Padded(a.Atom_Type, 4),
         a.Mag,
         a.Vek,
         w[0],
         w[1],
         w[2],
         v(4),
         1.0f,
         r[0],
         r[1],
         r[2],
         code(1),
         code(2),
         code(3),
         code(4),
         code(5),
         code(6),
         code(7),
         code(8),
         i[0],
         i[1],
         i[2],
         v(13),
         v(14),
         v(15),
         phase,
         code(9),
         code(10),
         code(11),
         code(13),
         code(14),
         code(15),
         code(12)});
  } else if (cone) {
    Put("(a,a,1x,5f9.5,5x,a)", {"ATOM ", vdl::Padded(a.Atom_Label, Label_Length), w[0], w[1], w[2], v(4),
                                1.0f, vdl::Padded(a.Atom_Type, 4)});
    if (axial) {
      Put("(a,i3,1x,6f9.3,f9.5)", {"MK_P ", 1, axis[0], axis[1], axis[2], 0.0f, 0.0f, 0.0f, 0.0f});
      Put("(a,i3,1x,6f9.3,f9.5)", {"MK_P ", 2, r[0], r[1], r[2], i[0], i[1], i[2], phase});
    } else {
      Put("(a,i3,1x,6f9.3,f9.5)",
          {"MK_P ", std::max(std::abs(a.Vek), 1), r[0], r[1], r[2], i[0], i[1], i[2], phase});
    }
  } else if (std::abs(a.Vek) < 2) {
    Put("(a,a,1x,5f9.5,5x,a,/a,i3,1x,6f9.3,f9.5)",
        {"ATOM ", vdl::Padded(a.Atom_Label, Label_Length), q[0], q[1], q[2], v(4), 1.0f,
         vdl::Padded(a.Atom_Type, 4), "MK_P ", std::max(std::abs(a.Vek), 1), r[0], r[1], r[2], i[0], i[1],
         i[2], phase});
  } else {
    Put("(a,i3,1x,6f9.3,f9.5)", {"MK_P ", std::abs(a.Vek), r[0], r[1], r[2], i[0], i[1], i[2], phase});
  }
}

// A multiple cell of a crystal phase: the inversion images, then the
// centring copies of the kept positions of atom a.
void Write_Multiple_Cell_Copies(const Phase_Control& pc, const Atom_Params& a, std::vector<Vec3R>& kept) {
  const vdl::symmetry::Space_Group& g = pc.Spg;
  const std::size_t generated = kept.size();
  if (pc.Cen == 2)
    for (std::size_t s = 0; s < generated; ++s) {
      const Vec3R q{Fold(-kept[s][0]), Fold(-kept[s][1]), Fold(-kept[s][2])};
      if (Listed(kept, q)) continue;
      kept.push_back(q);
      Write_Generated(a.Atom_Label, static_cast<int32_t>(kept.size()), q);
    }
  const std::size_t base = kept.size();
  for (int32_t c = 1; c < g.Num_Centring_Vectors; ++c)
    for (std::size_t s = 0; s < base; ++s) {
      const Vec3R& t = g.Centring_Vectors[static_cast<std::size_t>(c)];
      const Vec3R q{Fold(kept[s][0] + t[0]), Fold(kept[s][1] + t[1]), Fold(kept[s][2] + t[2])};
      if (Listed(kept, q)) continue;
      kept.push_back(q);
      Write_Generated(a.Atom_Label, static_cast<int32_t>(kept.size()), q);
    }
}

}  // namespace

bool Write_Atom_File(int32_t ph, int32_t atom_offset) {
  const Phase_Control& pc = Phase(ph);
  const int32_t jbt = std::abs(pc.Jbt);
  const bool magnetic = jbt == Abs_Jbt_Magnetic || jbt == Abs_Jbt_User_Magnetic ||
                        jbt == Abs_Jbt_Crystal_Magnetic || (jbt == Abs_Jbt_Modulated && pc.Jdi != 2);
  // A user model whose positions and moments turn in a local frame (a cone).
  const bool cone = jbt == Abs_Jbt_User_Magnetic;
  const bool axial = Cone_Has_Axial(ph);
  console::Open_Job_Files_Con(18, 1, ph);
  if (Msg.Open_Error) {
    console::Open_Error_Message_Con(1);
    return false;
  }
  const std::string file = console::Open_File_Name;
  Write_Phase_Lines(ph, magnetic, axial);

  std::vector<Expansion_Op> ops = Expansion_Ops(pc, magnetic);
  if (cone) ops.resize(1);
  const vdl::symmetry::Space_Group& g = pc.Spg;
  const bool primitive = g.Num_Centring_Vectors <= 1;
  const Mat3R& m_cr = pc.Cell.Orth_Cr_cel;
  const Vec3R lengths = pc.Cell.Cell_Lengths;
  // The frame of a user model's positions.
  const Local_Frame local = cone ? User_Model_Frame(pc, ph) : Local_Frame{};
  for (int32_t k = atom_offset + 1; k <= atom_offset + pc.Nat; ++k) {
    const Atom_Params& a = Atom(k);
    if ((jbt == Abs_Jbt_Crystal_Magnetic || jbt == Abs_Jbt_Modulated) && std::abs(pc.Jdi) == 1 &&
        (a.N_t & ~2) != 1)
      continue;
    const auto v = [&](int32_t c) { return a.Value[static_cast<std::size_t>(c - 1)]; };
    const Vec3R p{v(1), v(2), v(3)};
    Vec3R re{v(6), v(7), v(8)}, im{v(9), v(10), v(11)};
    if (pc.Jbt == Jbt_Magnetic_Spherical || pc.Jbt == Jbt_Crystal_Magnetic_Spherical ||
        pc.Jbt == Jbt_Modulated_Spherical) {
      vdl::magnetic::Sph_Moment_To_Vector(v(6), v(7), v(8), m_cr, lengths, re);
      vdl::magnetic::Sph_Moment_To_Vector(v(9), v(10), v(11), m_cr, lengths, im);
    }
    Vec3R axis{};
    if (cone) Cone_Moments(pc, Atom(atom_offset + 1), a, re, im, axis);
    const Vec3R kv = Moment_Vector(pc, a.Vek);

    std::vector<Vec3R> kept;
    for (std::size_t s = 0; s < ops.size(); ++s) {
      const Expansion_Op& e = ops[s];
      Vec3R q{};
      vdl::magnetic::Apply_Symop_Vector(vdl::symmetry::Real_Rotation(e.Op.Rotation), p, q, e.Op.Translation,
                                        1);
      std::array<int32_t, 3> lattice{};
      for (std::size_t i = 0; i < 3; ++i) q[i] = Reduce(q[i], lattice[i]);
      if (s > 0 && (magnetic || primitive) && Listed(kept, q)) continue;
      kept.push_back(q);
      const auto n = static_cast<int32_t>(kept.size());
      if (!magnetic) {
        if (pc.Jdi == -1)
          Put("(a,a,1x,5f9.5,5x,a)", {"ATOM ", vdl::Padded(a.Atom_Label, Label_Length), q[0], q[1], q[2],
                                      v(4), 1.0f, vdl::Padded(a.Atom_Type, 4)});
        else
          Write_Generated(a.Atom_Label, n, q);
        continue;
      }
      float phase = kv[0] * static_cast<float>(lattice[0]) + kv[1] * static_cast<float>(lattice[1]) +
                    kv[2] * static_cast<float>(lattice[2]) + v(12);
      Vec3R r = re, i = im;
      if (cone) {
        // The cone turns with k.r: with the lattice term above the phase
        // of the copy is k.p' plus the additional phase, as the structure
        // factor of the model and its viewer block have it.
        phase += Cone_Phase(a, kv);
      } else if (a.Mag > 0 && a.Mag <= Max_Mag_Matrices) {
        float shift = 0.0f;
        const int32_t index = Magnetic_Code(pc, a.Mag, e.Source, e.Inverted, shift);
        r = Model_Rotated(index, re);
        i = Model_Rotated(index, im);
        phase += shift;
      }
      // The position written: a user model's in its local frame.
      Vec3R w = q;
      if (cone) vdl::magnetic::Local_Frame_Coords(local.Axes, local.Origin, w);
      Write_Magnetic_Copy(pc, a, q, w, r, i, axis, phase, cone, axial);
    }

    if (std::abs(pc.Jdi) == 2 && !magnetic) Write_Multiple_Cell_Copies(pc, a, kept);
  }
  if (records::Close(Unit) != 0) {
    console::Print_Message_Con(" => Error writing file: " + file);
    return false;
  }
  return true;
}

}  // namespace qd::final_output
