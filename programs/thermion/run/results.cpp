/*
 * Writes the result files of a run: the profile (.prf), the scene (.vesta) and the structure file
 * (.qst). The writers take their data from the shared Observations and Job, which must be filled
 * beforehand, and open their files through Open_For_Writing, which replaces an existing file. A
 * file that cannot be opened is reported on the screen and noted in Result_Not_Opened, and the
 * writer returns without stopping the program. Viewer commands arrive as one text and are cut at
 * semicolons by Viewer_Pieces.
 */
#include "thermion/run/results.hpp"

#include <algorithm>
#include <limits>

#include "platform/records/records.hpp"
#include "thermion/run/observations.hpp"
#include "thermion/run/total_cost.hpp"
#include "vdl/common/text.hpp"
#include "vdl/export/vesta.hpp"
#include "vdl/messages/console.hpp"
#include "vdl/refinement_codes/state_vector.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/text.hpp"

namespace thermion::run {

// Raised by Open_For_Writing and not cleared by the writers here, so one failure stays visible
// after later files succeed.
bool Result_Not_Opened = false;

namespace {

std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

// A unit open on the file for writing from its start, or -1 with the
// failure on the screen.
int32_t Open_For_Writing(const std::string& file) {
  const int32_t unit = vdl::strings::Get_Free_Unit();
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (unit < 0 || records::Open(unit, file, o) != records::Ok) {
    vdl::messages::Print_Text_Con(" => The file " + file +
                                  " cannot be written: " + records::Open_Failure_Reason());
    Result_Not_Opened = true;
    return -1;
  }
  return unit;
}

void Warn(const std::string& text) { vdl::messages::Print_Text_Con(" => Warning: " + text); }

// The piece after the keyword at its position, within the piece.
std::string After_Keyword(const std::string& piece, std::size_t at, std::size_t length) {
  // A keyword that ends the piece has nothing after it and gives an empty string.
  return at + length < piece.size() ? piece.substr(at + length) : std::string();
}

}  // namespace

// Empty pieces are kept: "a;b;" gives three pieces, the last one empty, and an empty text gives
// one. Callers that want no piece for a blank text must test for it first.
std::vector<std::string> Viewer_Pieces(std::string_view text, std::size_t limit) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t semi = text.find(';', start);
    const std::string_view piece = text.substr(
        start, semi == std::string_view::npos ? text.size() - start : semi - start);
    pieces.push_back(vdl::Fit(piece, Viewer_Command_Length));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  if (pieces.size() > limit) {
    Warn(std::to_string(pieces.size()) + " viewer commands given; only the first " + std::to_string(limit) +
         " are used");
    // The warning comes before the cut because it reports the full number given.
    pieces.resize(limit);
  }
  return pieces;
}

void Write_Prf_File(std::string_view job) {
  const Observation_Set& obs = Observations;
  const int32_t unit = Open_For_Writing(std::string(job) + ".prf");
  if (unit < 0) return;
  const std::string tab(1, '\t');
  float ymax = -std::numeric_limits<float>::max(), ymin = std::numeric_limits<float>::max();
  for (const Profile_Point& p : obs.Points) {
    // The maximum covers both curves, so neither overflows its column; the minimum looks at the
    // observed one only, as it serves just to place the background.
    ymax = std::max({ymax, p.Yobs, p.Ycalc});
    ymin = std::min(ymin, p.Yobs);
  }
  float k = 1.0f;
  if (!obs.Points.empty())
    while (ymax * k >= 1.0e6f) k *= 0.1f;
  const float m = ymax * k;
  // The width stays 8 while the decimals shrink as the values grow: m = 2500 is written with two
  // decimals, m = 250000 with none.
  const char* format = m < 100.0f      ? "(f12.4,4(a,f8.4))"
                       : m < 1000.0f   ? "(f12.4,4(a,f8.3))"
                       : m < 10000.0f  ? "(f12.4,4(a,f8.2))"
                       : m < 100000.0f ? "(f12.4,4(a,f8.1))"
                                       : "(f12.4,4(a,f8.0))";
  // d lowers the difference curve by a quarter of the maximum, and b puts the background below
  // zero. With m = 1000, k = 1 and a minimum of 40, a zero difference is drawn at -250 and the
  // background at -10.
  const float d = 0.25f * m, b = -0.25f * ymin * k;
  records::Write_Formatted(unit, "(a)", {" Observed and calculated profiles at the end of Therm"});
  records::Write_Formatted(unit, "(i3,i7,5f12.5,i5)",
                           {1, static_cast<int32_t>(obs.Points.size()), obs.Obs_Wavelength,
                            obs.Obs_Wavelength, 0.0f, 0.0f, 0.0f, 0});
  records::Write_Formatted(unit, "(3i6)", {obs.Obs_Reflections.Num_Refl, 0, 0});
  records::Write_Formatted(unit, "(15a)",
                           {" 2Theta", tab, "Yobs", tab, "Ycal", tab, "Yobs-Ycal", tab, "Backg", tab, "Posr",
                            tab, "(hkl)", tab, "K"});
  for (const Profile_Point& p : obs.Points)
    records::Write_Formatted(
        unit, format,
        {p.Two_Theta, tab, k * p.Yobs, tab, k * p.Ycalc, tab, k * (p.Yobs - p.Ycalc) - d, tab, b});
  const std::string blanks(8, ' ');
  for (int32_t i = 0; i < obs.Obs_Reflections.Num_Refl; ++i) {
    const auto& h = obs.Obs_Reflections.Refl[U(i)].Hkl;
    // Positions are known only for the reflections of an .int file.
    const float tt = U(i) < obs.Refl_Two_Theta.size() ? obs.Refl_Two_Theta[U(i)] : 0.0f;
    records::Write_Formatted(unit, "(f12.4,9a,i8,a,3i3,a,2i3)",
                             {tt, tab, blanks, tab, blanks, tab, blanks, tab, blanks, tab, 0, tab + "(", h[0],
                              h[1], h[2], ")" + tab, 0, 1});
  }
  records::Close(unit);
}

void Write_Vesta_File(std::string_view job, std::string_view cif_title, std::string_view commands) {
  vdl::exports::Vesta_Scene scene;
  // The first four characters of the title line are dropped; a line of four or fewer gives an
  // empty title.
  scene.title = cif_title.size() > 4 ? vdl::Trimmed(cif_title.substr(4), vdl::Trim::Both) : std::string();
  // The scene lies beside the CIF it imports: the bare name, not the job's path.
  scene.structure_file = vdl::strings::Split_File_Name(job).code + "_gen.cif";
  std::vector<std::string> bonds, polys;
  bool box_found = false;
  // Viewer_Pieces would return one empty piece for a blank text, so it is called only when there
  // is something to split.
  if (!vdl::Trimmed(commands, vdl::Trim::Both).empty()) {
    for (const std::string& piece : Viewer_Pieces(commands, Max_Vesta_Commands)) {
      const std::string up = vdl::strings::Upper_Copy(piece);
      if (const std::size_t at = up.find("BOX"); !box_found && at != std::string::npos) {
        // The position was found in the upper-case copy but is applied to the original piece,
        // which keeps the case of the rest. Only the first BOX counts.
        scene.box = vdl::Trimmed(After_Keyword(piece, at, 3), vdl::Trim::Trailing);
        box_found = true;
      }
      if (const std::size_t at = up.find("CONN"); at != std::string::npos) {
        bonds.push_back(vdl::Trimmed(After_Keyword(piece, at, 4), vdl::Trim::Leading));
      } else if (const std::size_t p = up.find("POLY"); p != std::string::npos) {
        // Cut and padded to exactly two characters, so that a one-letter name such as "O" becomes
        // "O " and equals the word built from a bond below.
        polys.push_back(
            vdl::Padded(vdl::Fit(vdl::Trimmed(After_Keyword(piece, p, 4), vdl::Trim::Leading), 2), 2));
      }
    }
  }
  // A negative count is raised to 0 first, since U would turn it into a huge limit.
  const auto atoms = U(std::max(Job.Atoms.N_Atoms, 0));
  if (bonds.size() > atoms || polys.size() > atoms) {
    Warn("more CONN or POLY commands than atoms; only the first " + std::to_string(atoms) +
         " of each are used");
    // The minimum matters, because resizing to the atom count alone would lengthen the shorter
    // list with empty entries: for 3 atoms, 5 CONN and 1 POLY, it leaves 3 and 1.
    bonds.resize(std::min(bonds.size(), atoms));
    polys.resize(std::min(polys.size(), atoms));
  }
  for (const std::string& bond : bonds) {
    // A bond is marked for polyhedra when its first word matches a POLY entry: "Si O 1.8" gives
    // "Si", which needs a "POLY Si". A bond without a blank is used whole.
    const std::string word = vdl::Padded(vdl::Fit(bond.substr(0, bond.find(' ')), 2), 2);
    scene.bonds.push_back({bond, std::find(polys.begin(), polys.end(), word) != polys.end()});
  }
  scene.polyhedra = !polys.empty();
  const int32_t unit = Open_For_Writing(std::string(job) + ".vesta");
  if (unit < 0) return;
  for (const std::string& line : vdl::exports::Vesta_Scene_Lines(scene)) records::Write_Record(unit, line);
  records::Close(unit);
}

void Write_QST(std::string_view text, std::span<const float> /*vector*/, float /*cost*/) {
  const std::size_t p = text.find(".qst");
  if (p == std::string_view::npos) return;  // no file name
  // The text holds the file name up to and including ".qst", then the viewer commands: "run1.qst
  // one;two" gives the file run1.qst and two pieces.
  const std::string file(vdl::Used(text.substr(0, p + 4)));
  const std::string rest = vdl::Trimmed(text.substr(p + 4), vdl::Trim::Both);
  const std::vector<std::string> pieces = Viewer_Pieces(rest, Max_Viewer_Commands);
  // Must come before the atom lines, which take their coordinates from Job.Atoms. It runs even if
  // the file then cannot be opened.
  vdl::refinement_codes::Vector_To_Atom_Parameters(Job.Atoms, "V");
  const int32_t unit = Open_For_Writing(file);
  if (unit < 0) return;
  const auto& cell = Job.Cell;
  records::Write_Formatted(unit, "(a)", {"TITLE  QST-file generated with Write_QST"});
  records::Write_Formatted(unit, "(a)", {"SPACEG " + vdl::Trimmed(Job.Group.HM_Symbol, vdl::Trim::Both)});
  records::Write_Formatted(unit, "(a,3f12.5,3f8.3)",
                           {"CELL ", cell.Cell_Lengths[0], cell.Cell_Lengths[1], cell.Cell_Lengths[2],
                            cell.Cell_Angles[0], cell.Cell_Angles[1], cell.Cell_Angles[2]});
  records::Write_Formatted(unit, "(a)", {"BOX   -0.20  1.20   -0.20  1.20    -0.20  1.20 "});
  for (int32_t i = 0; i < Job.Atoms.N_Atoms; ++i) {
    const auto& a = Job.Atoms.Atoms[U(i)];
    records::Write_Formatted(unit, "(a,a,3f12.5,4x,a)",
                             {"Atom " + vdl::Padded(a.Label, 20), vdl::Padded(a.Scatt_Symbol, 4), a.Coords[0],
                              a.Coords[1], a.Coords[2], vdl::Padded(a.Info, 40)});
  }
  // With no commands after the name there is still one empty piece, which writes a single blank
  // line before the closing "!".
  for (const std::string& piece : pieces)
    records::Write_Formatted(unit, "(a)", {vdl::Trimmed(piece, vdl::Trim::Trailing)});
  records::Write_Formatted(unit, "(a)", {"!"});
  records::Close(unit);
}

}  // namespace thermion::run
