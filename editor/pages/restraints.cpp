// The restraints dialog: range limits and linear restraints of refined
// parameters, and the distance, angle and moment restraints of each phase.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace editor::pages {

namespace {

namespace doc = editor::document;

constexpr int Max_Rows = 50;

// The phase restraints of every phase, kept while the dialog is open so
// that the "Phase:" spin can go from phase to phase; OK stores them all.
struct Phase_Restraints {
  std::vector<qd::Dist_Restraint> dist;
  std::vector<qd::Ang_Restraint> ang;
  std::vector<qd::Mom_Restraint> mom;
};

std::vector<Phase_Restraints> Copies;
int Shown_Phase = 0;

int Rotation_Option(int32_t rotation) {
  const int32_t r = std::abs(rotation);
  if (r >= 1 && r <= 24) return r + 2;
  if (r >= 25 && r <= 36) return r + 3;
  return 1;
}

// The rotation of an option; 0 for the blank and the headers.
int32_t Rotation_Of(int option) {
  if (option >= 3 && option <= 26) return option - 2;
  if (option >= 28 && option <= 39) return option - 3;
  return 0;
}

std::string Translation_Text(const qd::Vec3R& t, const char* format) {
  return records::Formatted_Text(format, {t[0], t[1], t[2]});
}

// Three reals from a text; blank gives zeros. False when it holds no three.
bool Read_Translation(std::string text, qd::Vec3R& t) {
  if (vdl::Trimmed(text, vdl::Trim::Both).empty()) {
    t = {0.0f, 0.0f, 0.0f};
    return true;
  }
  qd::Vec3R v{};
  if (records::Read_List(text, {v[0], v[1], v[2]}) != 0) return false;
  t = v;
  return true;
}

void Rows(int grid, int count) {
  kit::WDialogFieldState(grid, count == 0 ? kit::Field_Disabled : kit::Field_Enabled);
  if (count > 0) kit::WGridRows(grid, count);
}

// The page selected, its count shown and its grid given that many rows.
int Show_Count(int page, int field, int grid, std::size_t count) {
  kit::WDialogSelect(page);
  const int n = static_cast<int>(count);
  kit::WDialogPutInteger(field, n);
  Rows(grid, n);
  return n;
}

// A rotation as its menu option and its "C" box (column + 1).
void Put_Rotation(int grid, int column, int row, int32_t rotation) {
  kit::WGridPutCellOption(grid, column, row, Rotation_Option(rotation));
  kit::WGridPutCellCheckBox(grid, column + 1, row, rotation < 0);
}

void Show_Phase(int phase) {
  Shown_Phase = phase;
  const Phase_Restraints& c = Copies[static_cast<std::size_t>(phase - 1)];
  const int jbt = std::abs(qd::Phase(phase).Jbt);
  const bool magnetic = jbt == 1 || jbt == 5;
  for (int page : {Page_Distances, Page_Angles, Page_Moments}) {
    kit::WDialogSelect(page);
    kit::WDialogPutInteger(Id_Restraint_Phase, phase);
    kit::WDialogPutString(Id_Restraint_Phase_Name, qd::Phase(phase).Phase_Name);
  }
  kit::WDialogSelect(Dlg_Restraints);
  kit::WDialogTabState(Tab_Restraints, Page_Angles, magnetic ? kit::Field_Disabled : kit::Field_Enabled);
  kit::WDialogTabState(Tab_Restraints, Page_Moments, magnetic ? kit::Field_Enabled : kit::Field_Disabled);
  const int nd = Show_Count(Page_Distances, Id_Distance_Count, Grid_Distances, c.dist.size());
  for (int r = 1; r <= nd; ++r) {
    const qd::Dist_Restraint& d = c.dist[static_cast<std::size_t>(r - 1)];
    kit::WGridPutCellString(Grid_Distances, 1, r, d.At1);
    kit::WGridPutCellString(Grid_Distances, 2, r, d.At2);
    Put_Rotation(Grid_Distances, 3, r, d.ITnum);
    kit::WGridPutCellString(Grid_Distances, 5, r, Translation_Text(d.T, "(3f9.4)"));
    kit::WGridPutCellReal(Grid_Distances, 6, r, d.Dist, "(f8.4)");
    kit::WGridPutCellReal(Grid_Distances, 7, r, d.Sigma, "(f8.4)");
  }
  const int na = Show_Count(Page_Angles, Id_Angle_Count, Grid_Angles, c.ang.size());
  for (int r = 1; r <= na; ++r) {
    const qd::Ang_Restraint& a = c.ang[static_cast<std::size_t>(r - 1)];
    for (int k = 0; k < 3; ++k)
      kit::WGridPutCellString(Grid_Angles, k + 1, r, a.At[static_cast<std::size_t>(k)]);
    for (int k = 0; k < 2; ++k) {
      Put_Rotation(Grid_Angles, 4 + 2 * k, r, a.ITnum[static_cast<std::size_t>(k)]);
      kit::WGridPutCellString(Grid_Angles, 8 + k, r,
                              Translation_Text(a.T[static_cast<std::size_t>(k)], "(3f11.5)"));
    }
    kit::WGridPutCellReal(Grid_Angles, 10, r, a.Angle, "(f8.4)");
    kit::WGridPutCellReal(Grid_Angles, 11, r, a.Sigma, "(f8.4)");
  }
  const int nm = Show_Count(Page_Moments, Id_Moment_Count, Grid_Moments, c.mom.size());
  for (int r = 1; r <= nm; ++r) {
    const qd::Mom_Restraint& m = c.mom[static_cast<std::size_t>(r - 1)];
    kit::WGridPutCellString(Grid_Moments, 1, r, m.At);
    kit::WGridPutCellReal(Grid_Moments, 2, r, m.Moment, "(f8.5)");
    kit::WGridPutCellReal(Grid_Moments, 3, r, m.Sigma, "(f8.5)");
  }
  kit::WDialogSelect(Dlg_Restraints);
}

std::string Label_Cell(int grid, int column, int row, std::size_t kept) {
  std::string s;
  kit::WGridGetCellString(grid, column, row, s);
  return vdl::Trimmed(vdl::Trimmed(s, vdl::Trim::Both).substr(0, kept), vdl::Trim::Trailing);
}

// A rotation from its menu and "C" box; false with the message when the
// option names none.
bool Read_Rotation(int grid, int column, int row, int32_t& rotation) {
  int option = 0;
  kit::WGridGetCellMenu(grid, column, row, option);
  const int32_t r = Rotation_Of(option);
  if (r == 0) {
    Error_Box("Option no valid");
    return false;
  }
  bool centre = false;
  kit::WGridGetCellCheckBox(grid, column + 1, row, centre);
  rotation = centre ? -r : r;
  return true;
}

bool Read_Translation_Cell(int grid, int column, int row, qd::Vec3R& t) {
  std::string s;
  kit::WGridGetCellString(grid, column, row, s);
  if (Read_Translation(s, t)) return true;
  Error_Box("Three reals are expected");
  return false;
}

// The pages of the phase shown into its copy; false, the copy as it was,
// when a cell cannot be read (its message shown).
bool Read_Phase() {
  Phase_Restraints c;
  Cell_Reader cells;
  kit::WDialogSelect(Page_Distances);
  const int nd = Get_Count(Id_Distance_Count, Max_Rows);
  c.dist.resize(static_cast<std::size_t>(nd));
  for (int r = 1; r <= nd; ++r) {
    qd::Dist_Restraint& d = c.dist[static_cast<std::size_t>(r - 1)];
    d.At1 = Label_Cell(Grid_Distances, 1, r, 4);
    d.At2 = Label_Cell(Grid_Distances, 2, r, 4);
    if (!Read_Rotation(Grid_Distances, 3, r, d.ITnum) || !Read_Translation_Cell(Grid_Distances, 5, r, d.T))
      return false;
    cells.Value(Grid_Distances, 6, r, d.Dist);
    cells.Value(Grid_Distances, 7, r, d.Sigma);
  }
  kit::WDialogSelect(Page_Angles);
  const int na = Get_Count(Id_Angle_Count, Max_Rows);
  c.ang.resize(static_cast<std::size_t>(na));
  for (int r = 1; r <= na && cells.ok; ++r) {
    qd::Ang_Restraint& a = c.ang[static_cast<std::size_t>(r - 1)];
    for (int k = 0; k < 3; ++k) a.At[static_cast<std::size_t>(k)] = Label_Cell(Grid_Angles, k + 1, r, 4);
    for (int k = 0; k < 2; ++k)
      if (!Read_Rotation(Grid_Angles, 4 + 2 * k, r, a.ITnum[static_cast<std::size_t>(k)]) ||
          !Read_Translation_Cell(Grid_Angles, 8 + k, r, a.T[static_cast<std::size_t>(k)]))
        return false;
    cells.Value(Grid_Angles, 10, r, a.Angle);
    cells.Value(Grid_Angles, 11, r, a.Sigma);
  }
  kit::WDialogSelect(Page_Moments);
  const int nm = Get_Count(Id_Moment_Count, Max_Rows);
  c.mom.resize(static_cast<std::size_t>(nm));
  for (int r = 1; r <= nm && cells.ok; ++r) {
    qd::Mom_Restraint& m = c.mom[static_cast<std::size_t>(r - 1)];
    m.At = Label_Cell(Grid_Moments, 1, r, 2);
    cells.Value(Grid_Moments, 2, r, m.Moment);
    cells.Value(Grid_Moments, 3, r, m.Sigma);
  }
  kit::WDialogSelect(Dlg_Restraints);
  if (!cells.ok) {
    Error_Box("Fields undefined");
    return false;
  }
  Copies[static_cast<std::size_t>(Shown_Phase - 1)] = c;
  return true;
}

void Store_Phases() {
  for (int j = 1; j <= static_cast<int>(Copies.size()); ++j) {
    qd::Phase_Control& ph = qd::Phase(j);
    const Phase_Restraints& c = Copies[static_cast<std::size_t>(j - 1)];
    // The global atom numbers are the engine's to find again.
    ph.Dist_Restraints = c.dist;
    ph.Ang_Restraints = c.ang;
    ph.Mom_Restraints = c.mom;
    ph.Dis = static_cast<int32_t>(c.dist.size());
    ph.Ang = static_cast<int32_t>(c.ang.size());
    ph.Mom = static_cast<int32_t>(c.mom.size());
  }
}

}  // namespace

void Edit_Restraints() {
  const int nphase = std::clamp(qd::Pcr.NPHASE, 0, doc::Max_Phases);
  Copies.assign(static_cast<std::size_t>(nphase), {});
  for (int j = 1; j <= nphase; ++j) {
    const qd::Phase_Control& ph = qd::Phase(j);
    Phase_Restraints& c = Copies[static_cast<std::size_t>(j - 1)];
    auto take = [](const auto& from, int count, auto& to) {
      const auto n = static_cast<std::size_t>(std::clamp(count, 0, Max_Rows));
      to.assign(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(std::min(n, from.size())));
      to.resize(n);
    };
    take(ph.Dist_Restraints, ph.Dis, c.dist);
    take(ph.Ang_Restraints, ph.Ang, c.ang);
    take(ph.Mom_Restraints, ph.Mom, c.mom);
  }
  kit::WDialogLoad(Dlg_Restraints);
  for (int page : {Page_Distances, Page_Angles, Page_Moments}) {
    kit::WDialogSelect(page);
    kit::WDialogRangeInteger(Id_Restraint_Phase, 1, std::max(nphase, 1));
    for (int field : {Id_Restraint_Phase, Id_Distance_Count, Id_Angle_Count, Id_Moment_Count})
      kit::WDialogColour(field, -1, Yellow);
  }
  kit::WDialogSelect(Dlg_Restraints);
  if (nphase == 0) {
    for (int page : {Page_Distances, Page_Angles, Page_Moments})
      kit::WDialogTabState(Tab_Restraints, page, kit::Field_Disabled);
  } else {
    Show_Phase(1);
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  while (true) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request) break;
    if (m.type == kit::Field_Changed) {
      if (m.value1 == Id_Restraint_Phase && nphase > 0) {
        kit::WDialogSelect(m.dialog);
        const int wanted = std::clamp(Get_Count(Id_Restraint_Phase, nphase), 1, nphase);
        if (wanted != Shown_Phase) {
          // The phase left keeps its edits; one that cannot be read stays.
          if (Read_Phase())
            Show_Phase(wanted);
          else
            Show_Phase(Shown_Phase);
        }
      }
      const std::pair<int, int> counts[] = {{Id_Distance_Count, Grid_Distances},
                                            {Id_Angle_Count, Grid_Angles},
                                            {Id_Moment_Count, Grid_Moments}};
      for (const auto& [field, grid] : counts)
        if (m.value1 == field) {
          kit::WDialogSelect(m.dialog);
          int n = 0;
          kit::WDialogGetInteger(field, n);
          kit::WClearError();
          if (n > Max_Rows) {
            Error_Box("A grid holds at most 50 rows");
            kit::WDialogSelect(m.dialog);
            kit::WDialogPutInteger(field, Max_Rows);
          }
          Rows(grid, std::clamp(n, 0, Max_Rows));
        }
      kit::WDialogSelect(Dlg_Restraints);
      continue;
    }
    if (m.type != kit::Push_Button) continue;
    if (m.value1 == Id_Cancel) break;
    if (m.value1 == Id_Help) Open_Help("dialog_restraints.htm");
    if (m.value1 == Id_OK && (nphase == 0 || Read_Phase())) {
      Store_Phases();
      break;
    }
    kit::WDialogSelect(Dlg_Restraints);
  }
  kit::WDialogSelect(Dlg_Restraints);
  kit::WDialogUnload();
  Copies.clear();
}

}  // namespace editor::pages
