// The description of an atom's own scattering model after its "Formf:"
// lines: symmetry-adapted spherical harmonics, a multipolar development or a
// p, d, f or hybrid sp orbital, with the integers of its radial functions
// and the frame it is written in.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/common/text.hpp"

namespace qd::setup {

using namespace detail;

namespace {

void Lines(std::initializer_list<const char*> texts) {
  for (const char* t : texts) Out(Listing, "(2x,a)", {t});
}

// Local_Frame_By_Atoms selects the description that applies: the text naming the atoms the axes
// come from, or a rotation given by angle and axis.
void Frame(const Ff_Object& f) {
  if (f.Local_Frame_By_Atoms) {
    Lines({" Local cartesian axes obtained from the following info: "});
    Out(Listing, "(2x,a)", {" -> V1 V2  Atoms 1->4 : " + std::string(vdl::Used(f.Local_Frame_Text))});
  } else {
    Lines({" Rotation to local cartesian axes: "});
    Out(Listing, "(15x,a,f8.4,a,3f8.4)",
        {" -> Angle: ", f.Local_Frame_Angle, "    -> Axis: ", f.Local_Frame_Axis[0], f.Local_Frame_Axis[1],
         f.Local_Frame_Axis[2]});
  }
}

}  // namespace

// Spc counts from 1 into one of two stores: Sash_Objects when the atom type is SASH, Ff_Objects
// for the other models. A number outside its store, or a type with no branch here, leaves the
// listing without a description.
void List_Form_Factor_Model(int32_t a) {
  const Atom_Params& atom = Atom(a);
  const std::string word = vdl::Padded(atom.Atom_Type, 4);
  // For Spc = 0 this wraps to a huge index, std::size_t being unsigned. Both range tests below
  // look at Spc and at the size of the store before k is used to read an element.
  const auto k = static_cast<std::size_t>(atom.Spc - 1);
  if (word == "SASH") {
    if (atom.Spc < 1 || k >= Sash_Objects.size()) return;
    const Sash_Object& s = Sash_Objects[k];
    // Twelve is also the number of groups in the index formats below, so the clamp keeps terms and
    // format in step; a negative count becomes 0.
    const int32_t n = std::clamp(s.N_Terms, 0, 12);
    Out(Listing, "(2x,a,a,a,i3)",
        {"Symmetry Adapted Spherical Harmonics: ", s.Kind, "   Number of coefficients: ", n});
    Out(Listing, "(2x,a)", {"Transformation matrix to local cartesian axes: "});
    for (std::size_t i = 0; i < 3; ++i)
      Out(Listing, "(15x,3f10.4)", {s.Frame[i][0], s.Frame[i][1], s.Frame[i][2]});
    // A kind that is neither of the two gets the heading and the matrix but no index line.
    const bool ylmp = vdl::Same_Text(s.Kind, "ylmp"), klj = vdl::Same_Text(s.Kind, "klj");
    if (!ylmp && !klj) return;
    std::vector<records::Item> items{ylmp ? "Indices of ylmp (l,m,p): " : "Indices of Klj (l,j): "};
    // A ylmp term adds three integers and a klj term two, matching the 3i3 and 2i3 groups of the
    // formats: with n = 2 the heading is followed by 6 or 4 integers.
    for (int32_t t = 0; t < n; ++t) {
      const auto& x = s.Triples[static_cast<std::size_t>(t)];
      items.emplace_back(x[0]);
      items.emplace_back(x[1]);
      if (ylmp) items.emplace_back(x[2]);
    }
    (void)records::Write_Formatted(Listing, ylmp ? "(2x,a,12(3i3,2x))" : "(2x,a,12(2i3,2x))", items);
    return;
  }
  if (atom.Spc < 1 || k >= Ff_Objects.size()) return;
  const Ff_Object& f = Ff_Objects[k];
  // The model decides how many exponents are printed: six for MULT, two for DISP, the first alone
  // for DIPO, QUAD and HXAP.
  const auto& e = f.Ff_Exponents;
  if (word == "MULT") {
    Lines({" Scattering density approximated by multipolar development ",
           " List of 32 coefficients read:", "     A(00+), Zed(s1), B(00+), Zed(s2), A(11+), A(11-), A(10+)",
           "     Zed(1),  A(22+), A(22-),  A(21+), A(21-), A(20+), Zed(2)",
           "     A(33+),  A(33-), A(32+),  A(32-), A(31+), A(31-), A(30-)",
           "     Zed(3),  A(44+), A(44-),  A(43+), A(43-), A(42+), A(42-)",
           "     A(41+),  A(41-), A(40+),  Zed(4)"});
    Out(Listing, "(2x,a,6i3)",
        {" Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):", e[0], e[1], e[2], e[3], e[4], e[5]});
  } else if (word == "DIPO") {
    Lines({" Scattering density from a p-orbital (l=1) ",
           " List of 6+1 coefficients read:", "     Occ, A(11+), A(11-), Phi(11-), A(10+), Phi(10+), Zeff"});
    Out(Listing, "(2x,a,i3)", {" Radial Model (n):", e[0]});
  } else if (word == "QUAD") {
    Lines({" Scattering density from a d-orbital (l=2) ", " List of 10+1 coefficients read:",
           "          Occ, A(22+),   A(22-), Phi(22-), A(21+), Phi(21+), A(21-)",
           "     Phi(21-), A(20+), Phi(20+), Zeff"});
    Out(Listing, "(2x,a,i3)", {" Radial Model (n):", e[0]});
  } else if (word == "HXAP") {
    Lines({" Scattering density from a f-orbital (l=3) ", " List of 14+1 coefficients read:",
           "     Occ,      A(33+),   A(33-), Phi(33-),   A(32+), Phi(32+),   A(32-)",
           "     Phi(32-), A(31+), Phi(31+),   A(31-), Phi(31-),   A(30+), Phi(30+)", "     Zeff"});
    Out(Listing, "(2x,a,i3)", {" Radial Model (n):", e[0]});
  } else if (word == "DISP") {
    Lines({" Scattering density from a hybrid sp-orbital ", " List of 8+1 coefficients read:",
           "          Occ,  A(11+),   A(11-), Phi(11-),   A(10+), Phi(10+),   A(00+)",
           "     Phi(00+), Zeff(p),  Zeff(s)"});
    Out(Listing, "(2x,a,2i3)", {" Radial Model (np, ns):", e[0], e[1]});
  } else {
    // Returning here keeps Frame from printing axes with no model above them.
    return;
  }
  Frame(f);
}

}  // namespace qd::setup
