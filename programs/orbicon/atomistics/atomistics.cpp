// The atomistics menu and its four options.
#include "orbicon/atomistics/atomistics.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "orbicon/console/console.hpp"
#include "platform/records/records.hpp"
#include "vdl/atoms/listings.hpp"
#include "vdl/cell/cell_records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/structure_io/structure_file.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/listings.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "vdl/symmetry/state.hpp"

namespace orbicon::atomistics {

namespace con = orbicon::console;
namespace sym = vdl::symmetry;
using sym::Vec3R;

namespace {

// Starts a fresh page for an option: the common title, the caption under it, a rule of as many
// equals signs as asked for, then the line that says what follows. The screen is cleared first, so
// anything the user still has to read needs a pause before this call.
void Head(std::string_view under, int rule, std::string_view what) {
  con::Clear_Screen();
  con::Lines(
      {" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", under, " " + std::string(rule, '='), what, " "});
}

std::string F(std::string_view format, float v) { return records::Formatted_Text(format, {v}); }
std::string F3(std::string_view format, const Vec3R& v) {
  return records::Formatted_Text(format, {v[0], v[1], v[2]});
}

// The root of the sum of squares, which is a true length only for Cartesian components; fractional
// ones have to go through Get_Cart_Vector first. The products are taken in double so that little
// is lost before callers round to float.
double Length(const Vec3R& v) {
  return std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                   static_cast<double>(v[2]) * v[2]);
}

}  // namespace

// Each option runs to its end and returns here, where the loop draws the menu again. An empty
// answer or 0 leaves; an answer that matches no option just brings the menu back.
void Atomistic_Menu() {
  for (;;) {
    con::Clear_Screen();
    con::Lines(
        {" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Atomistic Calculations ",
         " " + std::string(30, '='), " ", " ", " [0] Back...", " ", " [1] Multiplicity of an atom position",
         " [2] Read a VDF or CIF file to load a crystal structure", " [3] Show current structure information",
         " [4] Calculate Ionic Dipolar moment & polarisation of a symmetrized single unit cell", " "});
    const std::string a = con::Menu_Answer(4);
    if (a.empty() || a == "0") return;
    if (a == "1") Position_Multiplicity_Occupancy();
    if (a == "2") Read_Structure_File();
    if (a == "3") Show_Current_Structure();
    if (a == "4") Ionic_Polarisation();
  }
}

// Asks until a file has been read or the name is left empty. A bad name, an absent file and a
// reading error each show their message, wait, and ask again.
void Read_Structure_File() {
  for (;;) {
    Head("     Atomistic Calculations ", 32, " Reading a VDF or CIF file ...");
    const std::string name = con::Adjusted(con::Ask(" => Enter the full name of the file: ", 256));
    if (name.empty()) return;
    std::string kind;
    // The kind is taken from the name alone, by a case-sensitive search anywhere in it: "MNO.CIF"
    // is refused, and a name holding both endings counts as CIF.
    if (name.find(".cif") != std::string::npos) {
      kind = "CIF";
    } else if (name.find(".vdf") != std::string::npos) {
      kind = "VDF";
    } else {
      con::Line(" => Illegal File name: " + name);
      con::Pause();
      continue;
    }
    if (!records::File_Exists(name)) {
      con::Line(" => File: " + name + "  does not exist!");
      con::Pause();
      continue;
    }
    vdl::structure_io::Read_Crystal_Structure(name, Structure_Cell, Structure_Group, Structure_Atoms, kind);
    // The reader returns no status; it reports failure through this flag and its message, so the
    // flag has to be looked at before the structure is put to use.
    if (vdl::structure_io::Err_Formats) {
      con::Line(vdl::Used(vdl::structure_io::Err_Formats_Mess));
      con::Pause();
      continue;
    }
    con::Line(" => File: " + name + " successfully read!");
    // Opens Show_Current_Structure and Ionic_Polarisation, which both turn the user away while
    // this is false.
    Structure_Loaded = true;
    // The totals outlive the call, so they start from zero for each file; otherwise a second file
    // would add its charges to those of the first.
    Positive_Charge_Total = 0.0F;
    Negative_Charge_Total = 0.0F;
    for (int32_t i = 0; i < Structure_Atoms.N_Atoms; ++i) {
      const vdl::atoms::Atom& at = Structure_Atoms.Atoms[static_cast<std::size_t>(i)];
      // The list holds one entry for each independent atom, so its charge counts as often as its
      // multiplicity says: a charge of +2 with multiplicity 4 adds 8 to the positive total.
      const float share = static_cast<float>(at.Multiplicity);
      if (at.Charge > 0.01F) {
        Positive_Charge_Total += share * at.Charge;
      } else {
        Negative_Charge_Total += share * std::fabs(at.Charge);
      }
    }
    con::Pause();
    return;
  }
}

void Show_Current_Structure() {
  Head("     Atomistic Calculations ", 32, " Showing Cell, Space Group and Atom positions ...");
  if (!Structure_Loaded) {
    con::Lines({"", " => A CIF or VDF file must read before using this option! ", ""});
    con::Pause();
    return;
  }
  con::Lines({"", " => UNIT CELL information: ", ""});
  vdl::cell::Write_Crystal_Cell(Structure_Cell);
  // A pause closes each of the three pages, as the clearing that follows would wipe the cell
  // before it could be read.
  con::Pause();
  con::Clear_Screen();
  con::Lines({"", " => SPACE GROUP information: ", ""});
  sym::Write_SpaceGroup(Structure_Group, std::nullopt, true);
  con::Pause();
  con::Clear_Screen();
  con::Lines({"", " => ATOMS information: ", ""});
  vdl::atoms::Write_Atom_List(Structure_Atoms, 1);
  con::Line("");
  con::Line(" => Total positive charge per unit cell: " + F("(f8.4)", Positive_Charge_Total));
  // The total is kept as a magnitude, so the sign is put back for the listing.
  con::Line(" => Total negative charge per unit cell: " + F("(f8.4)", -Negative_Charge_Total));
  con::Line("");
  con::Pause();
}

// Two nested loops: the outer one asks for a space group, the inner one for any number of
// positions in it. An empty position goes back to the group question, and an empty group leaves
// the option.
void Position_Multiplicity_Occupancy() {
  for (;;) {
    con::Clear_Screen();
    con::Lines({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Space Groups Information ",
                " " + std::string(32, '='), " ", " "});
    sym::Space_Group group;
    const con::Group_Answer got = con::Ask_Space_Group(con::Group_Prompt, group, 30);
    if (got == con::Group_Answer::Empty) return;
    if (got == con::Group_Answer::Rejected) continue;
    for (;;) {
      con::Clear_Screen();
      con::Lines({" ", "       GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ",
                  "     Multiplicity and Occupancy of Position ", "   " + std::string(43, '='), " ", " "});
      const std::string answer = con::Adjusted(con::Ask(" Position: ", 30));
      if (answer.empty()) break;
      // x, y and z as written: an answer that is not those three numbers is
      // said, and the position asked again.
      std::array<float, 3> v{};
      if (const std::string why = vdl::strings::Text_Values_Refusal(answer, {v[0], v[1], v[2]},
                                                                    "the position");
          !why.empty()) {
        con::Line(" => " + why);
        continue;
      }
      const int32_t m = sym::Get_Site_Multiplicity({v[0], v[1], v[2]}, group);
      // The occupancy is the site's multiplicity over that of the general position: 4 in a group
      // of general multiplicity 8 gives 0.5. A group without a general multiplicity gives 0
      // instead of a division by zero.
      const float occ = group.General_Multiplicity > 0
                            ? static_cast<float>(m) / static_cast<float>(group.General_Multiplicity)
                            : 0.0F;
      con::Line(" ");
      con::Line(" Multiplicity: " + records::Formatted_Text("(i4)", {m}) +
                "     Occupancy(SHELX/Quandrel) proportional to: " + F("(f7.4)", occ));
      con::Pause();
    }
  }
}

// Shares each point's charge among the cells that touch it and adds the matching points on the far
// sides, so the shares still add up to q. Only coordinates near 0 are taken as lying on a
// boundary, so the orbit has to be given with 0, not 1, for such points.
std::vector<Cell_Point> Symmetrized_Points(const std::vector<Vec3R>& orbit, float q) {
  std::vector<Cell_Point> points;
  for (const Vec3R& p : orbit) points.push_back({p, q});
  // Images are gathered apart because growing points inside the loop would invalidate the
  // reference pt and send the images themselves through the sharing.
  std::vector<Cell_Point> images;
  for (Cell_Point& pt : points) {
    const Vec3R x = pt.x;
    const bool zx = std::fabs(x[0]) < 0.00001F;
    const bool zy = std::fabs(x[1]) < 0.00001F;
    const bool zz = std::fabs(x[2]) < 0.00001F;
    // Copies the share as it stands at the call, so each branch has to set q_eff before it adds
    // images.
    auto add = [&](float dx, float dy, float dz) {
      images.push_back({{x[0] + dx, x[1] + dy, x[2] + dz}, pt.q_eff});
    };
    // A corner belongs to eight cells. With q = 2 the point at the origin keeps 0.25 and seven
    // images get 0.25 each, 2 in all. The tests run from three zeros down to one, since a corner
    // would also pass the edge and face tests.
    if (zx && zy && zz) {
      pt.q_eff = q / 8.0F;
      for (const std::array<float, 3>& d : std::array<std::array<float, 3>, 7>{
               {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}}})
        add(d[0], d[1], d[2]);
    } else if (zx && zy) {
      // An edge along c is shared by four cells: the point and its three images carry q/4 each.
      // The next two branches do the same for the edges along b and a.
      pt.q_eff = q / 4.0F;
      add(1, 0, 0), add(0, 1, 0), add(1, 1, 0);
    } else if (zx && zz) {
      pt.q_eff = q / 4.0F;
      add(1, 0, 0), add(0, 0, 1), add(1, 0, 1);
    } else if (zy && zz) {
      pt.q_eff = q / 4.0F;
      add(0, 1, 0), add(0, 0, 1), add(0, 1, 1);
    } else if (zx || zy || zz) {
      pt.q_eff = q / 2.0F;
      // Just one flag can be true here, so this adds a single image on the opposite face: (0, 0.3,
      // 0.4) gives (1, 0.3, 0.4), each with q/2.
      add(zx ? 1.0F : 0.0F, zy ? 1.0F : 0.0F, zz ? 1.0F : 0.0F);
    }
  }
  points.insert(points.end(), images.begin(), images.end());
  return points;
}

float Angle_Between_Vectors(const Vec3R& u, const Vec3R& v) {
  const double lu = Length(u);
  const double lv = Length(v);
  if (lu < 0.00001 || lv < 0.00001) {
    con::Line(" -> One of the directions is [0 0 0] ... retry!");
    con::Pause();
    return 0.0F;
  }
  double c = (static_cast<double>(u[0]) * v[0] + static_cast<double>(u[1]) * v[1] +
              static_cast<double>(u[2]) * v[2]) /
             lu / lv;
  // Rounding can carry the cosine of parallel vectors slightly past 1, where the arc cosine is
  // undefined.
  c = std::fmin(1.0, std::fmax(-1.0, c));
  return vdl::numerics::Acosd_sp(static_cast<float>(c));
}

// Finds the centres of positive and negative charge over the symmetrized points, takes the vector
// between them times the positive charge as the dipole, and divides its length by the cell volume
// for the polarisation.
void Ionic_Polarisation() {
  con::Clear_Screen();
  con::Lines({" ", "               GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ",
              "                     Atomistic Calculations ", " " + std::string(71, '='),
              " Calculating the ionic polarisation of a single symmetrized unit cell...", " "});
  if (!Structure_Loaded) {
    con::Line(" => A CIF or VDF file must read before using this option! ");
    con::Pause();
    return;
  }
  // A single atom without a charge stops the calculation, as its part of the dipole would be
  // missing.
  for (int32_t i = 0; i < Structure_Atoms.N_Atoms; ++i)
    if (std::fabs(Structure_Atoms.Atoms[static_cast<std::size_t>(i)].Charge) <= 0.001F) {
      con::Line(" => Calculation of P impossible. No charges have been provided! ");
      con::Pause();
      return;
    }
  // The centres of the positive and of the negative charges, each point
  // weighted by its share of the charge, so that the dipole of a neutral
  // cell is the sum of q r over its points.
  std::array<double, 3> sum_pos{};
  std::array<double, 3> sum_neg{};
  double w_pos = 0.0;
  double w_neg = 0.0;
  for (int32_t i = 0; i < Structure_Atoms.N_Atoms; ++i) {
    const vdl::atoms::Atom& at = Structure_Atoms.Atoms[static_cast<std::size_t>(i)];
    int32_t mult = 0;
    std::vector<Vec3R> orbit;
    sym::Get_Orbit(at.Coords, Structure_Group, mult, orbit);
    const std::vector<Cell_Point> points = Symmetrized_Points(orbit, at.Charge);
    const std::string head = std::string(vdl::Used(at.Label)) + ",  Charge: ";
    // Sets the text to the right in 15 columns: "Pb" makes 13 characters and gets two blanks in
    // front, while a label of more than four characters loses the end of the text.
    std::string field = head.size() >= 15 ? head.substr(0, 15) : std::string(15 - head.size(), ' ') + head;
    con::Line(" => Atom: " + field + F("(f8.2)", at.Charge) + "     Modified Multiplicity:" +
              records::Formatted_Text("(i3)", {static_cast<int32_t>(points.size())}));
    // A plain mean about the cell's middle, without charge weights; it is only printed and has no
    // part in the dipole.
    std::array<double, 3> mean{};
    for (const Cell_Point& p : points) {
      con::Line(" => (x,y,z): " + F3("(3f9.5)", p.x) + "  Qeff=" + F("(f9.5)", p.q_eff));
      // The sign of the share picks the sums. The smallest charge let through above, just over
      // 0.001, still leaves about 0.000125 at a corner, well over this limit.
      std::array<double, 3>& s = p.q_eff > 0.00001F ? sum_pos : sum_neg;
      double& w = p.q_eff > 0.00001F ? w_pos : w_neg;
      const double weight = std::fabs(static_cast<double>(p.q_eff));
      for (std::size_t c = 0; c < 3; ++c) {
        s[c] += weight * p.x[c];
        mean[c] += static_cast<double>(p.x[c]) - 0.5;
      }
      w += weight;
    }
    const double np = static_cast<double>(points.size());
    con::Line("    Average of vector positions w.r.to (1/2,1/2,1/2): (" +
              F3("(3f10.5)", {static_cast<float>(mean[0] / np), static_cast<float>(mean[1] / np),
                              static_cast<float>(mean[2] / np)}) +
              " )");
  }
  // Both weights are divisors below, and with one sign absent there is no second centre to measure
  // from.
  if (w_pos <= 0.0 || w_neg <= 0.0) {
    con::Line(" => Calculation of P impossible: the cell holds charges of one sign only! ");
    con::Pause();
    return;
  }
  Vec3R cp{};
  Vec3R cn{};
  Vec3R d{};
  Vec3R dip{};
  for (std::size_t c = 0; c < 3; ++c) {
    cp[c] = static_cast<float>(sum_pos[c] / w_pos);
    cn[c] = static_cast<float>(sum_neg[c] / w_neg);
    // Runs from the negative to the positive centre, subtracted in double rather than from the
    // rounded cp and cn.
    d[c] = static_cast<float>(sum_pos[c] / w_pos - sum_neg[c] / w_neg);
    // The total comes from Read_Structure_File and has to belong to the atoms summed here.
    dip[c] = Positive_Charge_Total * d[c];
  }
  // The dipole is still in fractions of the cell edges; lengths and angles need it in Cartesian
  // axes.
  const Vec3R cart = vdl::cell::Get_Cart_Vector("D", dip, Structure_Cell);
  const float mu = static_cast<float>(Length(cart));
  const float dist = static_cast<float>(Length(vdl::cell::Get_Cart_Vector("D", d, Structure_Cell)));
  const float v = Structure_Cell.Direct_Volume;
  con::Line("");
  con::Line(" => Geometric centre of Q+ (fract. coordinates): (" + F3("(3f12.4)", cp) + " )");
  con::Line(" => Geometric centre of Q- (fract. coordinates): (" + F3("(3f12.4)", cn) + " )");
  con::Line(" => Distance between  Q+  and  Q- (Angstrom): " + F("(f12.4)", dist));
  con::Line(" => Ionic Dipolar Moment (electron.Angstrom): " + F("(f12.4)", mu));
  // One electron charge times one Angstrom, in Coulomb metres.
  con::Line(" => Ionic Dipolar Moment (Coulomb.Metre): " + F("(g12.4)", 1.6021766E-29F * mu));
  con::Line(" => Cartesian Dipolar Moment vector   :(" + F3("(3f12.4)", cart) + " )");
  // An electron charge per square Angstrom is 16.021765 C/m^2: a moment of 5 in a volume of 400
  // gives 0.2003, or 20.03 in the microcoulomb line, whose factor is a hundred times larger.
  con::Line(" => Ionic Polarisation (Coulomb/m^2)  : " + F("(f12.4)", 16.021765F * mu / v));
  con::Line(" => Ionic Polarisation (uCoulomb/cm^2): " + F("(f12.4)", 1602.1765F * mu / v));
  // A vanishing dipole has no direction, and Angle_Between_Vectors would stop with its message
  // once for each axis.
  if (mu > 0.00001F) {
    const std::array<std::string_view, 3> axis = {"a", "b", "c"};
    for (std::size_t k = 0; k < 3; ++k) {
      // The axis is a unit step in fractional coordinates, converted like the dipole, so the angle
      // also holds for oblique cells.
      Vec3R e{};
      e[k] = 1.0F;
      const Vec3R u = vdl::cell::Get_Cart_Vector("D", e, Structure_Cell);
      con::Line(" => Angle of Polarisation vector with " + std::string(axis[k]) +
                "-axis: " + F("(f10.3)", Angle_Between_Vectors(u, cart)) + " degrees");
    }
  }
  con::Pause();
}

}  // namespace orbicon::atomistics
