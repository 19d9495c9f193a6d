// The atoms page of symmetry-mode phases (|Jbt| 6): the atoms grid and the
// grid of betas and form factors of the nuclear page, the polarisation
// vectors of the modes and the mode amplitudes with their codes. The mode
// grids are filled whatever the number of atoms, so that OK on a phase
// without atoms keeps its modes.
#include <algorithm>
#include <string>
#include <vector>

#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/internal.hpp"
#include "editor/pages/nuclear_grids.hpp"
#include "editor/pages/pages.hpp"
#include "platform/kit/dialogs.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace editor::pages {

namespace {

// Fills the symmetry-mode dialog from the run state, passes window messages to the grids and
// writes the page back on OK. One page object is shared by the opener and the message handler, so
// the opener has to run first: it resets that object, sets up the atoms part and fills both sets
// of grids before the dialog shows. Edits live in the grids until Commit reads them into copies,
// checks them and stores atoms, vectors and amplitudes in that order. The message handler returns
// false once the page has closed, which ends the loop of the editing function.
constexpr const char* F116 = "(f11.6)";
// Upper bound for the atom count and for both mode counts; stored counts are clamped to it before
// their rows are filled.
constexpr int Max_Rows = 500;
// One-based slot of the first amplitude among the phase's values, codes and labels. Mode m sits in
// slot 98 + m - 1, so mode 3 is slot 100 and its label is at index 99.
constexpr int First_Amplitude_Slot = 98;

struct Modes_Page {
  detail::Nuclear_Grids atoms;

  int Phase() const { return atoms.phase; }
  static int Vectors() { return Get_Count(Id_Vector_Mode_Count, Max_Rows); }
  static int Amplitudes() { return Get_Count(Id_Amplitude_Count, Max_Rows); }

  // Row counts come from the phase and are written to the count fields, which Commit later reads
  // back to know how many rows to take.
  void Fill_Modes() const {
    const qd::Phase_Control& ph = qd::Phase(Phase());
    const int nv = std::clamp(ph.N_vector_modes, 0, Max_Rows);
    kit::WDialogPutInteger(Id_Vector_Mode_Count, nv);
    const auto j = static_cast<std::size_t>(Phase() - 1);
    for (int i = 1; i <= nv; ++i) {
      kit::WGridLabelRow(Grid_Vector_Modes, i, "Vector #" + records::Write_Formatted("(i3)", {i}).front());
      // The phase's count can exceed the vectors held for it, or the phase may have no entry at
      // all. Such a row gets its label but no values.
      if (j >= qd::Vector_Modes.size() || static_cast<std::size_t>(i) > qd::Vector_Modes[j].size()) continue;
      const qd::Polarisation_Vector& v = qd::Vector_Modes[j][static_cast<std::size_t>(i - 1)];
      kit::WGridPutCellInteger(Grid_Vector_Modes, 1, i, v.Nm);
      kit::WGridPutCellString(Grid_Vector_Modes, 2, i, v.Atm);
      kit::WGridPutCellString(Grid_Vector_Modes, 3, i, v.Irrep);
      for (int k = 0; k < 3; ++k)
        kit::WGridPutCellReal(Grid_Vector_Modes, 4 + k, i, v.V[static_cast<std::size_t>(k)], F116);
      kit::WGridPutCellReal(Grid_Vector_Modes, 7, i, v.Coeff, F116);
    }
    const int na = std::clamp(ph.N_amplitudes, 0, Max_Rows);
    kit::WDialogPutInteger(Id_Amplitude_Count, na);
    for (int m = 1; m <= na; ++m) {
      const int k = First_Amplitude_Slot + m - 1;
      kit::WGridLabelRow(Grid_Amplitudes, m, "Mode #" + records::Write_Formatted("(i3)", {m}).front());
      kit::WGridPutCellString(Grid_Amplitudes, 1, m, ph.Further_Labels[static_cast<std::size_t>(k - 1)]);
      // The value goes to column 2 and its code is shown by the box in column 3, the pair that
      // Commit reads back.
      Put_Coded(Grid_Amplitudes, 2, m, qd::Phase_Value(Phase(), k, 1), qd::Phase_Code(Phase(), k, 1), F116);
      kit::WGridPutCellInteger(Grid_Amplitudes, 4, m, ph.Amplitude_Flags[static_cast<std::size_t>(m - 1)]);
    }
  }

  // Changes the grid only, for the rows the count field gives; the stored codes follow when OK is
  // pressed.
  static void Set_Amplitudes_State(std::string_view word) {
    for (int m = 1; m <= Amplitudes(); ++m) Set_Cells_State(Grid_Amplitudes, m, {2}, word, F116);
  }

  // The vectors as the reader takes them: numbered by an amplitude, none
  // more than the phase before holds, none fewer than a mode phase after.
  bool Vectors_Read_Back(const std::vector<qd::Polarisation_Vector>& vectors, int amplitudes) const {
    const int n = static_cast<int>(vectors.size()), j = Phase();
    if (n == 0) {
      Error_Box("A symmetry-mode phase needs at least one polarisation vector");
      return false;
    }
    // Vector counts may not rise from one phase to the next. With 4 in the phase before and 2 in a
    // mode phase after, this phase may hold 2, 3 or 4: 5 fails the first test and 1 the second. A
    // following phase of another kind sets no lower bound.
    if ((j > 1 && n > qd::Phase(j - 1).N_vector_modes) ||
        (j < qd::Pcr.NPHASE && std::abs(qd::Phase(j + 1).Jbt) == qd::Abs_Jbt_Modes &&
         qd::Phase(j + 1).N_vector_modes > n)) {
      Error_Box("A phase may not have more polarisation vectors than the phase before it");
      return false;
    }
    for (int i = 1; i <= n; ++i) {
      const int nm = vectors[static_cast<std::size_t>(i - 1)].Nm;
      // Without amplitudes there is no range to check against, so the mode number is accepted as
      // typed.
      if (amplitudes > 0 && (nm < 1 || nm > amplitudes)) {
        Error_Box("Vector #" + std::to_string(i) + " names mode " + std::to_string(nm) + ", outside 1.." +
                  std::to_string(amplitudes));
        return false;
      }
    }
    return true;
  }

  // OK: atoms, vectors and amplitudes read into copies; stored only when
  // all could be read and the modes read back.
  bool Commit() {
    std::vector<qd::Atom_Params> new_atoms;
    if (!atoms.Read_Atoms(new_atoms)) return false;
    // Sized by the count field, then loaded from the stored vectors, so a member that no cell
    // overwrites keeps its value. Rows beyond the stored ones start from default values.
    std::vector<qd::Polarisation_Vector> vectors(static_cast<std::size_t>(Vectors()));
    const auto column = static_cast<std::size_t>(Phase() - 1);
    for (std::size_t i = 0;
         i < vectors.size() && column < qd::Vector_Modes.size() && i < qd::Vector_Modes[column].size(); ++i)
      vectors[i] = qd::Vector_Modes[column][i];
    // Drops an error left by earlier calls, which would otherwise make the first row look
    // unreadable.
    kit::WClearError();
    for (std::size_t i = 0; i < vectors.size(); ++i) {
      qd::Polarisation_Vector& v = vectors[i];
      const int row = static_cast<int>(i + 1);
      kit::WGridGetCellInteger(Grid_Vector_Modes, 1, row, v.Nm);
      v.Atm = Fitted_Cell_Text(Grid_Vector_Modes, 2, row, 6, "atom of mode " + std::to_string(row));
      v.Irrep = Fitted_Cell_Text(Grid_Vector_Modes, 3, row, 12, "irrep of mode " + std::to_string(row));
      for (int k = 0; k < 3; ++k)
        kit::WGridGetCellReal(Grid_Vector_Modes, 4 + k, row, v.V[static_cast<std::size_t>(k)]);
      kit::WGridGetCellReal(Grid_Vector_Modes, 7, row, v.Coeff);
      if (kit::WInfoError() != kit::Err_None) {
        Error_Box("Some cells are undefined (III)");
        return false;
      }
    }
    const qd::Phase_Control& ph = qd::Phase(Phase());
    // The magnetic amplitudes follow the others in the phase's slots.
    const int magnetic = std::max(ph.N_magnetic_amplitudes, 0);
    // Amplitudes and magnetic amplitudes share the slots from 98 to the last one. If there were
    // 200 slots and 3 magnetic amplitudes, at most 200 - 98 + 1 - 3 = 100 modes would fit.
    const int n = std::min(Amplitudes(), qd::Phase_Slots - First_Amplitude_Slot + 1 - magnetic);
    struct Amplitude {
      std::string label;
      float value = 0.0f, code = 0.0f;
      int flag = 0;
    };
    std::vector<Amplitude> amplitudes(static_cast<std::size_t>(n));
    for (int m = 1; m <= n; ++m) {
      Amplitude& a = amplitudes[static_cast<std::size_t>(m - 1)];
      const int k = First_Amplitude_Slot + m - 1;
      // The stored value and code are the starting point for the cell readers below, which update
      // them from the grid.
      a.value = qd::Phase_Value(Phase(), k, 1);
      a.code = qd::Phase_Code(Phase(), k, 1);
      kit::WClearError();
      kit::WGridGetCellString(Grid_Amplitudes, 1, m, a.label);
      Get_Cell_Real_Kept(Grid_Amplitudes, 2, m, a.value, F116);
      kit::WGridGetCellInteger(Grid_Amplitudes, 4, m, a.flag);
      // Taken before the code is read, so the test below judges the label, value and flag cells
      // alone.
      const bool ok = kit::WInfoError() == kit::Err_None;
      Get_Cell_Code(Grid_Amplitudes, 3, m, a.code);
      if (!ok) {
        Error_Box("Some cells are undefined (IV)");
        return false;
      }
      a.label = vdl::Trimmed(vdl::Fit(a.label, qd::Further_Label_Length), vdl::Trim::Both);
      // The flags as the reader keeps them.
      if (a.flag < -2 || a.flag > 2) {
        Error_Box("Mode #" + std::to_string(m) + ": its QST output flag must be from -2 to 2");
        return false;
      }
    }
    // The vectors are checked first because storing the atoms is the first write to the run state.
    // It is also the last step that can refuse: from here on Commit succeeds.
    if (!Vectors_Read_Back(vectors, n) || !Store_Phase_Atoms(Phase(), new_atoms)) return false;

    const int j = Phase();
    qd::Phase_Control& phase = qd::Phase(j);
    // Only ever grows the list, so the vectors of other phases stay. Taking the larger of the two
    // numbers makes index j - 1 valid below.
    if (qd::Vector_Modes.size() < static_cast<std::size_t>(std::max(qd::Pcr.NPHASE, j)))
      qd::Vector_Modes.resize(static_cast<std::size_t>(std::max(qd::Pcr.NPHASE, j)));
    qd::Vector_Modes[static_cast<std::size_t>(j - 1)] = vectors;
    phase.N_vector_modes = static_cast<int>(vectors.size());
    // The magnetic amplitudes move to their place after the new count.
    const int old_n = std::max(phase.N_amplitudes, 0);
    // Copied out first because old and new slots can overlap. Going from 2 to 3 modes with 2
    // magnetic amplitudes moves slots 100 and 101 to 101 and 102; a direct copy would overwrite
    // 101 before reading it. This must also precede the loop that stores the modes, which then
    // writes slot 100.
    if (old_n != n && magnetic > 0) {
      std::vector<Amplitude> moved(static_cast<std::size_t>(magnetic));
      for (int i = 0; i < magnetic; ++i) {
        const int k = First_Amplitude_Slot + old_n + i;
        moved[static_cast<std::size_t>(i)] = {phase.Further_Labels[static_cast<std::size_t>(k - 1)],
                                              qd::Phase_Value(j, k, 1), qd::Phase_Code(j, k, 1), 0};
      }
      for (int i = 0; i < magnetic; ++i) {
        const int k = First_Amplitude_Slot + n + i;
        const Amplitude& a = moved[static_cast<std::size_t>(i)];
        phase.Further_Labels[static_cast<std::size_t>(k - 1)] = a.label;
        qd::Phase_Value(j, k, 1) = a.value;
        qd::Phase_Code(j, k, 1) = a.code;
      }
    }
    for (int m = 1; m <= n; ++m) {
      const int k = First_Amplitude_Slot + m - 1;
      const Amplitude& a = amplitudes[static_cast<std::size_t>(m - 1)];
      phase.Further_Labels[static_cast<std::size_t>(k - 1)] = a.label;
      qd::Phase_Value(j, k, 1) = a.value;
      qd::Phase_Code(j, k, 1) = a.code;
      // Flags are indexed by mode number, not by slot, so moving the magnetic amplitudes leaves
      // them alone.
      phase.Amplitude_Flags[static_cast<std::size_t>(m - 1)] = a.flag;
    }
    phase.N_amplitudes = n;
    phase.Furth = n + magnetic;
    // With 3 modes and 2 magnetic amplitudes Furth is 5 and the last slot in use is 97 + 5 = 102.
    phase.Last_Further_Slot = First_Amplitude_Slot - 1 + phase.Furth;
    return true;
  }
};

// Holds the state of the open page between messages, so only one page of this kind can be open at
// a time.
Modes_Page page;

}  // namespace

void detail::Open_Atoms_Modes(int phase) {
  page = Modes_Page{};
  detail::Nuclear_Grids& g = page.atoms;
  g.atoms_grid = Grid_Mode_Atoms;
  g.aniso_grid = Grid_Mode_Aniso;
  g.sash_grid = 0;
  g.phase = phase;
  // The first atom and the stored atom count are taken from the run state at opening, before any
  // edit can change them.
  g.first = qd::First_Atom(phase);
  g.stored = qd::Phase(phase).Nat;
  const qd::Phase_Control& ph = qd::Phase(phase);
  g.bvs = (ph.Jdi == 3 || ph.Jdi == 4) && vdl::Same_Text(ph.Bvs_Word, "BVS");
  kit::WDialogLoad(Dlg_Atoms_Modes);
  kit::WDialogColour(Id_Atom_Count, -1, Yellow);
  kit::WDialogRangeInteger(Id_Atom_Count, 0, Max_Rows);
  kit::WDialogTitle("Atoms Information (Symmetry Modes): Phase " + Phase_Field(phase));
  g.Fill();
  page.Fill_Modes();
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
}

bool detail::Atoms_Modes_Message(const kit::Message& m) {
  detail::Nuclear_Grids& g = page.atoms;
  bool open = true;
  if (m.type == kit::Close_Request) {
    open = false;
  } else if (m.type == kit::Push_Button) {
    if (m.value1 == Id_Cancel) open = false;
    // A refused Commit has shown its message and returns false, which keeps the page open for
    // correction.
    if (m.value1 == Id_OK) open = !page.Commit();
    if (m.value1 == Id_Help) Open_Help("dialog_refphaatmmodes.htm");
    // The second and third switches select the isotropic and anisotropic cells, as the two refine
    // buttons show. The amplitudes are not touched here; they have their own pair of buttons.
    if (m.value1 == Id_Fix_All) g.Set_State(true, true, true, "fixed");
    if (m.value1 == Id_Refine_Biso) g.Set_State(false, true, false, "refin");
    if (m.value1 == Id_Refine_Baniso) g.Set_State(false, false, true, "refin");
    if (m.value1 == Id_Refine_Amplitudes) Modes_Page::Set_Amplitudes_State("refin");
    if (m.value1 == Id_Fix_Amplitudes) Modes_Page::Set_Amplitudes_State("fixed");
  } else if (m.type == kit::Field_Changed) {
    if (m.value1 == m.value2 && (m.value1 == Grid_Mode_Atoms || m.value1 == Grid_Mode_Aniso))
      Get_Cell_Value_Code(m, 2, detail::F105);
    if (m.value1 == m.value2 && m.value1 == Grid_Amplitudes) Get_Cell_Value_Code(m, 2, F116, 1);
    if (m.value1 == Id_Atom_Count || m.value2 == Id_Atom_Count) {
      g.Apply_Count(detail::Nuclear_Grids::Count());
    } else if (m.value2 == Grid_Mode_Atoms) {
      // The count field can run ahead of the grid, so the rebuild uses no more rows than the grid
      // really has.
      g.Rebuild_Dependent(
          std::min(detail::Nuclear_Grids::Count(), kit::WInfoGrid(Grid_Mode_Atoms, kit::Grid_Rows)), false);
    }
  }
  if (!open) kit::WDialogUnload();
  return open;
}

void Edit_Atoms_Symmetry_Modes(int phase) {
  detail::Open_Atoms_Modes(phase);
  while (detail::Atoms_Modes_Message(kit::WMessage())) {
  }
}

}  // namespace editor::pages
