// The rest of the per-pattern block of a phase after its profile
// parameters: the scale and extinction listing of integrated-intensity
// phases, the multi-axial preferred orientation, the size, strain and
// shift models, the cell constraints with the cell listing of the phase;
// then, once per phase, its propagation vectors and geometric constraints.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "cell/cell_records.hpp"
#include "common/text.hpp"
#include "listing.hpp"
#include "run_state/run_state.hpp"
#include "setup/setup.hpp"

namespace qd::setup {

using namespace detail;

namespace {

void Values(std::string_view format, const std::string& label, int32_t ph, int32_t n, int32_t first,
            int32_t last) {
  std::vector<records::Item> items{label};
  for (int32_t k = first; k <= last; ++k) items.emplace_back(Phase_Value(ph, Scale_Slot(k), n));
  records::Write_Formatted(Listing, format, items);
}

// Form-factor models that carry a local Cartesian frame.
bool Local_Frame_Model(const Atom_Params& atom) {
  for (const char* w : {"MULT", "DIPO", "QUAD", "HXAP", "DISP"})
    if (vdl::Same_Text(atom.Atom_Type, w)) return true;
  return false;
}

}  // namespace

void List_Scale_Extinction(int32_t ph, int32_t n) {
  const Phase_Control& pc = Phase(ph);
  const int32_t nd = pc.N_Domains;
  if (nd == 0) {
    Values("(/,a,6e14.6)", " => Scale factors ( 1: 6) : ", ph, n, 1, 6);
    const int32_t nsf = Phase_Pat(ph, n).Num_ScaleFact;
    if (nsf >= 7) Values("(/,a,6e14.6)", " => Scale factors ( 7:12) :", ph, n, 7, 12);
    if (nsf >= 13) Values("(/,a,6e14.6)", " => Scale factors (13:18) :", ph, n, 13, 18);
    if (nsf >= 19) Values("(/,a,6e14.6)", " => Scale factors (19:24) :", ph, n, 19, 24);
  } else {
    Out(Listing, "(/,a)", {" ==> Scale and Domain Fractions:"});
    Out(Listing, "(/,a,f8.3)", {" => Scale factor : ", Phase_Value(ph, 1, n)});
    // Fraction k of the domains is scale factor k + 1.
    const auto fractions = [&](std::string_view format, const char* label, int32_t first, int32_t last) {
      std::vector<records::Item> items{label};
      for (int32_t k = first; k <= last; ++k) items.emplace_back(Phase_Value(ph, Scale_Slot(k + 1), n));
      records::Write_Formatted(Listing, format, items);
    };
    if (nd < 7) {
      fractions("(/,a,5f8.3)", " => Domain Fractions ( 1: 5): ", 1, nd - 1);
    } else if (nd <= 24) {
      const char* labels[] = {" => Domain Fractions ( 1: 6): ", "                     ( 7:12): ",
                              "                     (13:18): ", "                     (19:24): "};
      const int32_t lines = (nd - 1) / 6 + 1;
      for (int32_t g = 0; g < lines; ++g)
        fractions(g == 0 ? "(/,a,6f8.3)" : "(a,6f8.3)", labels[g], 6 * g + 1, std::min(nd - 1, 6 * g + 6));
    }
  }
  const auto v = [&](int32_t k) -> records::Item { return Phase_Value(ph, k, n); };
  const auto& c = Phase_Pat(ph, n).Cell_Constants;
  Out(Listing, "(/,a,7f14.4,/,a,6f14.4,/,a,f14.4,/)",
      {" => Extinction  parameters: ", v(13), v(14), v(15), v(16), v(17), v(18), v(19),
       " => Direct cell parameters: ", c[0], c[1], c[2], c[3], c[4], c[5],
       " => Lambda/2    parameters: ", v(35)});
}

void List_Multiple_Cell_Matrix(int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  Line(Listing, " => Transformation Matrix for Multiple Cell coordinate calculations: ");
  Line(Listing, pc.Jdi == 2
                    ? "    International Tables convention :   (a',b',c') = (a, b, c) . M "
                    : "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  ");
  const Mat3R& m = pc.Cell_Transf_Matrix;
  for (std::size_t i = 0; i < 3; ++i)
    Out(Listing, "(3f6.1,f8.5)", {m[i][0], m[i][1], m[i][2], pc.Cell_Transf_Origin[i]});
}

void List_Phase_Models(int32_t ph, int32_t n) {
  const Phase_Control& pc = Phase(ph);
  const Phase_Pattern& pp = Phase_Pat(ph, n);
  const int32_t nori = Pcr_Pat(n).NORI;
  if (nori == 2 || nori == 3) {
    Line(Listing, " =>  March-Dollase multi-axial model for preferred orientation (naxes, NOrstp)");
    Out(Listing, "(i6,i6)", {pp.naxes, pp.NOrstp});
    Line(Listing, "!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
    for (int32_t a = 1; a <= pp.naxes && a <= Max_PO_Axes; ++a) {
      const auto& d = pp.PO_Directions[static_cast<std::size_t>(a - 1)];
      Out(Listing, "(3f6.2,2(f12.4,f9.3))",
          {d[0], d[1], d[2], Phase_Value(ph, 83 + 2 * a, n), Phase_Code(ph, 83 + 2 * a, n),
           Phase_Value(ph, 84 + 2 * a, n), Phase_Code(ph, 84 + 2 * a, n)});
    }
  }
  Write_Codewords(ph, n);
  if (pc.Str <= 1 && pc.Size_Model != 0) {
    Out(Listing, "(a,i2,a,/)", {" => The ", pc.Size_Model, "th model for size is used"});
    Not_Yet_Supported("Size model " + std::to_string(pc.Size_Model) + " of phase " + std::to_string(ph));
  }
  if (pc.Str == 0 && pc.Strain_Model != 0) {
    Out(Listing, "(a,i2,a,/)", {" => The ", pc.Strain_Model, "th model for strain is used"});
    Not_Yet_Supported("Strain model " + std::to_string(pc.Strain_Model) + " of phase " + std::to_string(ph));
  }
}

void List_Shifts_And_Cell(int32_t ph, int32_t n, bool first_pass) {
  const Phase_Control& pc = Phase(ph);
  if (pc.ModS != 0) {
    Out(Listing, "(/,a,i2,a,/)", {" => The ", pc.ModS, "th model for hkl-dependent Shift is used"});
    Not_Yet_Supported("Bragg-shift model " + std::to_string(pc.ModS) + " of phase " + std::to_string(ph));
  }
  const auto v = [&](int32_t k) -> records::Item { return Phase_Value(ph, k, n); };
  const auto c = [&](int32_t k) -> records::Item { return Phase_Code(ph, k, n); };
  Out(Listing, "(/,a,3f10.5)", {" => Shift parameters: ", v(38), v(39), v(40)});
  Out(Listing, "(a,3f10.5,/)", {"              Codes : ", c(38), c(39), c(40)});
  Out(Listing, "(/,a,a)",
      {" => Cell constraints according to Laue symmetry: ", vdl::Padded(pc.Spg.Laue_Class, 5)});
  if (!first_pass) return;
  vdl::cell::Write_Crystal_Cell(pc.Cell, Listing);
  const int32_t first = First_Atom(ph);
  for (int32_t i = 0; i < pc.Nat; ++i) {
    const Atom_Params& atom = Atom(first + i);
    if (Local_Frame_Model(atom))
      Not_Yet_Supported("Local axes of atom " + std::string(vdl::Used(atom.Atom_Label)));
  }
}

void List_Phase_Geometry(int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  if (pc.Nvk != 0) Not_Yet_Supported("Propagation vectors of phase " + std::to_string(ph));
  if (pc.Dis != 0) Not_Yet_Supported("Distance constraints of phase " + std::to_string(ph));
  if (pc.Ang != 0) Not_Yet_Supported("Angle constraints of phase " + std::to_string(ph));
  if (pc.Mom != 0) Not_Yet_Supported("Moment constraints of phase " + std::to_string(ph));
}

}  // namespace qd::setup
