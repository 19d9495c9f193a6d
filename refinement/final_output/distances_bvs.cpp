// Distances, angles and bond-valence sums of a refined phase: the phase
// written as a VDF structure file, read back through the structure reader
// and handed to the geometry and bond-valence routines of the library.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/unsound_fields.hpp"
#include "qd/console/output.hpp"
#include "qd/final_output/distances_bvs.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/report_cif.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/atoms/listings.hpp"
#include "vdl/atoms/records.hpp"
#include "vdl/bond_valence/bvs.hpp"
#include "vdl/bond_valence/pair_tables.hpp"
#include "vdl/bond_valence/species.hpp"
#include "vdl/bond_valence/state.hpp"
#include "vdl/cell/cell_records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/common/text.hpp"
#include "vdl/geometry/distance_listing.hpp"
#include "vdl/geometry/state.hpp"
#include "vdl/numerics/state.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/structure_io/structure_file.hpp"
#include "vdl/symmetry/listings.hpp"
#include "vdl/symmetry/operators.hpp"

namespace qd::final_output {

namespace {

// Calc_Distances_BVS drives the work for one phase, and Vdf_Lines supplies the text it writes to
// disk. The library then works on what it reads from that text, so the geometry sees the values as
// printed there, not the arrays of the refinement. Failures of the library come back through its
// global error flags, which are tested after the calls that set them. The units below are fixed
// numbers, so the files of one phase must be closed before the next phase starts.
constexpr int Listing_Unit = 7;
constexpr int Dis_Unit = 63;
constexpr int Dis_Cif_Unit = 64;
constexpr int Restraints_Unit = 65;
constexpr std::size_t Max_Name = 256;  // file names and lines of the listing

// Parameter numbers start at 1; zero or less means the value has no entry in SVALX, and it then
// goes out with a zero deviation.
float Sigma_Of(int32_t code) { return code > 0 ? Arr.SVALX(code) : 0.0f; }

// The listing's tolerance of the library routines for the whole calculation.
struct Scoped_Tolerance {
  // The tolerance is global to the library. Tying it to a scope resets it on each early return of
  // the calculation; no former value is saved here.
  Scoped_Tolerance() { vdl::numerics::Set_Numerics_Tolerance(0.001f); }
  ~Scoped_Tolerance() { vdl::numerics::Reset_Numerics_Tolerance(); }
  // A copy would reset the tolerance at its own end while the first object still relies on it.
  Scoped_Tolerance(const Scoped_Tolerance&) = delete;
  Scoped_Tolerance& operator=(const Scoped_Tolerance&) = delete;
};

bool Open_Replace(int unit, const std::string& name) {
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  // The file may still be connected to some unit, which is closed before the file is opened anew.
  // A negative number means that no unit holds it.
  if (const int held = records::Unit_Of_File(name); held >= 0) records::Close(held);
  return records::Open(unit, name, o) == 0;
}

void Stopped_In_Error(int unit, const std::string& message) {
  records::Write_Record(unit, vdl::Trimmed(message, vdl::Trim::Trailing));
  records::Write_Record(unit, "");
  records::Write_Record(unit, " => PROGRAM VALENZ finished in error!");
}

// The chemical symbol a type or an ion name begins with, upper-cased
// ("PB" of "Pb", of "PB+2" and of "pb2+").
std::string Element_Of(const std::string& name) {
  std::string e;
  for (const char c : vdl::Trimmed(name, vdl::Trim::Both)) {
    // Reading stops at the first character that is not a letter, so "O1" gives "O" and a name that
    // starts with a digit gives an empty string. The cast is needed because isalpha is undefined
    // for negative char values.
    if (std::isalpha(static_cast<unsigned char>(c)) == 0) break;
    e += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return e;
}

// The ion of the bond-valence block an atom stands for: the one its
// species index names (the cations, then the anions); an atom without an
// index takes the first ion of its element, one of no listed element its
// type.
std::string Bvs_Species(const Phase_Control& pc, const Atom_Params& at) {
  // The counts are held to 0..Max_Ions before they serve as index bounds: a negative count acts as
  // no ions at all.
  const int32_t n_cations = std::clamp(pc.N_Cations, 0, Max_Ions);
  const int32_t n_anions = std::clamp(pc.N_Anions, 0, Max_Ions);
  // Species numbers run through the cations and on into the anions. With 2 cations and 1 anion, 1
  // and 2 take Cation_Names[0] and [1], and 3 takes Anion_Names[0]. The caller must keep s within
  // 1 and the sum of both counts.
  const auto ion = [&](int32_t s) {
    return s <= n_cations ? pc.Cation_Names[static_cast<std::size_t>(s - 1)]
                          : pc.Anion_Names[static_cast<std::size_t>(s - n_cations - 1)];
  };
  if (at.Spc >= 1 && at.Spc <= n_cations + n_anions) return ion(at.Spc);
  const std::string element = Element_Of(at.Atom_Type);
  // The test for an empty element keeps a type without leading letters from matching an ion name
  // that also yields none. Where an element is listed with two charges, the earlier entry wins.
  for (int32_t s = 1; s <= n_cations + n_anions && !element.empty(); ++s)
    if (Element_Of(ion(s)) == element) return ion(s);
  return at.Atom_Type;
}

}  // namespace

// Trailing blanks of the job code are cut first, or they would stand before the underscore. Job
// "abc" and phase 2 give "abc_2".
std::string Distance_Base_Name(int32_t l) {
  return vdl::Trimmed(Pcr.File_Names[0], vdl::Trim::Trailing) + "_" + std::to_string(l);
}

std::string Vdf_Atom_Line(const std::string& label, const std::string& species,
                          const std::vector<std::string>& values) {
  // Padding and then cutting gives each text its exact width, so longer labels and species lose
  // their tail. The head is 5 + 6 + 1 + 4 = 16 characters.
  std::string line = "Atom " + vdl::Padded(label, 6).substr(0, 6) + " " +
                     vdl::Padded(species, 4).substr(0, 4);
  // Each value from its column (17, 31, 45, ...), never joined to the text
  // before it: a value of 14 columns or more keeps its digits.
  for (std::size_t k = 0; k < values.size(); ++k) {
    // Zero-based: 16, 30 and 44 stand for columns 17, 31 and 45.
    const std::size_t column = 16 + 14 * k;
    // Only ever lengthens the line; a resize to a smaller column would cut digits of the value
    // before it.
    if (line.size() < column) line.resize(column, ' ');
    // The species "FE+3" fills the head to its last column, so a value "0.25" gets a blank here
    // and starts in column 18 instead of 17.
    if (line.back() != ' ' && (values[k].empty() || values[k][0] != ' ')) line += ' ';
    line += values[k];
  }
  return vdl::Trimmed(line, vdl::Trim::Trailing);
}

std::vector<std::string> Vdf_Lines(int32_t l) {
  const Phase_Control& pc = Phase(l);
  const bool bvs = pc.Bvs_Word == "BVS";
  std::vector<std::string> out = {"!",
                                  vdl::Trimmed("Title  VDF-file generated from Quandrel for phase: " +
                                                   vdl::Trimmed(pc.Phase_Name, vdl::Trim::Trailing),
                                               vdl::Trim::Trailing),
                                  "!"};
  // The cell comes from the first pattern, also when the phase contributes to several.
  const int32_t n = 1;
  std::string cell = "Cell  ";
  for (int32_t j = 0; j < 6; ++j) {
    const int32_t code = Phase_Param_No(l, 6 + j, n);
    // A cell constant with a parameter number is read from VALX, the others from the constants
    // stored for the phase.
    const float v = code > 0 ? Arr.VALX(code) : Phase_Pat(l, n).Cell_Constants[static_cast<std::size_t>(j)];
    cell += " " + Cif_Value(v, Sigma_Of(code));
  }
  out.push_back(cell);
  out.emplace_back("!");
  const std::string symbol = vdl::Trimmed(pc.Spg_Symbol, vdl::Trim::Trailing);
  // Without a usable symbol the symmetry is given by listing the operators, one Symm line each.
  if (!symbol.empty() && symbol.find("unknown") == std::string::npos) {
    out.push_back("SpGR  " + symbol);
  } else {
    const auto& ops = pc.Spg.Operator_Texts;
    // Bounded by the number of stored texts too, since the multiplicity may be larger.
    for (int32_t k = 0; k < pc.Spg.General_Multiplicity && k < static_cast<int32_t>(ops.size()); ++k)
      out.push_back("Symm  " + vdl::Trimmed(ops[static_cast<std::size_t>(k)], vdl::Trim::Trailing));
  }
  out.emplace_back("!");
  if (pc.Nat > 0) {
    out.emplace_back("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
    const int32_t first = First_Atom(l);
    // The atoms of a phase stand together in one list shared by the phases, starting at
    // First_Atom.
    for (int32_t a = first; a < first + pc.Nat; ++a) {
      const Atom_Params& at = Atom(a);
      const std::string species = bvs ? Bvs_Species(pc, at) : at.Atom_Type;
      std::vector<std::string> v;
      for (int32_t k = 1; k <= 5; ++k)
        v.push_back(vdl::Trimmed(
            vdl::strings::Format_Value_Sigma(Atom_Value(a, k), Sigma_Of(Atom_Param_No(a, k)), 80),
            vdl::Trim::Trailing));
      out.push_back(Vdf_Atom_Line(at.Atom_Label, species, v));
    }
    out.emplace_back("!");
  }
  out.emplace_back("!   Valenz instructions ");
  // The same test on Jdi decides in Calc_Distances_BVS whether the restraints file is asked for;
  // keep the two in step.
  if (pc.Jdi != 4) {
    out.emplace_back("DISTANCE ");
    out.emplace_back("RESTRAINTS ");
  }
  // The eight-column field brings its own leading blanks, which separate the numbers: 3.5 and 4
  // give "  3.5000  4.0000".
  const auto f84 = [](float x) {
    const auto r = records::Write_Formatted("(f8.4)", {x});
    return r.empty() ? std::string() : r.front();
  };
  out.push_back("DMAX " + f84(pc.Max_Dst_Dist) + f84(pc.Max_Dst_Ang));
  out.push_back("TOL  " + f84(pc.Bvs_Tolerance));
  return out;
}

// Until the .dis file is open, failures return directly. After that, each exit goes through
// finish, which closes the report units.
bool Calc_Distances_BVS(int32_t l) {
  namespace bv = vdl::bond_valence;
  namespace geo = vdl::geometry;
  namespace sio = vdl::structure_io;
  const Scoped_Tolerance tolerance;
  const Phase_Control& pc = Phase(l);
  const bool restraints = pc.Jdi != 4;
  const std::string base = Distance_Base_Name(l);
  const std::string restraints_file = "VDLO_Restraints_" + std::to_string(l) + ".tpcr";
  // Eight is the length of "_dis.cif", the longest ending added to the base name, so a base of up
  // to 248 characters passes.
  if (base.size() + 8 > Max_Name) {
    console::Print_Message_Con(" => The job code is too long for the distance files of phase " +
                               std::to_string(l) + ": no calculation of distances/angles/BVS");
    return false;
  }
  const std::string vdf = base + ".vdf";
  // A symmetry-mode phase is not written here: the reader takes the .vdf that already stands under
  // this name.
  if (std::abs(pc.Jbt) != Abs_Jbt_Modes && !Write_Lines_File(vdf, Vdf_Lines(l))) return false;

  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  vdl::atoms::Atom_List atoms;
  sio::File_Lines lines;
  // The text of the file is also returned in lines, for the echo in the report further down.
  sio::Read_Crystal_Structure(vdf, cell, group, atoms, std::string_view("vdf"), std::nullopt, nullptr,
                              &lines);
  if (sio::Err_Formats) {
    console::Print_Message_Con(sio::Err_Formats_Mess);
    records::Write_Record(Listing_Unit, "");
    records::Write_Record(Listing_Unit, " => " + vdl::Trimmed(sio::Err_Formats_Mess, vdl::Trim::Trailing));
    records::Write_Record(Listing_Unit, " => PROGRAM VALENZ finished in error!");
    records::Write_Record(Listing_Unit, "");
    return false;
  }
  const std::string dis = base + ".dis";
  if (!Open_Replace(Dis_Unit, dis)) {
    records::Write_Record(Listing_Unit,
                          " => Error opening the file: " + dis + "," +
                              " probably there are two instances of the program running simultaneuously");
    records::Write_Record(Listing_Unit, " => No calculation of distances/angles/BVS have been performed ");
    return false;
  }
  records::Mark_Report(Dis_Unit);
  const std::string dis_cif = base + "_dis.cif";
  // The CIF file is opened only under these three values. If that fails, with_cif is false and the
  // calculation goes on without the CIF loops.
  const bool with_cif = (Pcr.JCIL == -1 || Pcr.JCIL == -4 || Pcr.JCIL == -5) &&
                        Open_Replace(Dis_Cif_Unit, dis_cif);
  if (with_cif) {
    // Its items make one data block, named by the phase.
    std::set<std::string> used;
    records::Write_Record(Dis_Cif_Unit, "data_" + Cif_Block_Name(pc.Phase_Name, l, used));
  }
  bool ok = true;
  // The write stands before "&& ok" so that later lines are still written after a failure, while
  // ok stays false once it has turned false.
  auto put = [&](const std::string& s) { ok = records::Write_Record(Dis_Unit, s) == 0 && ok; };
  for (const char* s : {"", "", "                      ==============================",
                        "                      ====== PROGRAM VALENZ ======",
                        "                      ==============================",
                        "    ***********************************************************************",
                        "    * Distances, angles and Bond-Valence Sums from  *.vdf or *.cif files  *",
                        "    ***********************************************************************", "",
                        "            (TMV - KLX, version: February 2010, bound to Quandrel )", "", "",
                        " => Content of the Quandrel generated VDF file: "})
    put(s);
  for (const std::string& s : lines.Lines) put(std::string(9, ' ') + vdl::Trimmed(s, vdl::Trim::Trailing));
  put("");
  ok = records::Write_Formatted(
           Dis_Unit, "(a,i9,f10.3)",
           {" => PARVAL (Numfile/Temperature): ", Seq_File_Count + 1, Pattern(1).TSAMP}) == 0 &&
       ok;
  put("");
  vdl::cell::Write_Crystal_Cell(cell, Dis_Unit);
  vdl::symmetry::Write_SpaceGroup(group, Dis_Unit, true);
  vdl::atoms::Write_Atom_List(atoms, std::nullopt, Dis_Unit);

  // True needs three things: the result passed in, each checked write, and the close of the .dis
  // file, where buffered output can still fail. The close of the CIF file does not count.
  auto finish = [&](bool result) {
    const bool closed = records::Close(Dis_Unit) == 0;
    if (with_cif) records::Close(Dis_Cif_Unit);
    if (!closed || !ok) console::Print_Message_Con(" => Error writing the file: " + dis);
    return result && closed && ok;
  };
  const bool bvs = pc.Bvs_Word == "BVS";
  bv::Atom_Species_List species;
  if (bvs) {
    if (atoms.N_Atoms > 0) {
      // The room must exist before the copy, because std::copy does not enlarge its destination.
      bv::Allocate_Atom_Species_List(atoms.N_Atoms, species);
      std::copy(atoms.Atoms.begin(), atoms.Atoms.begin() + atoms.N_Atoms, species.Atoms.begin());
    }
    bv::Set_Species_List(species, group.General_Multiplicity, pc.Bvs_Tolerance);
    // The table is built from the species list, so it is skipped when the list has failed; one
    // branch below then reports either failure.
    if (!bv::Err_Bond_Valence) bv::Set_BVS_Table(species);
    if (bv::Err_Bond_Valence) {
      Stopped_In_Error(Dis_Unit, bv::Err_Bond_Valence_Mess);
      console::Print_Message_Con(vdl::Trimmed(bv::Err_Bond_Valence_Mess, vdl::Trim::Trailing));
      console::Print_Message_Con(" => No distances/angles/BVS of phase " + std::to_string(l) + ", see " +
                                 dis);
      bv::Deallocate_Atom_Species_List(species);
      return finish(false);
    }
  }
  if (restraints) {
    geo::Restraint_Options o;
    o.Restraints_Unit = Restraints_Unit;
    o.Restraints_File = restraints_file;
    if (with_cif) o.Cif_Unit = Dis_Cif_Unit;
    geo::Write_Distances_And_Restraints(pc.Max_Dst_Dist, pc.Max_Dst_Ang, cell, group, atoms, Dis_Unit, o);
  } else {
    // Jdi 4 passes neither a unit nor options, so no restraints file or CIF loop is requested.
    geo::Write_Distances_And_Restraints(pc.Max_Dst_Dist, pc.Max_Dst_Ang, cell, group, atoms);
  }
  // Frees the unit if the library left it connected, so that the next phase can open its own
  // restraints file on it.
  if (records::Is_Connected(Restraints_Unit)) records::Close(Restraints_Unit);
  // A geometry error is only reported: the bond-valence sums still follow, and the return value
  // does not change.
  if (geo::Err_Geometry) {
    put("");
    put(vdl::Padded(geo::Err_Geometry_Mess, 150).substr(0, 150));
    console::Print_Message_Con(geo::Err_Geometry_Mess);
  }
  if (bvs) {
    bv::Calc_BVS(species, Dis_Unit, std::nullopt, {}, base);
    // The flag is copied before the list is released, so the result does not depend on what the
    // library does with it afterwards.
    const bool failed = bv::Err_Bond_Valence;
    if (failed) {
      put("");
      put(vdl::Padded(bv::Err_Bond_Valence_Mess, 150).substr(0, 150));
      console::Print_Message_Con(vdl::Trimmed(bv::Err_Bond_Valence_Mess, vdl::Trim::Trailing));
    }
    bv::Deallocate_Atom_Species_List(species);
    return finish(!failed);
  }
  return finish(true);
}

}  // namespace qd::final_output
