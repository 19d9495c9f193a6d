// The atom block of a rigid-body or molecule phase: group heads with the
// group's position and orientation, member atoms in internal coordinates
// (converted on reading when KIND asks for it, angles turned into degrees
// when DEG is negative) and free atoms in the crystal layout.
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/records/records.hpp"
#include "qd/pcr_reader/atom_labels.hpp"
#include "qd/pcr_reader/internal.hpp"
#include "qd/pcr_reader/source.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/math3d/vectors3d.hpp"

namespace qd::pcr_reader {

bool Lacks_Digit(std::string_view label) {
  for (char c : vdl::Used(label))
    if (c >= '1' && c <= '9') return false;
  return true;
}

bool Label_Index_Is_One(std::string_view label) {
  auto digit = [&](std::size_t i) { return label.size() > i && label[i] >= '1' && label[i] <= '9'; };
  std::size_t from = 0;
  if (digit(1))
    from = 1;
  else if (digit(2))
    from = 2;
  else
    return false;
  const std::string_view rest = vdl::Used(label.substr(from));
  // A plain integer: digits only (the free-format read would also take
  // "1a" or "1,2" as 1).
  for (char c : rest)
    if (c < '0' || c > '9') return false;
  std::int32_t n = 0;
  return records::Read_List(rest, {n}) == records::Ok && n == 1;
}

}  // namespace qd::pcr_reader

namespace qd::pcr_reader::detail {

namespace {

namespace m3 = vdl::math3d;

float& Slot(std::int32_t a, std::int32_t k) { return Atom_Value(a, k); }

std::vector<records::Target> Targets(std::int32_t a, std::int32_t first, std::int32_t last, bool codes) {
  std::vector<records::Target> t;
  for (std::int32_t k = first; k <= last; ++k) t.emplace_back(codes ? Atom_Code(a, k) : Atom_Value(a, k));
  return t;
}

// Slots 9-11 of an atom converted from the source kind to the target kind of
// a negative KIND; other values convert nothing.
void Convert_Internal(std::int32_t a, std::int32_t kind, std::int32_t deg) {
  const std::string_view mode = deg >= 1 ? "D" : "";
  float& u = Slot(a, 9);
  float& v = Slot(a, 10);
  float& w = Slot(a, 11);
  m3::Vec3<float> x{};
  switch (kind) {
    case -1: m3::Spherical_To_Cartesian_sp(u, v, w, x, mode); break;
    case -2:
      m3::Spherical_To_Cartesian_sp(u, v, w, x, mode);
      m3::Cartesian_To_Cylindrical_sp(x, u, v, w, mode);
      return;
    case -10: m3::Cartesian_To_Spherical_sp({u, v, w}, u, v, w, mode); return;
    case -12: m3::Cartesian_To_Cylindrical_sp({u, v, w}, u, v, w, mode); return;
    case -20:
      m3::Cylindrical_To_Cartesian_sp(u, v, w, x, mode);
      m3::Cartesian_To_Spherical_sp(x, u, v, w, mode);
      return;
    case -21: m3::Cylindrical_To_Cartesian_sp(u, v, w, x, mode); break;
    default: return;
  }
  u = x[0];
  v = x[1];
  w = x[2];
}

void To_Degrees(float& angle) {
  angle = static_cast<float>(static_cast<double>(angle) * (180.0 / std::numbers::pi));
}

// The angles of an atom given in radians (DEG negative) turned into degrees.
void Angles_To_Degrees(std::int32_t a, bool head) {
  const std::int32_t kind = Atom(a).Mag;
  if (head)
    for (std::int32_t k : {7, 8, 15}) To_Degrees(Slot(a, k));
  if (kind == -20 || kind == -10 || kind == 0 || kind == 3) {
    To_Degrees(Slot(a, 10));
    To_Degrees(Slot(a, 11));
  } else if (kind == -12 || kind == -2 || kind == 2) {
    To_Degrees(Slot(a, 10));
  }
}

// The target kind of a conversion code.
std::int32_t Target_Kind(std::int32_t kind) {
  switch (kind) {
    case -21:
    case -1: return 1;
    case -20:
    case -10: return 0;
    case -12:
    case -2: return 2;
    default: return kind;
  }
}

}  // namespace

bool Read_Rigid_Body_Atoms(std::int32_t iph, std::int32_t first, std::int32_t nat) {
  std::int32_t head = 0;
  // A member's second line is laid out as its head's, of which it reads
  // the first values.
  struct Passed_Over {
    Passed_Over() { Now.Values_Passed_Over = true; }
    ~Passed_Over() { Now.Values_Passed_Over = false; }
    Passed_Over(const Passed_Over&) = delete;
    Passed_Over& operator=(const Passed_Over&) = delete;
  } const passed_over;
  for (std::int32_t a = first; a < first + nat; ++a) {
    Atom_Params& at = Atom(a);
    at.N_t = 0;
    std::vector<records::Target> t = {records::Target(at.Atom_Label, Label_Length),
                                      records::Target(at.Atom_Type, Atom_Type_Length)};
    for (std::int32_t k = 1; k <= 8; ++k) t.emplace_back(Atom_Value(a, k));
    t.emplace_back(at.Spc);
    std::string line;
    if (!Read_Data_Span("64ffffffffi", t, &line) || !Model_Word_Ok(iph, a)) return false;
    const std::size_t hash = line.find('#');
    at.Atom_Info = hash == std::string::npos ? std::string()
                                             : vdl::Fit(std::string_view(line).substr(hash), Info_Length);
    const std::string_view label = vdl::Used(at.Atom_Label);
    const bool free = Lacks_Digit(label);
    const bool is_head = !free && Label_Index_Is_One(label);
    if (free) {
      at.N_t = static_cast<std::int32_t>(std::lround(Slot(a, 6)));
      if (!Read_Data_Span("ffffff", Targets(a, 1, 5, true))) return false;
      if (!Read_Free_Atom_Extra_Lines(iph, a)) return false;
      at.Vek = at.Mag = 0;
    } else if (is_head) {
      if (!Read_Data_Span("ffffffff", Targets(a, 1, 8, true))) return false;
      // P6 of a group's first atom is the option of its group, which a
      // refinement cannot vary.
      if (Atom_Code(a, 6) != 0.0f) {
        Reader_Error(100,
                     " P6 of atom " + std::string(label) + ", " +
                         I_Field(static_cast<std::int32_t>(Slot(a, 6)), 1) +
                         ", is the option of its rigid group, no parameter: its code (field 6 of the line)",
                     " must be 0, phase " + std::to_string(iph));
        return false;
      }
      t = Targets(a, 9, 16, false);
      t.emplace_back(at.Vek);
      t.emplace_back(at.Mag);
      if (!Read_Data_Span("ffffffffii", t) || !Read_Data_Span("fffffff", Targets(a, 9, 15, true)))
        return false;
      head = a;
    } else {
      // A member takes the angle unit and the coordinate kind of its head.
      if (head == 0) {
        Reader_Error(100, " The group atom " + std::string(label) +
                              " comes before any first atom of a group (label numbered 1), phase " +
                              std::to_string(iph));
        return false;
      }
      at.Vek = Atom(head).Vek;
      at.Mag = Atom(head).Mag;
      if (!Read_Data_Span("ffffffff", Targets(a, 1, 5, true)) ||
          !Read_Data_Span("ffffffff", Targets(a, 9, 11, false)) ||
          !Read_Data_Span("fffffff", Targets(a, 9, 11, true)))
        return false;
    }
    Position_Warnings(iph, a);
    if (free) continue;
    Convert_Internal(a, at.Mag, at.Vek);
    if (at.Vek < 0) Angles_To_Degrees(a, is_head);
  }
  for (std::int32_t a = first; a < first + nat; ++a) {
    Atom_Params& at = Atom(a);
    at.Vek = std::abs(at.Vek);
    at.Mag = Target_Kind(at.Mag);
  }
  return true;
}

}  // namespace qd::pcr_reader::detail
