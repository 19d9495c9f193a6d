// The magnetic structure-factor file (.mstf) of a phase and its magnetic
// reflection list (.hkl on unit 16).
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/reflection_files.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/text.hpp"

namespace qd::final_output {
namespace {

// Writes the magnetic results of one phase as fixed-width text. Write_Magnetic_StrFac is the entry
// point: for the first pattern it can write the .mstf table of complex vectors, and it then writes
// the reflection list of the given pattern. Both writers read the shared reflection arrays, pick
// the rows of the phase by its number and get the scattering vector from the same helper. A write
// error does not stop the output; it is remembered and reported once after the close.
// Writes_Magnetic_StrFac is a separate test of whether a phase and pattern qualify for these
// files.
constexpr int Hkl_Unit = 16;

using Q3 = std::array<float, 3>;

// h + k of the reflection's vector (none for n = 0).
Q3 Scattering_Vector(int32_t ph, const detail::Refl_Word& w, int32_t n) {
  Q3 q = {static_cast<float>(w.h), static_cast<float>(w.k), static_cast<float>(w.l)};
  // n counts from 1, while the vectors are stored from 0. An n outside the stored range leaves
  // plain h, k, l. For example, (1 0 0) with the vector (0 0 0.5) gives (1, 0, 0.5).
  if (n >= 1 && n <= std::min(Phase(ph).Nvk, Max_Kvectors))
    for (std::size_t i = 0; i < 3; ++i) q[i] += Phase(ph).Prop_Vectors[static_cast<std::size_t>(n - 1)][i];
  return q;
}

bool Write_Mstf(int32_t nrefl, int32_t ph) {
  // The i2 format pads a one-digit phase number with a blank, so blanks are removed from the
  // joined name: phase 1 ends in "_ph1.mstf".
  const std::string name = vdl::strings::Remove_Blanks(std::string(vdl::Used(Pcr.File_Names[0])) + "_ph" +
                                                       records::Write_Formatted("(i2)", {ph}).front() +
                                                       ".mstf");
  const int unit = vdl::strings::Get_Free_Unit();
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  // A negative unit means that none was free, and it is tested first so that Open is not tried
  // with it.
  if (unit < 0 || records::Open(unit, name, o) != 0) {
    console::Print_Message_Con(" => Error opening file: " + name);
    return false;
  }
  int bad = 0;
  const auto out = [&](std::string_view fmt, std::initializer_list<records::Item> items) {
    if (records::Write_Formatted(unit, fmt, items) != 0) bad = 1;
  };
  out("(a)", {"   Magnetic structure factor and Magnetic Interaction vector from Quandrel  "});
  out("(a,/)",
      {"   They are calculated per a volume corresponding to the conventional crystallographic cell"});
  out("(a)", {std::string(50, ' ') + "Real-Magnetic Structure Factor" + std::string(6, ' ') +
              "Imag-Magnetic Structure Factor" + std::string(7, ' ') + "Real-Magnetic Interaction Vector" +
              std::string(4, ' ') + "Imag-Magnetic Interaction Vector"});
  out("(a)",
      {"   h   k   l   n      Qx       Qy       Qz        MRx         MRy         MRz         MIx         MIy"
       "         MIz           MpRx        MpRy        MpRz        MpIx        MpIy        MpIz        "
       "d-spacing"});
  const vdl::cell::Cell_Type& cell = Phase(ph).Cell;
  for (int32_t r = 1; r <= nrefl; ++r) {
    // Column 1 is the first pattern, here and in the other arrays below; the caller runs this
    // function for that pattern only.
    const detail::Refl_Word w = detail::Decode_Refl_Word(Arr.IREFS(r, 1));
    if (w.ph != ph) continue;
    const int32_t n = Arr.IHKL(r, 1);
    const Q3 q = Scattering_Vector(ph, w, n);
    const float d = Arr.REFS(r, 4, 1);
    // M - e (e.M) with the components along the cell vectors.
    std::array<std::complex<float>, 3> m{}, mp{};
    std::array<float, 3> e{};
    std::complex<float> em = 0.0f;
    for (std::size_t j = 0; j < 3; ++j) {
      // Mhv refers to axes of unit length. Dividing by the cell lengths gives components along the
      // cell vectors themselves, which the products below need.
      m[j] = Arr.Mhv(static_cast<int32_t>(j + 1), r) / cell.Cell_Lengths[j];
      // The length of q is 1/d, so d times q is the unit vector e. GR turns its reciprocal
      // components into components along the cell vectors.
      e[j] = d * (cell.GR[j][0] * q[0] + cell.GR[j][1] * q[1] + cell.GR[j][2] * q[2]);
    }
    // q has reciprocal components and m direct ones, so the plain sum of products is e.M without a
    // metric, even in an oblique cell.
    for (std::size_t j = 0; j < 3; ++j) em += d * q[j] * m[j];
    // The product with the cell length undoes the division above, so the result is on the same
    // scale as the printed Mhv.
    for (std::size_t j = 0; j < 3; ++j) mp[j] = cell.Cell_Lengths[j] * (m[j] - em * e[j]);
    // The order of the items must follow the format: 4 integers, 3 components of q, 6 values of M,
    // 6 of the interaction vector and d, 20 in all. Real parts come before imaginary ones.
    std::vector<records::Item> items = {w.h, w.k, w.l, n, q[0], q[1], q[2]};
    for (int32_t j = 1; j <= 3; ++j) items.emplace_back(Arr.Mhv(j, r).real());
    for (int32_t j = 1; j <= 3; ++j) items.emplace_back(Arr.Mhv(j, r).imag());
    for (const auto& v : mp) items.emplace_back(v.real());
    for (const auto& v : mp) items.emplace_back(v.imag());
    items.emplace_back(d);
    if (records::Write_Formatted(unit, "(4i4,2x,3f9.4,6f12.5,2x,6f12.5,2x,f12.5)", items) != 0) bad = 1;
  }
  if (records::Close(unit) != 0) bad = 1;
  if (bad != 0) console::Print_Message_Con(" => Error writing file: " + name);
  return bad == 0;
}

// A merged row: the squared structure factors of one of its reflections
// (the mean of the merged ones) and the multiplicity of them all, so that
// Mult x F2 is the intensity of the row.
struct Entry {
  int32_t r = 0;  // representative reflection
  float calc = 0.0f, obs = 0.0f;
  int32_t mult = 0;
};

// True when the position, shifted by the pattern's zero, is on or beyond a limit of the range or
// inside an excluded region, ends included. It affects only the RF2 sum and the flag at the end of
// a row; excluded rows are still listed.
bool Excluded(int32_t p, float position) {
  const Pattern_Params& pat = Pattern(p);
  const float x = position + Pattern_Value(Pat_Zero, p);
  if (x >= pat.Thmax || x <= pat.Thmin) return true;
  for (int32_t k = 0; k < std::min(Pcr_Pat(p).NEXCRG, Max_Excluded); ++k)
    if (x >= pat.Excl_Low[static_cast<std::size_t>(k)] && x <= pat.Excl_High[static_cast<std::size_t>(k)])
      return true;
  return false;
}

bool Write_Magnetic_Reflections(int32_t p, int32_t nrefl, int32_t ph) {
  console::Open_Job_Files_Con(10, p, ph);
  if (Msg.Open_Error) {
    console::Open_Error_Message_Con(1);
    return false;
  }
  // The name is copied now for the error message after the close.
  const std::string name = console::Open_File_Name;
  int bad = 0;
  const auto out = [&](std::string_view fmt, const std::vector<records::Item>& items) {
    if (records::Write_Formatted(Hkl_Unit, fmt, items) != 0) bad = 1;
  };
  const Phase_Control& pc = Phase(ph);
  out("(a,i3,1x,a30)", {"! Phase No: ", ph, vdl::Padded(pc.Phase_Name, 30).substr(0, 30)});
  // The reflections of the phase with a calculated value, runs of one
  // position sorted by value, largest first.
  std::vector<int32_t> sel;
  // The lower limit also keeps f1 + f2 above zero in the merging test below.
  for (int32_t r = 1; r <= nrefl; ++r)
    if (detail::Phase_Of_Word(Arr.IREFS(r, p)) == ph && Arr.FF(r, p) >= 0.001f) sel.push_back(r);
  const auto pos = [&](int32_t r) { return Arr.REFS(r, 2, p); };
  for (std::size_t i = 0; i < sel.size();) {
    std::size_t j = i + 1;
    while (j < sel.size() && std::abs(pos(sel[j]) - pos(sel[j - 1])) <= 0.001f) ++j;
    // Each position is compared with the one before it, so a run may span more than 0.001 in all.
    // Sorting by value puts near-equal values side by side, which the merging below relies on
    // because it compares neighbours only.
    std::stable_sort(sel.begin() + static_cast<std::ptrdiff_t>(i),
                     sel.begin() + static_cast<std::ptrdiff_t>(j),
                     [&](int32_t a, int32_t b) { return Arr.FF(a, p) > Arr.FF(b, p); });
    i = j;
  }
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < sel.size();) {
    Entry e;
    int32_t count = 0;
    std::size_t j = i;
    for (;;) {
      const int32_t r = sel[j];
      e.calc += Arr.FF(r, p);
      e.obs += Observed_F2(p, r);
      e.r = r;
      ++count;
      if (j + 1 >= sel.size()) break;
      const int32_t s = sel[j + 1];
      const float f1 = Arr.FF(r, p), f2 = Arr.FF(s, p);
      // Neighbours merge when their values differ by less than 0.1 % of their mean. For example,
      // 1000 and 1000.5 give 0.05 and merge, but 1000 and 1002 give 0.2 and start a new row.
      if (!(pos(s) - pos(r) < 0.001f && std::abs(f1 - f2) * 200.0f / (f1 + f2) < 0.1f)) break;
      ++j;
    }
    e.calc /= static_cast<float>(count);
    e.obs /= static_cast<float>(count);
    // The last reflection merged represents the row and supplies the multiplicity: two merged
    // reflections with 4 give 8.
    e.mult = count * Arr.MLT(e.r, p);
    entries.push_back(e);
    i = j + 1;
  }
  double s1 = 0.0, s2 = 0.0;
  for (const Entry& e : entries)
    if (!Excluded(p, pos(e.r))) {
      s1 += std::abs(e.calc - e.obs);
      s2 += e.obs;
    }
  // In percent; observed 90 and 110 against calculated 100 and 100 give 100 x 20 / 200 = 10. With
  // a sum near zero the divisor becomes 1, so an empty list gives 0.
  const float rf2 = static_cast<float>(100.0 * s1 / (s2 < 1.0e-20 ? 1.0 : s2));
  out("(2i8,f8.2,a,f6.2)", {static_cast<int32_t>(entries.size()), Pattern(p).Numor, Pattern(p).TSAMP,
                            " RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} = ", rf2});
  const bool vectors = pc.Nvk != 0;
  if (vectors) {
    out("(a,i3,/,a)", {" Number of propagation vectors:", pc.Nvk, "          Kx        Ky        Kz "});
    for (int32_t k = 1; k <= std::min(pc.Nvk, Max_Kvectors); ++k) {
      const Vec3R& v = pc.Prop_Vectors[static_cast<std::size_t>(k - 1)];
      out("(i3,2x,3f10.5)", {k, v[0], v[1], v[2]});
    }
    out("(a)", {"   h   k   l   n  Mult      F2(obs)       F2(calc)      Qx     Qy      Qz     d-spacing"});
  } else {
    out("(a)", {"   h   k   k  Mult       F2(obs)      F2(calc)     d-spacing"});
  }
  for (const Entry& e : entries) {
    const detail::Refl_Word w = detail::Decode_Refl_Word(Arr.IREFS(e.r, p));
    // The blank text is as long as the flag, so all rows keep the same width.
    const std::string flag = Excluded(p, pos(e.r)) ? "Excluded from RF2" : std::string(17, ' ');
    const float d = Arr.REFS(e.r, 4, p);
    if (vectors) {
      const int32_t n = Arr.IHKL(e.r, p);
      const Q3 q = Scattering_Vector(ph, w, n);
      out("(4i4,i5,2f14.3,2x,3f8.4,f12.5,3x,a)",
          {w.h, w.k, w.l, n, e.mult, e.obs, e.calc, q[0], q[1], q[2], d, flag});
    } else {
      out("(3i4,i5,2f14.3,f12.5,3x,a)", {w.h, w.k, w.l, e.mult, e.obs, e.calc, d, flag});
    }
  }
  if (records::Close(Hkl_Unit) != 0) bad = 1;
  if (bad != 0) console::Print_Message_Con(" => Error writing the reflection file: " + name);
  return bad == 0;
}

}  // namespace

bool Write_Magnetic_StrFac(int32_t p, int32_t nrefl, int32_t ph) {
  bool ok = true;
  if (p == 1 && Phase(ph).Save_Mag_Strf) ok = Write_Mstf(nrefl, ph);
  // The list is written before ok is tested, so a failed .mstf file does not suppress it but still
  // makes the result false.
  return Write_Magnetic_Reflections(p, nrefl, ph) && ok;
}

bool Writes_Magnetic_StrFac(int32_t p, int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  const int32_t irf = Phase_Pat(ph, p).Irf;
  if (pc.Isy == 0 || irf >= 1 || irf == -4 || Phase_Pat(ph, p).Contrib == 0) return false;
  // Magnetic modes never qualify, and the crystal-magnetic type, with either sign of Jbt, is
  // refused only when Isy is 2.
  return !(pc.Jbt == Jbt_Magnetic_Modes || (std::abs(pc.Jbt) == Abs_Jbt_Crystal_Magnetic && pc.Isy == 2));
}

}  // namespace qd::final_output
