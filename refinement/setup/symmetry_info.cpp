// The symmetry a phase is refined with, as the set-up lists it.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/magnetic_listing.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/operators.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace qd::setup {

using namespace detail;
namespace sym = vdl::symmetry;

namespace {

// The displacement image of a point operation: its moment image written
// with Dx, Dy, Dz.
std::string Displacement_Text(std::string text) {
  // The parameter is a copy, so the table entry it was taken from keeps its M. Every capital M is
  // replaced, wherever it stands in the text.
  for (char& c : text)
    if (c == 'M') c = 'D';
  return text;
}

// The moment (or displacement) text of a matrix code e in the listing's
// form: hexagonal operations from code 25 on, cubic ones below; the cubic
// form reads the cubic table only and writes 13 characters of it.
std::string Matrix_Text(int32_t e, bool hex, bool displacement) {
  // The sign of e picks the half of the table and its absolute value the entry within that half.
  const int32_t a = std::abs(e);
  std::string text;
  // A hexagonal phase with a code of 24 or less still falls through to the cubic table.
  if (hex && a > 24) {
    // With hexagonal axes e = 30 gives entry 6 and e = -30 entry 18, since negative codes stand 12
    // entries further on.
    const int32_t d = a - 24 + (e < 0 ? 12 : 0);
    if (d >= 1 && d <= 24) text = sym::Moment_Texts_Hex[static_cast<std::size_t>(d - 1)];
  } else {
    // Here negative codes stand 24 entries further on: e = 5 gives entry 5, e = -5 entry 29. A
    // number outside the table leaves the text empty, which prints as blanks.
    const int32_t d = a + (e < 0 ? 24 : 0);
    if (d >= 1 && d <= 48) text = sym::Moment_Texts_Cubic[static_cast<std::size_t>(d - 1)];
  }
  // Padding comes before the cut, so that even an empty text fills the 19 or 13 characters its
  // column expects.
  text = vdl::Padded(displacement ? Displacement_Text(text) : text, 19);
  return hex ? text : text.substr(0, 13);
}

// The basis vectors of every representation of operator i, real and, when
// given, imaginary: six to a line.
void Write_Basis_Vectors(int32_t p, int32_t unit, int32_t i) {
  const Phase_Control& ph = Phase(p);
  // Basr and Basi hold the representations of all phases one after another, so those of the
  // earlier phases are counted first. If phases 1 and 2 have MagMat 2 and -3, before is 5 for
  // phase 3 and its first representation is number 6.
  int32_t before = 0;
  for (int32_t q = 1; q < p; ++q) before += std::abs(Phase(q).MagMat);
  const int32_t n_bas = std::min(ph.N_Bas, Max_Basis);
  const auto record = [&](const char* head, const std::vector<Vec3R>& table, int32_t r) {
    std::vector<records::Item> items{head};
    for (int32_t f = 1; f <= n_bas; ++f) {
      const std::size_t k = Basis_Index(before + r, f, i);
      // A vector beyond the end of the table is listed as zeros instead of being read out of
      // range.
      const Vec3R v = k < table.size() ? table[k] : Vec3R{};
      // Each vector adds five items, matching one a,3f8.4,a group of the format. The 26x of the
      // second line equals the leading blank plus the 25 characters of the heading, so the vectors
      // line up.
      items.insert(items.end(), {"(", v[0], v[1], v[2], ") "});
    }
    (void)records::Write_Formatted(unit, "(1x,a,6(a,3f8.4,a),/,26x,6(a,3f8.4,a))", items);
  };
  for (int32_t r = 1; r <= std::abs(ph.MagMat); ++r) {
    record("  Basis Vectors (Real) : ", Basr, r);
    // A negative MagMat marks representations with an imaginary part, listed right after the real
    // part of the same representation.
    if (ph.MagMat < 0) record("  Basis Vectors (Imag) : ", Basi, r);
  }
}

}  // namespace

// Isy chooses the heading: 0 takes everything from the space group symbol, 2 echoes the operator
// lines as read, other values describe operators from file. The operators follow in one common
// loop. This is more than a listing: for Isy 0 it also stores Laue and Cen in the phase, and it
// changes the current axes and lattice kept in vdl::symmetry.
void Write_Phase_Symmetry_Info(int32_t p, int32_t unit) {
  Phase_Control& ph = Phase(p);
  const int32_t jbt = std::abs(ph.Jbt);
  const bool magnetic = jbt == Abs_Jbt_Magnetic || jbt == Abs_Jbt_User_Magnetic ||
                        jbt == Abs_Jbt_Crystal_Magnetic || jbt == Abs_Jbt_Modulated;
  const bool modulated = jbt == Abs_Jbt_Modulated;
  const bool basis = ph.Isy == -2 && magnetic;
  // This is both the number of operators listed and, as the arrays count from 0, the index just
  // behind the last one. With Nsym = 4 the operators use entries 0 to 3 and closing reads
  // Time_Rev[4].
  const std::size_t after = static_cast<std::size_t>(std::clamp(ph.Nsym, 0, Max_Operators));
  const auto closing = [&] {
    const int32_t t = after < ph.Time_Rev.size() ? ph.Time_Rev[after] : 0;
    if (t == -1) Out(unit, "(/,a,/)", {" => The magnetic structure is non-centrosymmetric"});
    if (t == 1) Out(unit, "(/,a,/)", {" => The magnetic structure is centrosymmetric"});
  };
  const char* const column_heading = "  No.  IT   Symmetry symbol    Rotation part";
  if (ph.Isy == 0) {
    const sym::Space_Group& g = ph.Spg;
    const std::string symbol = vdl::Padded(ph.Spg_Symbol, Spg_Symbol_Length);
    Out(unit, "(/,a,a)", {" => Symmetry information on space group: ", symbol});
    if (g.Group_Number == 0) {
      Stop_Box(" Space Group Symbol " + ph.Spg_Symbol + " is illegal: reflections cannot be generated!");
      return;
    }
    // Laue and Cen are set only once the symbol has proved legal. A centrosymmetry code that is
    // not positive becomes 1, the value listed as non-centrosymmetric elsewhere in this function.
    ph.Laue = sym::Get_Laue_Num(g.Laue_Class);
    ph.Cen = g.Centrosymmetry_Code > 0 ? g.Centrosymmetry_Code : 1;
    sym::Current_Hexagonal_Axes = g.Hexagonal_Axes;
    sym::Get_Centring_Vectors(sym::Symbol_Lattice_Letter(symbol));
    const int32_t lattice = sym::Current_Lattice_Number;
    // A lattice number outside 1 to 8 has no text and leaves the field blank.
    const std::string lattice_text =
        lattice >= 1 && lattice <= 8 ? std::string(sym::Centring_Texts[static_cast<std::size_t>(lattice - 1)])
                                     : "";
    Out(unit, "(a,i4)", {" -> The multiplicity of the general position is:", g.General_Multiplicity});
    Out(unit, "(a,a)", {" -> The space group is ", vdl::Padded(g.Centrosymmetry_Text, 80).substr(0, 25)});
    Out(unit, "(a,a51)", {" -> Lattice type", vdl::Padded(lattice_text, 51)});
    Out(unit, "(a,/)", {" -> Reduced set of symmetry operators:"});
    Out(unit, "(a,a)", {column_heading, "     Associated Translation"});
  } else if (ph.Isy == 2) {
    Out(unit, "(/,a,/)", {" => Symmetry operators read from file as a Shubnikov group"});
    for (const std::string& line : ph.Sym_Lines) Out(unit, "(a)", {"      " + std::string(vdl::Used(line))});
    Out(unit, "(a)", {"      "});
    // The magnetic space group has a listing of its own, so this case ends here and never reaches
    // the operator loop.
    if (jbt == Abs_Jbt_Crystal_Magnetic) {
      sym::Write_Magnetic_Space_Group(ph.Mag_Spg, unit, true);
      closing();
      return;
    }
  } else {
    // Laue numbers 8 to 12 are the ones that use the hexagonal tables.
    sym::Current_Hexagonal_Axes = ph.Laue > 7 && ph.Laue <= 12;
    Out(unit, "(/,a,/)", {" => Symmetry operators read from file"});
    Out(unit, "(a,i3,a,i3,/)", {"  => NUMSPG:", ph.Laue, " NMAGR:", ph.MagMat});
    Out(unit, "(a,i4)", {" -> The multiplicity of the general position is:", ph.Nsym});
    Out(unit, "(a,a20)",
        {" -> The structure is treated as",
         vdl::Padded(ph.Cen == 1 ? " non-centrosymmetric" : " centrosymmetric", 25)});
    Out(unit, "(/,a,a)", {column_heading, "     Associated Translation"});
  }
  // Read only now, because the branches above may have changed the axes for this phase.
  const bool hex = sym::Current_Hexagonal_Axes;
  for (int32_t i = 1; i <= static_cast<int32_t>(after); ++i) {
    const std::size_t o = static_cast<std::size_t>(i - 1);
    const int32_t c = ph.Rot_Num[o];
    const Vec3R& t = ph.Op_Trans[o];
    int32_t d = 0;
    std::string symbol_text, rotation;
    bool line = false;
    if (hex) {
      // Hexagonal codes 25 to 48 give entries 1 to 24, and -25 to -36 give entries 13 to 24.
      d = c >= 0 ? c - 24 : std::abs(c) - 12;
      if (d >= 1 && d <= 24) {
        symbol_text = sym::Element_Symbols_Hex[static_cast<std::size_t>(d - 1)];
        rotation = vdl::Padded(sym::Rotation_Texts_Hex[static_cast<std::size_t>(d - 1)], 14);
        line = true;
      }
    } else {
      // Cubic codes 1 to 24 keep their number, and -1 to -24 give entries 25 to 48.
      d = c >= 0 ? c : std::abs(c) + 24;
      if (d >= 1 && d <= 48) {
        symbol_text = sym::Element_Symbols_Cubic[static_cast<std::size_t>(d - 1)];
        rotation = vdl::Padded(sym::Rotation_Texts_Cubic[static_cast<std::size_t>(d - 1)], 10);
        line = true;
      }
    }
    // An operator whose code has no table entry gets no symbol line, but its matrices or basis
    // vectors below are still written.
    if (line)
      Out(unit, "(i4,a,i2,a,a14,a,a14,a,3f8.4,a)",
          {i, ": (", d, ") ", vdl::Padded(symbol_text, 14), " --> ", rotation, " + {", t[0], t[1], t[2],
           "}"});
    if (basis) {
      Write_Basis_Vectors(p, unit, i);
      continue;
    }
    // The a19 and a13 fields match the two lengths Matrix_Text returns.
    const char* const matrix_format = hex ? "(4x,a,i2,a,a19,a,f12.4)" : "(4x,a,i2,a,a13,a,f12.4)";
    if (modulated)
      for (int32_t j = 1; j <= std::min(ph.DepMat, Max_Mag_Matrices); ++j) {
        const std::size_t m = static_cast<std::size_t>(j - 1);
        Out(unit, matrix_format,
            {"  (", j, "): ", Matrix_Text(ph.Dep_Rot_Num[m][o], hex, true), " DPhas: ", ph.Dep_Phase[m][o]});
      }
    // A negative MagMat makes this loop run zero times.
    if (magnetic)
      for (int32_t j = 1; j <= std::min(ph.MagMat, Max_Mag_Matrices); ++j) {
        const std::size_t m = static_cast<std::size_t>(j - 1);
        Out(unit, matrix_format,
            {"  (", j, "): ", Matrix_Text(ph.Mag_Rot_Num[m][o], hex, false), " MPhas: ", ph.Mag_Phase[m][o]});
      }
  }
  if (basis) {
    Out(unit, "(/,a)", {" => Real(0)-Imaginary(1) indicators of basis functions coefficients"});
    std::vector<records::Item> items;
    // Five items for each function fill one a,i1,a,i1,a group, nine functions to a line.
    for (int32_t k = 1; k <= std::min(ph.N_Bas, Max_Basis); ++k)
      items.insert(items.end(),
                   {"  C", k, ":", ph.Ri_Indicator[static_cast<std::size_t>(k - 1)], hex ? "  " : ","});
    (void)records::Write_Formatted(unit, "(4x,9(a,i1,a,i1,a))", items);
  }
  closing();
}

}  // namespace qd::setup
