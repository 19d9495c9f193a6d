#pragma once
// The run set-up: what turns the state filled by the control-file reader
// into a run that the refinement cycles can start on. Setup_Refinement
// runs its steps in a fixed order, writing the set-up part of the listing
// (unit 7) and of the summary (unit 8); the other routines are its steps,
// callable on their own.
//
// A fatal input error shows its text in the stop box and ends the program.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qd/run_state/run_state.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/symmetry/operators.hpp"

namespace qd::setup {

// Where the set-up ended.
enum class Setup_Exit {
  Normal,            // ready for the refinement cycles
  Faulty_Codes,      // the refinement codes could not be decoded again
  Preliminary_Only,  // a pattern calculation or an electron job: no cycles
};

Setup_Exit Setup_Refinement();

// Steps not built in this version: the set-up writes one screen line for
// each that has work to do, and goes on.
void Not_Yet_Supported(const std::string& what);

// ---- header and conditions of the run
void Write_Run_Header();                   // tables, codes, data-file and title lines
void Write_Pattern_Conditions(int32_t p);  // side files and the conditions block
void Read_Correction_File(int32_t p);      // the pattern's .cor file
void Read_Numerical_Profile();             // the .shp file (or global.shp)

// ---- global search, restraints and input/output options
void Write_Options_Listing();

// ---- per-pattern data, background and global parameters
void Write_Background_Points(int32_t p);  // background points and excluded regions
void Write_Scattering_Data(int32_t p);
void Write_Pattern_Parameters(int32_t p);  // the pattern block up to its data
void Write_Laue_Setup(int32_t p);          // files, spectrum, absorption and efficiency of a Laue pattern
void Read_Pattern_Data(int32_t p);         // the profile read with its corrections and range
void Build_Calculated_Grid(int32_t p);     // the abscissae of a calculated pattern
void Check_Point_Limit(int32_t p);
void Check_Fourier_Filter(int32_t p);
void Read_Temperature(int32_t p);  // sequential runs: from the temperature file

// ---- background
void Write_Background_Parameters(int32_t p);
void Read_Additional_Backgrounds(int32_t p);
void Compute_Background(int32_t p);  // BK of every point, by the pattern's kind
void Read_Background_File(int32_t p);

// ---- per phase: the anomalous-dispersion column of every pattern (once),
// the phase banner, treatment, counts, symmetry and initial atom parameters
void Set_Anode_Indices();
void List_Phase(int32_t p);
// Notes of the phase section: the side file a phase writes (More set), a
// phase observed through integrated intensities in pattern n (its strain
// and size switch turned off), and the kind of model (layers, rigid
// bodies, modes, magnetic, modulated and helical descriptions).
void Write_Phase_Output_File_Note(int32_t p);
void Write_Integrated_Intensity_Note(int32_t p, int32_t n);
void Write_Phase_Model_Notes(int32_t p);
// The header of the magnetic-domain contribution file for phase p (its
// domains and the column headings); the file is opened by the first phase
// of the run that writes one and the later ones follow it.
void Write_Magnetic_Domain_File(int32_t p);
// The magnetic domains of phase p in the phase block of the listing and
// the summary.
void Write_Magnetic_Domain_Listing(int32_t p);
// Initial parameters of the other phase kinds: the header of a magnetic
// listing (false for a phase without one), the atoms of a joint nuclear and
// magnetic phase, and those of a rigid-body phase, whose angles given in
// degrees become the radians of the state (with the angle limits of a
// simulated-annealing search, converted once).
bool Write_Magnetic_Header(int32_t p);
void List_Joint_Atoms(int32_t p);
// The atom lines under the magnetic header (|Jbt| 1 and 5), and the listing
// of a modulated phase (|Jbt| 15) with its displacement waves.
void List_Magnetic_Atoms(int32_t p);
void List_Modulated_Atoms(int32_t p);
void List_Rigid_Body_Atoms(int32_t p);
// The description of the scattering model of atom a (species SASH, MULT,
// DIPO, QUAD, HXAP or DISP; its record chosen by the atom's Spc) after its
// "Formf:" lines; nothing for other species.
void List_Form_Factor_Model(int32_t a);
// The model descriptions of the phase listing: size and strain models by
// number (nothing for a number without one), the banner of a rigid-body
// phase and the notes on a user's conical magnetic model.
void Write_Size_Model(int32_t model);
void Write_Strain_Model(int32_t model);
void Write_Rigid_Body_Banner(int32_t p);
void Write_Conical_Note(int32_t p);
// Phases given by symmetry modes: their polarisation vectors (and magnetic
// basis vectors) with a warning for each atom not in the asymmetric unit,
// and the amplitudes with their codes.
void List_Symmetry_Modes(int32_t p);
// The site symmetry of atom a on the unit: position, multiplicity, the
// operators of its site point group with their elements, the codes the
// automatic constraints left (when they are on) and the complete orbit.
void Write_Site_Symmetry(int32_t a, const vdl::symmetry::Space_Group& group, int32_t unit);
// The symmetry phase p is refined with, on the unit: group, lattice and the
// reduced operators (Isy 0; other forms not yet).
void Write_Phase_Symmetry_Info(int32_t p, int32_t unit);
// The refinement codes of the non-atomic parameters of phase ph in pattern
// p on the listing (values too where a block says so); the mode amplitudes
// of a phase with limited amplitudes are clamped to their interval.
void Write_Codewords(int32_t ph, int32_t p);
// The group of phase p whose sites, content and operators the outputs give:
// its space group; for a phase given by its operators, the group they
// generate with the inversion at the origin when Cen = 2 and the list lacks
// it, and with the centring translations of the lattice its symbol names
// (the structure factors add both; the counts of a summary, a CIF or a
// SHELX file must too), named when the settings table knows it; for a
// phase in a magnetic space group, its operators with the sites counted
// modulo its centring and anti-centring translations.
vdl::symmetry::Space_Group Site_Group(int32_t p);
// Mass of the cell content and ATZ of phase p (site multiplicities and
// normalised occupancies on the way; with listing, one line per atom).
void Calc_Phase_ATZ(int32_t p, float& cell_mass, float& atz, bool listing);
// The same, under the name the end-of-run output knows it by. A first atom
// without occupation is reported on the screen and gives mass and ATZ 0.
inline void Write_Atomic_Masses(int32_t p, float& mass, float& atz, bool list) {
  Calc_Phase_ATZ(p, mass, atz, list);
}
// Crystal phases: occupation check, ATZ, chemical content, normalised
// occupations and density.
void List_Phase_Content(int32_t p);
// The profile parameters of the phase in every pattern it contributes to,
// each with its codewords, models, shift parameters and cell constraints;
// the cell of the phase is listed after the first pattern's block.
void List_Profile_Parameters(int32_t p);
// Parts of that block: the scale, extinction and cell of an
// integrated-intensity phase in pattern n; the multi-axial preferred
// orientation, codewords, size and strain models; the shift model and
// parameters with the cell constraints (and, on the first pass, the cell
// and the local frames).
void List_Scale_Extinction(int32_t ph, int32_t n);
void List_Phase_Models(int32_t ph, int32_t n);
void List_Shifts_And_Cell(int32_t ph, int32_t n, bool first_pass);
// The matrices of the local frames of the phase's form-factor atoms, built
// from their frame lines and listed.
void Build_Local_Frames(int32_t ph);
// The matrix of the multiple cell of a phase with |Jdi| = 2.
void List_Multiple_Cell_Matrix(int32_t ph);
// Propagation vectors and distance, angle and moment constraints (the
// constraints on the listing with their operators, and on the summary).
void List_Phase_Geometry(int32_t ph);
// Filled there: Kvec_Equiv_Minus of the run state and, per vector of the
// phase last listed, false for an added opposite that equals its vector.
using qd::Kvec_Equiv_Minus;
inline std::array<bool, Max_Kvectors> Kvec_Used{};

// ---- per phase and pattern: reflections, species, reflection listing
void Setup_Phase_Pattern(int32_t p, int32_t n);
// The reflections of phase from its reflection file (Irf 1, 2 or 3) as
// entries of pattern after those of the phases before it, with their
// positions, widths and intensity factors, ordered by position; capacity
// goes to the sort. A record that cannot be read, indices outside
// -128..127, a propagation vector outside 0..Nvk or a multiplicity below 1
// stop the run naming the file and line.
void Set_Reflection_Limits(int32_t pattern, int32_t capacity, int32_t phase);

// The reflections of a powder phase (generated, or read from its reflection
// file) in pattern n as the set-up formed them: Forms_Powder_Reflections
// tells whether it did, Form_Powder_Reflections forms them again between
// the limits the present values give, after the entries of the phases
// before it, with their multiplicities in their intensity factors.
bool Forms_Powder_Reflections(int32_t p, int32_t n);
void Form_Powder_Reflections(int32_t p, int32_t n);

// What one entry of a pattern's reflection list holds, as the reflection
// arrays keep it, and the list of a pattern: its entries and the count of
// each phase (phase q at [q - 1]).
struct Reflection_Entry {
  bool spec = false;
  int32_t irefs = 0, mlt = 0, icod = 0, ihkl = 0;
  float ff = 0, fhasen = 0, halfl = 0, halfg = 0, gam = 0, ggi = 0, cci = 0, alfi = 0, beti = 0, sl = 0,
        dl = 0, asfa = 0, bsfa = 0, fobs = 0, sigm = 0, corr = 0;
  std::array<float, 6> refs{};
};
struct Reflection_List {
  std::vector<Reflection_Entry> entries;
  std::vector<int32_t> counts;
};
// The list pattern n holds, and the list put in its place as it was.
Reflection_List Read_Reflection_List(int32_t n);
void Put_Reflection_List(int32_t n, const Reflection_List& list);
// The two lists of pattern n hold the same reflections, each with its
// multiplicity and, with a resolution file, its instrumental terms to 1e-4
// (the order aside: the cycles order the entries of several phases by
// position).
bool Same_Reflections(int32_t n, const Reflection_List& a, const Reflection_List& b);

// The reflections of every powder phase of pattern n formed again at the
// present values, without lines on the listing. Formed is false when they
// are those the pattern holds (every reflection with its multiplicity and,
// with a resolution file, its instrumental terms to 1e-4): the pattern is
// left as it was. Otherwise the new list is in place (the limits of
// sin(theta)/lambda of generated phases that moved in Limits, as the
// listing's S(1/d)max), the intensities a profile match extracted kept for
// the reflections that stay, the list the pattern held before in Left; a
// list that leaves no room for the points ends the run as the set-up does.
struct Reflections_Again {
  struct Limit {
    int32_t Phase = 0;
    float Before = 0.0f, After = 0.0f;  // S(1/d)max, 1/dmin
  };
  bool Formed = false;
  int32_t Before = 0, After = 0;  // the entries of the pattern
  std::vector<Limit> Limits;
  Reflection_List Left;
};
Reflections_Again Form_Reflections_Again(int32_t n);

// ---- geometric helpers
// The rotation whose columns are the local axes of an atom, from a line
// "i1 i2 A1 A2 A3 A4": axis i1 along A1 -> A2, axis 6 - i1 - i2 normal to
// A1 -> A2 and A3 -> A4, axis i2 completing the frame (atoms of phase,
// numbers offset + 1 on). Axis words that are not two different numbers
// 1..3, a label of no atom of the phase, coincident first atoms or parallel
// directions give a warning on the listing and the unit matrix.
void Rotation_From_Atoms(std::string_view text, int32_t phase, int32_t offset, vdl::math3d::Mat3<float>& r);
// a normalised, c = a x b normalised, b = c x a; ierr 1 (and the frame left
// unfinished) when a or a x b has no length.
void Orthonormal_Frame(vdl::math3d::Vec3<float>& a, vdl::math3d::Vec3<float>& b, vdl::math3d::Vec3<float>& c,
                       int32_t& ierr);
// The limits of refined cell parameters (lengths and angles, each pair
// taken low to high) as limits of the reciprocal-metric coefficients that
// replace them, and the phase's cell limits saved for the control-file
// writer; phases without cell limits are left alone. True when some limit
// named a cell parameter. A limit cell that cannot be built stops the run
// naming the phase.
bool Convert_Cell_Limits();

// ---- names of the refined parameters and the final checks
void List_Limits_And_Search();   // parameter limits and the controls of a global search
void List_Param_Names();         // names and initial values of the refined parameters
void Warn_Codes_Past_Refined();  // a warning for each code numbered past the refined parameters
void Final_Checks();             // hole check, zero counts, room of the patterns, tables released
// Where refined parameter n is read in the control file, for a stop of the
// cycles that names it: "<name>, read from <file> line L, field F (its
// code: line L', field F')", from the first quantity n refines whose value
// or code the reader placed; empty when the reader placed none.
std::string Parameter_Read_At(int32_t n);
// The control file the places of the values read are in, as it was opened
// (the job's code and ".pcr" when the reader noted none).
std::string Control_File_Read();
// Where the reader placed the values first to last of one record: "line
// 64, fields 1-3" ("field 1" for one, or when last is elsewhere), after the
// control file's name with with_file; empty when it placed no first.
std::string Fields_Read_At(const float* first, const float* last, bool with_file);
// For a stop of the cycles: a line for each atom of a crystal or
// rigid-body phase that lies, as the control file gives it (Note_Start_Sites), closer to one of
// its own symmetry images, or to another atom of the phase or an image of
// it, than any bond allows (half the sum of their
// covalent radii), with the line and fields where its coordinates are
// read: "S (pbso4.pcr line 51, fields 3-5) lies 0.37 A from its image by
// x,-y+1/2,z: off its special position?". Split and disordered sites are
// named too: the lines are a question, never a refusal. Images within
// 0.01 A are the site's own (an atom on its special position, two atoms
// sharing a site); an atom on its own image with the occupation of a
// larger site (the first atom's taken as full) is named as "onto a
// special position?". The atoms of a rigid-body phase are judged where
// its groups last placed them, named by their internal coordinates (the
// first of a group by its origin). At most Most_Crowded_Lines lines.
std::vector<std::string> Crowded_Sites();
// For a stop of the cycles: a line for each coordinate of an atom of a
// crystal phase that is refined, as the control file gives the atom
// (Note_Start_Sites), where its site's symmetry holds it fixed or ties it
// to another coordinate (the constraints the automatic numbering puts on
// a special position), with the line and field of its code: "y of Pb
// (pbso4.pcr line 35, field 2) is refined, but its site's symmetry fixes
// it". At most Most_Crowded_Lines lines.
std::vector<std::string> Fixed_Refined_Sites();
// Notes the coordinates of every atom and the cells as the set-up leaves
// them, the model Crowded_Sites judges (without it, the current one).
void Note_Start_Sites();
inline constexpr std::size_t Most_Crowded_Lines = 6;
// The volume of the cell a, b, c, alpha, beta, gamma (degrees).
double Cell_Volume(const std::array<float, 6>& cell);
// Each phase's cell volume on each pattern from its start cell, where none
// is set yet, as the cycles then keep it: a calculation without cycles lists
// it, and the extinction of the first cycle takes it.
void Set_Cell_Volumes();

// ---- last step: the calculation mode of every pattern, listed
// (Pattern_Calc_Mode; 0 everywhere unless the job asks for optimisations).
void Set_Calculation_Modes();
// The 15-character name of a calculation mode ("CM_GENERAL", "PV_XRAYS",
// ...); a value outside 0..18 is named as the general mode.
std::string Calc_Mode_Name(int32_t mode);

}  // namespace qd::setup
