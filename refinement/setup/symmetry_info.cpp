// The symmetry a phase is refined with, as the set-up lists it.
#include <cstddef>
#include <cstdlib>
#include <string>

#include "common/text.hpp"
#include "listing.hpp"
#include "run_state/run_state.hpp"
#include "setup/setup.hpp"
#include "symmetry/lattice.hpp"
#include "symmetry/operators.hpp"
#include "symmetry/rotations.hpp"

namespace qd::setup {

using namespace detail;
namespace sym = vdl::symmetry;

void Write_Phase_Symmetry_Info(int32_t p, int32_t unit) {
  Phase_Control& ph = Phase(p);
  if (ph.Isy != 0) {
    Not_Yet_Supported("Symmetry listing of phase " + std::to_string(p) + " with Isy other than 0");
    return;
  }
  const sym::Space_Group& g = ph.Spg;
  const std::string symbol = vdl::Padded(ph.Spg_Symbol, Spg_Symbol_Length);
  Out(unit, "(/,a,a)", {" => Symmetry information on space group: ", symbol});
  if (g.Group_Number == 0) {
    Stop_Box(" Space Group Symbol " + ph.Spg_Symbol + " is illegal: reflections cannot be generated!");
    return;
  }
  ph.Laue = sym::Get_Laue_Num(g.Laue_Class);
  ph.Cen = g.Centrosymmetry_Code > 0 ? g.Centrosymmetry_Code : 1;
  sym::Current_Hexagonal_Axes = g.Hexagonal_Axes;
  sym::Get_Centring_Vectors(symbol);
  const int32_t lattice = sym::Current_Lattice_Number;
  const std::string lattice_text =
      lattice >= 1 && lattice <= 8 ? std::string(sym::Centring_Texts[static_cast<std::size_t>(lattice - 1)])
                                   : "";
  Out(unit, "(a,i4)", {" -> The multiplicity of the general position is:", g.General_Multiplicity});
  Out(unit, "(a,a)", {" -> The space group is ", vdl::Padded(g.Centrosymmetry_Text, 80).substr(0, 25)});
  Out(unit, "(a,a51)", {" -> Lattice type", vdl::Padded(lattice_text, 51)});
  Out(unit, "(a,/)", {" -> Reduced set of symmetry operators:"});
  Out(unit, "(a,a)", {"  No.  IT   Symmetry symbol    Rotation part", "     Associated Translation"});
  const bool hex = sym::Current_Hexagonal_Axes;
  for (int32_t i = 1; i <= ph.Nsym && i <= Max_Operators; ++i) {
    const int32_t c = ph.Rot_Num[static_cast<std::size_t>(i - 1)];
    const Vec3R& t = ph.Op_Trans[static_cast<std::size_t>(i - 1)];
    int32_t d = 0;
    std::string symbol_text, rotation;
    if (hex) {
      d = c >= 0 ? c - 24 : std::abs(c) - 12;
      if (d < 1 || d > 24) continue;
      symbol_text = sym::Element_Symbols_Hex[static_cast<std::size_t>(d - 1)];
      rotation = vdl::Padded(sym::Rotation_Texts_Hex[static_cast<std::size_t>(d - 1)], 14);
    } else {
      d = c >= 0 ? c : std::abs(c) + 24;
      if (d < 1 || d > 48) continue;
      symbol_text = sym::Element_Symbols_Cubic[static_cast<std::size_t>(d - 1)];
      rotation = vdl::Padded(sym::Rotation_Texts_Cubic[static_cast<std::size_t>(d - 1)], 10);
    }
    Out(unit, "(i4,a,i2,a,a14,a,a14,a,3f8.4,a)",
        {i, ": (", d, ") ", vdl::Padded(symbol_text, 14), " --> ", rotation, " + {", t[0], t[1], t[2], "}"});
  }
  const std::size_t after = static_cast<std::size_t>(ph.Nsym);
  const int32_t t = after < ph.Time_Rev.size() ? ph.Time_Rev[after] : 0;
  if (t == -1) Out(unit, "(/,a,/)", {" => The magnetic structure is non-centrosymmetric"});
  if (t == 1) Out(unit, "(/,a,/)", {" => The magnetic structure is centrosymmetric"});
}

}  // namespace qd::setup
