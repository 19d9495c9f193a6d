// Valenz's run: the names, the input and its listing, the charge balance,
// the job keywords, the distances, then the bond-valence sums or a map.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>

#include "platform/records/file_outcomes.hpp"
#include "platform/records/records.hpp"
#include "valenz/run/run.hpp"
#include "vdl/atoms/listings.hpp"
#include "vdl/bond_valence/bvs.hpp"
#include "vdl/bond_valence/energy_tables.hpp"
#include "vdl/bond_valence/maps.hpp"
#include "vdl/bond_valence/pair_tables.hpp"
#include "vdl/bond_valence/tables.hpp"
#include "vdl/cell/cell_records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/geometry/distance_listing.hpp"
#include "vdl/geometry/state.hpp"
#include "vdl/messages/questions.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/numerics/state.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/structure_io/cif_writer.hpp"
#include "vdl/structure_io/line_place.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/structure_io/structure_file.hpp"
#include "vdl/structure_io/vdf_writer.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/listings.hpp"

namespace valenz::run {

namespace {

namespace msg = vdl::messages;
namespace bv = vdl::bond_valence;

// Grid divisions of a map along one axis (256^3 points hold 64 MB of reals).
constexpr int32_t Max_Map_Divisions = 256;
constexpr std::string_view Finished_In_Error = " => PROGRAM VALENZ finished in error!";

const std::vector<std::string> Banner = {
    "                      ==============================",
    "                      ====== PROGRAM VALENZ ======",
    "                      ==============================",
    "    ***********************************************************************",
    "    * Distances, angles and Bond-Valence Sums from  *.vdf or *.cif files  *",
    "    *     Calculation of BVS and Bond-Valence Energy Landscape maps       *",
    "    ***********************************************************************",
    ""};

void Screen(std::string_view line) { msg::Write_Line(6, line); }
void Listing(std::string_view line) { (void)records::Write_Record(Listing_Unit, line); }
void Both(std::string_view line) {
  Screen(line);
  Listing(line);
}
std::string F(std::string_view format, std::initializer_list<records::Item> items) {
  return records::Formatted_Text(format, items);
}

// The state of one run.
struct Run {
  std::string stem, code;
  std::string folder;  // the input's folder ("" for the current one): the outputs go there
  std::string out;     // folder + code
  bool from_cif = false;
  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  vdl::atoms::Atom_List atoms;
  vdl::structure_io::File_Lines lines;
  bv::Atom_Species_List species;
  Job_Settings job;
  bool charges = true;
  std::string uncharged;  // the first atom without a charge
  std::string input;      // the structure file read
};

bool Map_Asked(const Job_Settings& job) { return job.bvs_map || job.bvel_map; }

// A name from the job file may only name a file of the working folder.
bool Stays_Here(std::string_view name) {
  return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

// A CIF data block's name is one word: the title with its blanks as "_",
// the job code without a title.
std::string Block_Name(std::string_view title, const std::string& code) {
  std::string name = vdl::Trimmed(title, vdl::Trim::Both);
  if (name.empty()) return code;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

int Stop_In_Error(std::string_view message, bool listing) {
  Screen("");
  Screen(message);
  Screen(Finished_In_Error);
  Screen("");
  if (listing) {
    Listing("");
    Listing(message);
    Listing(Finished_In_Error);
  }
  // The run's end keeps every file it had not finished.
  return 1;
}

// With charges given, a bond-valence sum pairs cations (positive) with
// anions (negative): charges all of one sign (a cation written with a minus)
// give no pair at all. The message, or "" when both signs are there.
std::string One_Sign_Only(const Run& r) {
  if (!r.charges) return "";
  const auto n = static_cast<std::size_t>(std::max(r.atoms.N_Atoms, 0));
  bool plus = false, minus = false;
  for (std::size_t a = 0; a < n; ++a) (r.atoms.Atoms[a].Charge > 0.0f ? plus : minus) = true;
  if (plus == minus || n == 0) return "";
  const vdl::atoms::Atom& first = r.atoms.Atoms[0];
  return " => Every atom has a " + std::string(plus ? "positive" : "negative") + " charge (" +
         std::string(vdl::Used(first.Label)) + ": " + F("(f6.2)", {first.Charge}) +
         "): bond-valence sums need cations (positive) and anions (negative)";
}

void Check_Charges(Run& r) {
  const auto n = static_cast<std::size_t>(std::max(r.atoms.N_Atoms, 0));
  for (std::size_t a = 0; a < n; ++a)
    if (std::fabs(r.atoms.Atoms[a].Charge) <= 0.001f) {
      r.charges = false;
      r.uncharged = vdl::Used(r.atoms.Atoms[a].Label);
      return;
    }
  float plus = 0.0f, minus = 0.0f;
  for (std::size_t a = 0; a < n; ++a) {
    const float q = r.atoms.Atoms[a].Charge * r.atoms.Atoms[a].Occ;
    (r.atoms.Atoms[a].Charge > 0.0f ? plus : minus) += q;
  }
  const float q = plus + minus;
  Listing("");
  Listing(F("(a,f10.4)", {" => Weighted positive charge of the asymmetric unit: ", plus}));
  Listing(F("(a,f10.4)", {" => Weighted negative charge of the asymmetric unit: ", minus}));
  Listing(F("(a,f10.4)", {std::fabs(q) > 0.1f
                              ? " => WARNING!! Electro-neutrality is not satisfied (q > 0.1), total charge: "
                              : " => Electro-neutrality satisfied (q <= 0.1), total charge: ",
                          q}));
}

bool Distances(Run& r) {
  const Job_Settings& j = r.job;
  namespace geo = vdl::geometry;
  geo::Restraint_Options o;
  std::optional<int> unit;
  if (j.restr) {
    if (!j.restr_file.empty()) {
      Screen(j.restr_file + "   => rdmax,ramin: " + records::Write_List({j.rdmax, j.ramin}));
      o.Restraints_File = r.folder + j.restr_file;
    } else {
      o.Restraints_File = r.folder + std::string(geo::Default_Restraints_File);
    }
    o.Restraints_Unit = Restraints_Unit;
    o.Restraint_Distance_Limit = j.rdmax;
    o.Restraint_Angle_Limit = j.ramin;
    unit = Listing_Unit;
  } else if (j.distan) {
    unit = Listing_Unit;
  }
  geo::Write_Distances_And_Restraints(j.dmax, j.dangl, r.cell, r.group, r.atoms, unit, o);
  if (!geo::Err_Geometry) return true;
  const std::string m(vdl::Used(geo::Err_Geometry_Mess));
  Listing("");
  Listing(m);
  Screen("");
  Screen(m);
  return false;
}

// Where the VDF file gives the atom without a charge: " (file, line n: ...)",
// or "" for a CIF or an atom of no line found.
std::string Uncharged_Line(const Run& r) {
  if (r.from_cif || r.uncharged.empty()) return "";
  const std::size_t at = vdl::structure_io::Atom_Line(r.lines, r.uncharged);
  if (at == 0) return "";
  return " (" + r.input + ", line " + std::to_string(at) +
         ": its Charge (value 7) is 0 or not given, and its species gives none)";
}

bool Build_Species_List(Run& r) {
  const Job_Settings& j = r.job;
  const int32_t n = std::max(r.atoms.N_Atoms, 0);
  const bool map = Map_Asked(j);
  bv::Allocate_Atom_Species_List(map ? n + 1 : n, r.species);
  for (int32_t a = 0; a < n; ++a)
    r.species.Atoms[static_cast<std::size_t>(a)] = r.atoms.Atoms[static_cast<std::size_t>(a)];
  if (map) {
    vdl::atoms::Atom& t = r.species.Atoms[static_cast<std::size_t>(n)];
    t.Label = std::string(vdl::Used(j.test_species));
    t.Chem_Symbol = j.test_symbol;
    t.Scatt_Symbol = std::string(vdl::Used(j.test_species));
    t.Charge = j.test_charge;
  }
  bv::Set_Species_List(r.species, r.group.General_Multiplicity, j.tol, j.bvel_map, j.bvel_map && j.softbvs);
  if (!bv::Err_Bond_Valence) return true;
  // The atom's line is named where the file gives it.
  (void)Stop_In_Error(
      "    Species on list: " + std::string(vdl::Used(bv::Err_Bond_Valence_Mess)) + Uncharged_Line(r), true);
  return false;
}

void List_BVEL_Parameters(const Run& r) {
  const bv::Atom_Species_List& s = r.species;
  const bv::BVEL_Pair_Table_Type& t = bv::BVEL_Pair_Table;
  Listing("");
  Listing(
      " Bond-Valence Energy parameters (D0,Rmin,alpha) for Morse Potential:  D0*[{exp(alpha(dmin-d))-1}^2-1]");
  Listing("   (data read from internal table, provided by the user or calculated from softBVS parameters)");
  Listing("");
  if (r.job.softbvs) {
    Listing(" Morse parameters D0 and Rmin calculated from softBVS parameters");
    Listing("");
  }
  auto name = [&](int32_t i) {
    return vdl::Padded(vdl::Fit(s.Species[static_cast<std::size_t>(i - 1)], 4), 4);
  };
  auto radius = [&](int32_t i) { return s.Radii[static_cast<std::size_t>(i - 1)]; };
  for (int32_t i = 1; i <= s.Num_Cations; ++i)
    for (int32_t j = 1; j <= s.Num_Anions; ++j) {
      const int32_t k = s.Num_Cations + j;
      const int32_t ref = bv::BV_Pair_Ref.Order >= std::max(i, k) ? bv::BV_Pair_Ref(i, k) : 0;
      const std::string_view text = ref >= 0 && static_cast<std::size_t>(ref) < bv::BV_References.size()
                                        ? bv::BV_References[ref]
                                        : "Unknown";
      Listing(F("(a,i3,a,a,a,i3,a,a)", {"   Type", i, ": ", name(i), " with type", k, ": ", name(k)}));
      Listing(F("(a,f9.5,a,f9.5,a,f9.5)",
                {"    D0  =", t.D0(i, k), "       Rmin =", t.Rmin(i, k), "  Alpha =", t.Alpha(i, k)}));
      Listing(F("(a,f9.5,a,f9.5,a,f9.5,a)", {"  Av. Coord.=", t.Av_Coord(i, k), "    R0  =", t.R0(i, k),
                                             "   R-cutoff =", t.R_Cutoff(i, k),
                                             "   => Reference: " + vdl::Trimmed(text, vdl::Trim::Both)}));
      Listing(F("(a,a,a,f6.3,a,a,a,a,f6.3,a)", {"   Cation (Eff. radius): ", name(i), "(", radius(i), ")   ",
                                                "   Anion  (Eff. radius): ", name(k), "(", radius(k), ")"}));
      Listing("");
    }
}

bool Bond_Valence_Stage(Run& r) {
  const Job_Settings& j = r.job;
  const std::string species(vdl::Used(j.test_species));
  if (j.bvel_map) {
    Listing("");
    Listing("    ---------------------------------------------------");
    Listing("       Calculation of Bond-Valence Energy Landscape Map");
    Listing("    ---------------------------------------------------");
    Listing("");
    if (j.bvelpar.empty())
      bv::Set_BVEL_Table(r.species, std::nullopt, {}, j.softbvs);
    else
      bv::Set_BVEL_Table(r.species, static_cast<int32_t>(j.bvelpar.size()), j.bvelpar, j.softbvs);
    if (!bv::Err_Bond_Valence) List_BVEL_Parameters(r);
  } else if (j.bvpar.empty()) {
    bv::Set_BVS_Table(r.species, std::nullopt, {}, j.softbvs);
  } else {
    bv::Set_BVS_Table(r.species, static_cast<int32_t>(j.bvpar.size()), j.bvpar, j.softbvs);
  }
  if (bv::Err_Bond_Valence) {
    (void)Stop_In_Error("    Setting Table: " + std::string(vdl::Used(bv::Err_Bond_Valence_Mess)), true);
    return false;
  }
  const float volume = r.cell.Direct_Volume;
  const std::optional<bool> layout = j.outmap ? std::optional<bool>(j.gfou) : std::nullopt;
  // The map files name the group on their SPGR line, by which the map
  // viewer builds it again: a group of Symm lines goes by the symbol of the
  // group its operators build, as in the CIF.
  const vdl::symmetry::Space_Group map_group = vdl::symmetry::Named_Group(r.group);
  if (j.bvs_map) {
    Listing("");
    Listing("    ----------------------------------------------------------");
    Listing("       Calculation of Bond-Valence Map with softBVS parameters");
    Listing("    ----------------------------------------------------------");
    Listing("");
    Listing("");
    Listing(F("(a,f10.4,a)", {" => Global distance cutoff:", j.drmax, " angstroms"}));
    if (j.delta > 0.001f) {
      float vol = 0.0f;
      bv::Make_BVS_Map(r.species, map_group, r.cell, r.out, j.na, j.nb, j.nc, species, j.drmax, j.delta,
                       &vol);
      Listing(F("(a,f10.4,a)", {" => Delta (Output for valence +/- delta):", j.delta, " valence units"}));
      Listing(
          F("(a,f10.4,a)", {" => Available volume for ion mobility in the unit cell:", vol, " angstroms^3"}));
      Listing(F("(a,f10.2,a)",
                {" => Volume  fraction for ion mobility in the unit cell:", 100.0f * vol / volume, " %"}));
    } else {
      bv::Make_BVS_Map(r.species, map_group, r.cell, r.out, j.na, j.nb, j.nc, species, j.drmax);
    }
  } else if (j.bvel_map) {
    Listing("");
    Listing(F("(a,f10.4,a)", {" => Global distance cutoff:", j.drmax, " angstroms"}));
    if (j.delta > 0.01f) {
      bv::BVEL_Statistics st;
      st.Delta = j.delta;
      bv::Make_BVEL_Map(r.species, map_group, r.cell, r.out, j.na, j.nb, j.nc, species, j.drmax, &st, layout);
      Listing("");
      Listing(F("(a,f10.4,a)", {" => Value of Delta (for volume calculation) :", j.delta, " eV"}));
      Listing(F("(a,f10.4,a)", {" => Available volume for ion mobility in the unit cell:", st.Avail_Volume,
                                " angstroms^3"}));
      Listing(F("(a,f10.2,a)", {" => Volume  fraction for ion mobility in the unit cell:",
                                100.0f * st.Avail_Volume / volume, " %"}));
      Listing(F("(a,f10.4)", {" => Minum Energy (in eV):", st.Emin}));
      Listing(F("(a,i8)", {" => Number of pixels with Emin < Energy < Emin+Delta: ", st.Npix}));
    } else {
      bv::Make_BVEL_Map(r.species, map_group, r.cell, r.out, j.na, j.nb, j.nc, species, j.drmax, nullptr,
                        layout);
    }
  } else {
    bv::Calc_BVS(r.species, Listing_Unit, std::nullopt, {}, r.out);
  }
  return true;
}

bool Write_Scene(const Run& r) {
  std::vector<std::string> warnings;
  const std::vector<std::string> lines = Vesta_Scene_Lines(r.job, r.code, r.atoms.N_Atoms, warnings);
  for (const std::string& w : warnings) Both(w);
  constexpr int Scene_Unit = 4;
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (records::Open(Scene_Unit, r.out + "_str.vesta", o) != records::Ok) {
    Both(" => The VESTA file " + r.code + "_str.vesta cannot be created");
    return false;
  }
  for (const std::string& l : lines) (void)records::Write_Record(Scene_Unit, l);
  records::Close(Scene_Unit);
  return true;
}

bool Open_Write(int unit, const std::string& name) {
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  return records::Open(unit, name, o) == records::Ok;
}

}  // namespace

namespace {

// The banner, the input (the CIF read, with a VDF file made from it, or
// the lines of the VDF file), the cell, the group and the atoms in the
// listing. False when the VDF file cannot be created.
bool Write_Input_Listing(Run& r) {
  Listing("");
  Listing("");
  for (const std::string& l : Banner) Listing(l);
  Listing("");
  Listing(" ");
  Listing("");
  if (r.from_cif) {
    Listing(" => Data obtained from CIF file: " + r.stem + ".cif");
    Listing("");
    if (Open_Write(Vdf_Unit, r.folder + "VDF_file.vdf")) {
      (void)records::Write_Record(Vdf_Unit, "Title  VDF-file generated from CIF file: " + r.stem + ".cif");
      vdl::structure_io::Write_VDF(Vdf_Unit, r.cell, r.group, r.atoms);
      records::Close(Vdf_Unit);
      Screen(" => A VDF-file has been generated from CIF -> VDF_file.vdf");
      Screen("    This file may be used to add instructions for VALENZ");
    } else {
      return false;
    }
  } else {
    Listing(" => Content of the input file: ");
    Listing("");
    for (const std::string& l : r.lines.Lines) Listing(std::string(10, ' ') + l);
  }
  Listing(" ");
  Listing("");
  vdl::cell::Write_Crystal_Cell(r.cell, Listing_Unit);
  vdl::symmetry::Write_SpaceGroup(r.group, Listing_Unit, true);
  vdl::atoms::Write_Atom_List(r.atoms, std::nullopt, Listing_Unit);
  return true;
}

// The job's settings from its keywords (a CIF asks for the distances only);
// an exit status when the job is refused: an unknown keyword, charges of
// one sign, a restraints file outside the working folder, two maps or a
// wrong map line.
std::optional<int> Refused_Job(Run& r, const std::string& input) {
  Job_Settings& j = r.job;
  j.tol = 30.0f;
  if (r.from_cif) {
    j.distan = true;
  } else {
    if (const std::string twice = Repeated_Job_Line(r.lines, input); !twice.empty())
      return Stop_In_Error(twice, true);
    Read_Job_Keywords(r.lines, j, input);
    for (const std::string& l : j.refused) Both(l);
    if (!j.refused.empty())
      return Stop_In_Error(" => The job file " + input + " is not read as written", true);
    if (j.bvs_map) j.softbvs = true;
    std::size_t at = 0;
    if (const std::string word = Misspelt_Keyword(r.lines, at); !word.empty())
      return Stop_In_Error(" => " + input + ", line " + std::to_string(at) + ": unknown keyword " + word,
                           true);
  }
  if (const std::string odd = One_Sign_Only(r); !odd.empty()) return Stop_In_Error(odd, true);
  for (const std::string& d : j.dropped) Both(" => Only 15 lines of each kind are used; left out: " + d);
  if (!j.restr_file.empty() && !Stays_Here(j.restr_file))
    return Stop_In_Error(" => The restraints file " + j.restr_file +
                             " is not a file of the working folder (no folder or \"..\" in its name)",
                         true);
  if (j.bvs_map && j.bvel_map)
    return Stop_In_Error(
        " => A job asks for one map: MAP (bond-valence sum) or BVEL (energy landscape), not both", true);
  if (Map_Asked(j) &&
      (j.na < 1 || j.nb < 1 || j.nc < 1 || j.na > Max_Map_Divisions || j.nb > Max_Map_Divisions ||
       j.nc > Max_Map_Divisions || !std::isfinite(j.drmax) || !(j.drmax > 0.0f)))
    return Stop_In_Error(" => The map line needs 1 to " + std::to_string(Max_Map_Divisions) +
                             " divisions along each axis and a positive distance cutoff",
                         true);
  return std::nullopt;
}

}  // namespace

int Valenz_Main(const std::vector<std::string>& args) {
  Screen("");
  Screen("");
  for (const std::string& l : Banner) Screen(l);
  Screen("");
  Screen("");
  vdl::numerics::Set_Numerics_Tolerance(0.001f);
  Run r;
  if (!args.empty()) {
    r.stem = Input_Stem(args[0]);
  } else {
    if (!msg::Ask_Code(" => Code of the file xx.vdf(cif) (give xx): ", r.stem)) return 1;
  }
  if (r.stem.empty()) return 0;
  r.code = Output_Code(r.stem);
  if (r.code.empty()) {
    Screen(" => No file name in: " + r.stem);
    return 1;
  }
  r.folder = vdl::strings::Split_File_Name(r.stem).folder;
  r.out = r.folder + r.code;
  std::string input;
  if (records::File_Exists(r.stem + ".vdf")) {
    input = r.stem + ".vdf";
  } else if (records::File_Exists(r.stem + ".cif")) {
    input = r.stem + ".cif";
    r.from_cif = true;
  } else {
    Screen(" File: " + r.stem + ".vdf (or .cif) does'nt exist!");
    return 1;
  }
  r.input = input;
  const std::clock_t start = std::clock();
  vdl::structure_io::Read_Crystal_Structure(input, r.cell, r.group, r.atoms,
                                            r.from_cif ? std::string_view("CIF") : std::string_view("VDF"),
                                            std::nullopt, nullptr, &r.lines);
  if (vdl::structure_io::Err_Formats) {
    // The reader names the file, the line and the field.
    Screen(vdl::Used(vdl::structure_io::Err_Formats_Mess));
    Screen("");
    Screen(Finished_In_Error);
    return 1;
  }
  if (!Open_Write(Listing_Unit, r.out + ".bvs")) {
    Screen(" => The listing file " + r.code + ".bvs cannot be created");
    return 1;
  }
  // The run's account: a run that fails ends it with why.
  records::Mark_Listing(Listing_Unit);
  if (!Write_Input_Listing(r))
    return Stop_In_Error(
        " => The file " + r.folder + "VDF_file.vdf cannot be created: " + records::Open_Failure_Reason(),
        true);
  Check_Charges(r);
  if (const std::optional<int> refused = Refused_Job(r, input)) return *refused;
  const Job_Settings& j = r.job;
  // The scene file imports this CIF whatever the input was.
  if (!vdl::structure_io::Write_Cif_Template(r.out + "_gen.cif", 2, Block_Name(j.title, r.code), r.cell,
                                             r.group, r.atoms))
    return Stop_In_Error(
        " => The file " + r.out + "_gen.cif cannot be written: " + records::Open_Failure_Reason(), true);
  if (!Distances(r)) return 1;
  if (j.vdist) Calc_Bond_Distributions(r.atoms, j.dmax, Listing_Unit);
  if (r.charges || j.vdist || Map_Asked(j)) {
    if (!Build_Species_List(r)) return 1;
  }
  if (j.vdist) Calc_Polyhedra_Distortion(r.species, r.group, r.cell, Listing_Unit);
  if (r.charges) {
    if (!Bond_Valence_Stage(r)) return 1;
  } else {
    Listing("");
    Listing(" => Bond-Valence calculations imposible: ionic charges must be provided!");
  }
  // A sum or map that could not be made or written (its file protected, an
  // atom without its species) ends the run in error.
  if (bv::Err_Bond_Valence)
    return Stop_In_Error(" => " + std::string(vdl::Used(bv::Err_Bond_Valence_Mess)), true);
  // A CIF is read for its bond valences: without the charges of its atoms
  // there are none, and the run says why.
  if (r.from_cif && !r.charges)
    return Stop_In_Error(" => The atom " + r.uncharged + " of " + input +
                             " has no charge: bond valences need the charge of every atom, given by its type"
                             " symbol (Ti4+, O2-) or by _atom_type_oxidation_number",
                         true);
  std::vector<std::string> written;
  if (r.charges) {
    if (j.bvs_map)
      written.push_back(" => Bond Valence Map in File: " + r.out + ".map");
    else if (j.bvel_map)
      // The file the landscape is in: its text map when OUTMAP asks for
      // one, else its grid (no "_bvel.map" is ever written).
      written.push_back(" => Bond Valence Energy Landscape in File: " + r.out +
                        (j.outmap ? ".map" : "_bvel.pgrid"));
    else
      written.push_back(" => Summary of BVS in File: " + r.out + "_sum.bvs");
  }
  if (Map_Asked(j) && Write_Scene(r)) written.push_back(" => VESTA File: " + r.out + "_str.vesta");
  const auto sec = static_cast<float>(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
  const std::string cpu = F("(a,f8.4,a)", {" => CPU-time: ", sec, " seconds"});
  for (const std::string& w : written) Listing(w);
  Listing("");
  Listing(" => Normal End of: PROGRAM VALENZ ");
  Listing(cpu);
  bv::Deallocate_Atom_Species_List(r.species);
  // Every output closed first: a file that could not be written is no
  // normal end.
  if (msg::Report_Write_Failures(0) != 0) {
    Screen(Finished_In_Error);
    return 1;
  }
  Screen("");
  Screen(" => Normal End of: PROGRAM VALENZ ");
  Screen(" => Global results in File: " + r.out + ".bvs");
  for (const std::string& w : written) Screen(w);
  Screen(cpu);
  return 0;
}

}  // namespace valenz::run
