// The listing of a phase given by symmetry modes: the polarisation vectors
// of its displacement modes (and of its magnetic modes), a warning for each
// vector whose atom is not in the asymmetric unit, and the amplitudes with
// their codes.
#include <string>
#include <vector>

#include "qd/console/output.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/common/text.hpp"

namespace qd::setup {

using namespace detail;

namespace {

// Prints the modes of a phase as a table of vectors, then warnings, then amplitudes. List_Modes
// does this for displacement and magnetic modes alike, with Mode_Texts supplying the wording that
// differs. List_Symmetry_Modes calls it once for the displacement modes and again for a phase with
// magnetic modes, whose amplitudes continue the numbering of the first set. The state is only
// read.
struct Mode_Texts {
  const char* vectors;
  const char* count;
  const char* header;
  const char* warning;
  const char* amplitudes;
};

// The argument modes may be null, which gives an empty table; first_amplitude is one-based.
void List_Modes(int32_t p, const std::vector<Polarisation_Vector>* modes, int32_t count,
                int32_t first_amplitude, int32_t amplitudes, const Mode_Texts& t) {
  const Phase_Control& ph = Phase(p);
  Out(Listing, "(/,a)", {t.vectors});
  Out(Listing, "(a,i4)", {t.count, count});
  Out(Listing, "(/,a)", {t.header});
  // Limits the loops to the vectors really held: a count of 5 with 3 stored gives 3. A negative
  // count is raised to 0 first, since the cast to an unsigned type would turn it into a huge
  // number.
  const std::size_t n = modes ? std::min(modes->size(), static_cast<std::size_t>(std::max(count, 0))) : 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Polarisation_Vector& m = (*modes)[i];
    Out(Listing, "(i8,2(8x,a),2x,3f10.6,f12.6)",
        {m.Nm, vdl::Padded(m.Atm, 6), vdl::Padded(m.Irrep, 14), m.V[0], m.V[1], m.V[2], m.Coeff});
  }
  const int32_t first = First_Atom(p);
  // A second pass over the same vectors, so that the warnings follow the complete table instead of
  // breaking it up.
  for (std::size_t i = 0; i < n; ++i) {
    const Polarisation_Vector& m = (*modes)[i];
    bool found = false;
    // Only the atoms of this phase are searched, and the search ends at the first label that
    // matches.
    for (int32_t a = first; a < first + ph.Nat && !found; ++a)
      found = vdl::Same_Text(Atom(a).Atom_Label, m.Atm);
    if (found) continue;
    Out(Listing, "(/,a)", {t.warning});
    Out(Listing, "(i8,2(8x,a),2x,3f10.6)",
        {m.Nm, vdl::Padded(m.Atm, 6), vdl::Padded(m.Irrep, 14), m.V[0], m.V[1], m.V[2]});
    Line(Listing, "  The atom label " + std::string(m.Atm) + " is not in the asymmetric unit! ");
    console::Print_Message_Con("  W A R N I N G! The atom label " + std::string(m.Atm) +
                               " is not in the asymmetric unit! ");
  }
  Out(Listing, "(/,a)", {t.amplitudes});
  Out(Listing, "(a,i4)", {"       Number of independent modes: ", amplitudes});
  Out(Listing, "(/,a)", {"   Amplitude_Name         Amplitude_value      Refinement_code     "});
  for (int32_t k = first_amplitude; k < first_amplitude + amplitudes; ++k) {
    // Amplitude k lives in phase slot 97 + k, so the first is in slot 98, with its name at index
    // 97 of Further_Labels.
    const int32_t slot = 97 + k;
    Out(Listing, "(6x,a,3x,f14.6,10x,f10.4)",
        {vdl::Padded(ph.Further_Labels[static_cast<std::size_t>(slot - 1)], 14), Phase_Value(p, slot, 1),
         Phase_Code(p, slot, 1)});
  }
}

// Gives the vectors of the one-based phase p, or null when the list has no entry for it. The
// pointer refers into all and is good only while that list is not resized.
const std::vector<Polarisation_Vector>* Modes_Of(const std::vector<std::vector<Polarisation_Vector>>& all,
                                                 int32_t p) {
  return p >= 1 && p <= static_cast<int32_t>(all.size()) ? &all[static_cast<std::size_t>(p - 1)] : nullptr;
}

}  // namespace

void List_Symmetry_Modes(int32_t p) {
  const Phase_Control& ph = Phase(p);
  List_Modes(p, Modes_Of(Vector_Modes, p), ph.N_vector_modes, 1, ph.N_amplitudes,
             {" ==>  Polarisation Vectors of Symmetry Modes for each atom ", "      Number of vector modes: ",
              " NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       Coeff",
              "  W A R N I N G! The following polarisation vector contribution not applied ",
              " ==>   Amplitudes of Symmetry Modes  "});
  // The magnetic amplitudes follow the displacement ones in the same slots: with N_amplitudes of 4
  // they start at k = 5, slot 102.
  if (ph.Jbt != Jbt_Magnetic_Modes) return;
  List_Modes(p, Modes_Of(Magnetic_Modes, p), ph.N_magnetic_modes, ph.N_amplitudes + 1,
             ph.N_magnetic_amplitudes,
             {" ==>  Basis Vectors of Magnetic Symmetry Modes for each atom ",
              "      Number of magnetic vector modes: ",
              " NumMode    Atom_Label    Mode_label              Mx        My        Mz       Coeff",
              "  W A R N I N G! The following basis vector contribution not applied ",
              " ==>   Amplitudes of Magnetic Symmetry Modes  "});
}

}  // namespace qd::setup
