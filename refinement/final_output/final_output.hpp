#pragma once
// The end of a finished run: Write_Final_Output turns the refined state into
// the result files (the control-file rewrite, the calculated profile with
// its background, the profile files of the patterns) while the listing
// (unit 7) and the summary (unit 8) are still open.
//
// This build writes the profile file for the plotter (Prf 1), the IGOR text
// file (Prf 2), the column profile file (Prf 3 and -3), the plot file pairs
// (Prf 4 to 6), the Grace project file (Prf 7), the refinement analysis
// (Ana), the final reflection pass with the
// reflection table of the listing, the reflection file (every Hkl), the
// reflection file of the map programs (Fou), the reflection file of a
// profile-matching phase and its grouped intensities (Jvi 11, 12), the
// Bragg R-factors with the
// weight fractions, the viewer file of every phase (crystal, magnetic,
// appended magnetic blocks, combined), the viewer files of magnetic
// domains, the structures of symmetry-mode phases with their viewer and
// VDF files, the atom and moment files (Jdi), the
// structure-drawing files (Jvi 1, 2), the phase contribution files (Ipr 2,
// 3), the structure CIF reports (Rpa -1, -4, -5; report_cif.hpp), the SHELX
// instruction file (Fou 2; shelx_ins.hpp), the matrix and
// final parameter listings and the dimensions block of the listing, the
// micro-structure, size and strain files of runs with a resolution file
// (microstructure_files.hpp), and the profile-point, background, simulated
// and time-of-flight resolution files (pattern_exports.hpp); a
// control file asking for other result files is refused when it is read
// (Unsupported_Output).
#include <array>
#include <complex>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qd/run_state/run_state.hpp"

namespace qd::final_output {

// Per pattern ([p - 1]): the largest observed or calculated-plus-background
// intensity and the smallest background value, filled by Write_Final_Output.
inline std::array<float, Max_Patterns> Pattern_Ymax{};
inline std::array<float, Max_Patterns> Pattern_Ymin{};

// The first output the control file asks for that this build cannot write,
// by its field and value ("Fou = 9, pattern 1"); empty when there is none.
// The run refuses such a file as soon as it is read.
std::string Unsupported_Output();

// Writes the result files of the run. False (with the message on the
// screen) when one of them could not be written: the control file, or a
// profile file that could not be opened, written or renamed into place.
bool Write_Final_Output(int32_t max_phases = Max_Phases);

// The viewer file of crystal phase ph on the open unit: header, title,
// space group, cell with its drawing box, the view and background given in
// the phase name, and one ATOM line per atom (atoms atom_offset + 1 ...)
// with the display words and bond commands of its control-file comment.
// Mode -1 writes a magnetic phase: its header and its magnetic block
// (operators on positions and moments, propagation vectors, the Fourier
// components of every magnetic atom); a positive mode i writes only the
// block, appended to the open file of phase i.
void Write_Qst_File(int32_t ph, int32_t atom_offset, int unit, int32_t mode = 0);

// The structure-drawing file of phase ph (job code + phase + ".sch", unit
// 18): title, cell, symmetry and atoms in the first layout (Jvi 1, SYMM
// lines of the stored operators, the inversion and centring as DUPL lines)
// or the second (Jvi 2, the fixed drawing lines and the labels split into
// element and number). A file that cannot be opened ends the program
// through the stop box; false when it cannot be written.
bool Write_Struct_Plot_File(int32_t ph);

// The atom and moment file of phase ph (job code + phase + ".atm", unit
// 22; phases with Jdi not 0): title, cell, group, for a magnetic phase its
// propagation vectors, then every atom of the cell generated from atoms
// atom_offset + 1 ... by the operators, with its moments rotated by the
// magnetic matrices and its phase. False when the file cannot be opened or
// written.
bool Write_Atom_File(int32_t ph, int32_t atom_offset);

// The viewer files of the magnetic domains of phase ph (atoms atom_offset
// + 1 ...): for every domain d of its MAGDOM set, job code + "_ph" + ph +
// "_dom" + d + ".qst", the magnetic block with the moments turned by the
// domain's rotation and, for MAGDOMT, the positions moved with it. Nothing
// for a phase without domains or with a twin set; false when a file cannot
// be opened or written.
bool Write_Domain_Qst_Files(int32_t ph, int32_t atom_offset);
std::string Domain_Qst_Name(int32_t ph, int32_t domain);

// The structures of symmetry-mode phase ph (|Jbt| 6, atoms atom_offset +
// 1 ...): in the listing, the structure of every single mode or, when the
// first mode's flag is 2 or -2, of every irreducible representation with
// its global amplitude, each also in a viewer file (job code + "_" + ph +
// "_mode_" + m or "_Irrep_" + label + ".qst", the parent positions with
// displacement arrows for flag 1 or +2); then the complete structure with
// the sigmas of the refined amplitudes in the listing, the summary and the
// VDF file (job code + "_" + ph + ".vdf"). The phase's atoms then hold the
// complete structure; the parent positions stay readable through
// Mode_Parent_Position (global atom k) until Forget_Mode_Parents. False
// when a file cannot be written or the modes cannot be handled (mode
// numbers above 1000, more than 48 representations).
bool Write_Mode_Structures(int32_t ph, int32_t atom_offset);
std::string Mode_Base_Name(int32_t ph);
Vec3R Mode_Parent_Position(int32_t ph, int32_t k);
void Forget_Mode_Parents();
// Global atom k of symmetry-mode phase ph: its parent position moved by
// all its modes, and its own moment with its magnetic modes added.
Vec3R Mode_Position(int32_t ph, int32_t k);
Vec3R Mode_Moment(int32_t ph, int32_t k);

// One coefficient of a spin-density synthesis: a reflection of the phase's
// unique list (Friedel mates merged) and the complex structure factor of
// its magnetisation density.
struct Spin_Coefficient {
  std::array<int32_t, 3> H{};
  std::complex<float> F;
};
// The grid of the spin density of phase ph from its coefficients: a step
// of 0.2 A (or the finest of the phase's NN_GRID divisions), each axis
// wide enough for twice its largest index, in powers of two from 8; every
// coefficient placed at each image under the group's operators, one of each
// Friedel pair kept and counted twice. rho is x fastest, n the sizes.
// False, with the message, when an axis would need more than 2^20 points,
// the grids cannot be had or the transform fails.
bool Spin_Density_Sizes(int32_t ph, const std::vector<Spin_Coefficient>& list, std::array<int32_t, 3>& n);
bool Spin_Density_Grid(int32_t ph, const std::vector<Spin_Coefficient>& list, std::array<int32_t, 3>& n,
                       std::vector<float>& rho);
// The grid as job code + "_dens.pgrid"; nothing written after a failure.
bool Write_Spin_Density_Grid(int32_t ph, const std::vector<Spin_Coefficient>& list);
// The coefficients of the spin density of phase ph (atoms atom_offset + 1
// .. + nat): the unique reflections of its cell and group with
// sin(theta)/lambda up to 1 (Friedel mates merged, at most MaxREFLX of
// them), each with the structure factor of the phase's magnetisation
// density in pattern; and their grid, written as above.
bool Spin_Density_Coefficients(int32_t pattern, int32_t ph, int32_t atom_offset, int32_t nat,
                               std::vector<Spin_Coefficient>& list);
bool Write_Spin_Density(int32_t pattern, int32_t ph, int32_t atom_offset, int32_t nat);

// The contribution of phase ph to pattern ip at every point (job code +
// phase + pattern suffix + ".sub", unit 23), recomputed from the
// reflections of each point's window in the last cycle with the point
// routine's peak shapes, asymmetry and intensities; Ipr 2 writes it alone,
// Ipr 3 with the background. A constant step gives the range header and
// rounded counts ten to a line; a varying step "! Phase No:" and one line
// of corrected abscissa and value per point. mag odd marks a magnetic
// phase. A file that cannot be opened ends the program through the stop
// box; false when it cannot be written. Leaves the peak state of the point
// routines (Peak_Point, the phase's shape) as its last reflection set it.
bool Write_Phase_Yi_File(int32_t ip, int32_t ph, int32_t mag);

// A value per phase ([ph - 1]).
using Phase_Row = std::array<float, Max_Phases>;

// The seed of the Poisson draws of the refinement analysis: all zero, so
// that the generator is seeded from the clock; a test sets its own.
inline std::array<int32_t, 8> Analysis_Seed{};
// Points without contributing reflections enter the analysis's point sums
// too (never set by the control file).
inline bool All_Points_Flag = false;
// 1 widens the excluded regions of the analysis by each reflection's
// profile range; 0 in this build.
inline float Peak_Range_Factor = 0.0f;

// True exactly when a <= x <= b (false when any of them is NaN).
bool Value_In_Range(float x, float a, float b);

// The position of reflection r of pattern p as the analysis places it:
// the stored position with the pattern's zero and the shifts of its x
// unit; counted false leaves out the base zero of a time-of-flight
// pattern, as for the neighbours of the reflection being counted.
float Analysis_Position(int32_t r, int32_t p, bool counted);

// The analysis of the refinement of powder pattern p, appended to the
// summary (unit 8) and, for Rpa above 0, to the run-record file (unit 2):
// the range of the reflections, their widths and effective number at
// three levels of overlap, the misfit of four regions, the expected
// R-factors of pure counting statistics, the refined parameters by kind,
// the phases' sharpest reflections and ratios, the estimates of SCOR, the
// parameters met in several places and the verdict. C, RB, RF are the
// phases' chi-square sums of integrated intensities, Bragg and RF factors;
// I their observed intensity sums, replaced by the phase fractions.
// Ratios with a zero denominator are written as 0.
void Write_Refinement_Analysis(int32_t p, int32_t nphase, int32_t nvaried, const Phase_Row& C,
                               const Phase_Row& RB, const Phase_Row& RF, Phase_Row& I);

// The agreement of a phase in a pattern from its final reflection pass.
struct Phase_Agreement {
  float R_Bragg = 0.0f;   // 100 sum|Iobs - Icalc| / sum Iobs
  float R_F = 0.0f;       // the same with the amplitudes
  float Chi2_Sum = 0.0f;  // sum ((Iobs - Icalc) / sigma)^2
  float Sum_Iobs = 0.0f;
  // The intensities extracted for the grouped file of a profile-matching
  // phase with |Jvi| 11 or 12: per code-1 reflection in the pattern, in
  // order, its slot in the pattern's list, its value and deviation (F^2,
  // |F|, multiplicity times F^2 or the integrated intensity, by the kind
  // of data of the phase). Empty for other phases.
  std::vector<int32_t> Grouped_Refl;
  std::vector<float> Grouped_Value, Grouped_Sigma;
};

// The reflection file of pattern ip is written: Hkl neither 0 nor 10.
bool Writes_Hkl_File(int32_t ip);
// The reflection file of the map programs is written by the final pass:
// Fou not 0 on a pattern that is neither Laue data nor integrated
// intensities (those write their own).
bool Writes_Map_File(int32_t ip);

// The final pass over the reflections of phase ph among the first nref of
// pattern ip: the observed counts of every reflection in the pattern (not
// beyond its end, not in an excluded region) shared among the overlapping
// peaks give its observed intensity and deviation. Writes the phase's
// header and reflection table on the listing (unit 7; Ioc 1, with the
// second-wavelength peaks for Ioc 2 and more; the columns by profile
// function, propagation vectors, crystal-and-magnetic phase and time of
// flight), its records in the reflection file (unit 10, open, in the
// layout of Hkl), in the reflection file of the map programs (unit 9,
// open, in the layout of Fou) and, for a profile-matching phase, in the
// phase's own reflection file (unit 16, open). YC holds the background.
// The R-factors go to Phase_Pat(ph, ip) as well; a simulated pattern has
// observed equal to calculated and R-factors of 0.
Phase_Agreement Final_Reflection_Pass(int32_t ip, int32_t ph, int32_t nref);

// The magnetic structure factors of phase ph at the end of the run: the
// .mstf file (pattern 1, SAVE_MAG_STRF: per reflection the magnetic
// structure-factor vector and the interaction vector M - e (e.M)) and the
// phase's magnetic reflection list on unit 16 (equal positions and values
// merged, RF2 over the entries inside the range and outside the excluded
// regions). A failed open or write of either file is reported; false then.
// Writes_Magnetic_StrFac: the phases that have these files (Isy not 0,
// Irf below 1 and not -4, not the joint and mode phases).
bool Write_Magnetic_StrFac(int32_t p, int32_t nrefl, int32_t ph);
bool Writes_Magnetic_StrFac(int32_t p, int32_t ph);

// The observed squared structure factor of reflection r of pattern ip as
// the final pass apportions the observed counts (YC holding the
// background): F^2 calculated times the observed over the calculated share
// of its window; F^2 calculated itself for a simulated pattern, 0 outside
// the pattern or without a calculated share.
float Observed_F2(int32_t ip, int32_t r);

// The unit of the saved-results file (.sav, Rpa 2), open during a
// pattern's pass: its header, the reflections of the pass between the two
// plot limits of the pattern (written by Final_Reflection_Pass), and the
// closing -100.
inline constexpr int Saved_Results_Unit = 11;
void Write_Saved_Results_Header(int32_t ip);
void Write_Saved_Results_End();

// The sequential-results file (job code + ".seq", Rpa below -1): started
// afresh for Rpa -3 (which becomes -2, so that the later runs of a series
// append), appended otherwise; the run's Chi2, the R-factors, volumes and
// weight fractions of the phases and every refined parameter. False (with
// the message) when it cannot be opened or written.
bool Write_Sequential_Results(float chi2_final);

// The closing line of the run-record file (.rpa, unit 2, Rpa 1 and more),
// which is then closed.
void Close_Run_Record();

// The weight fractions (in %) of the phases of pattern ip from their scale,
// cell volume, ATZ and Brindley factor (a Brindley factor below 1e-4 becomes
// 1), with their standard deviations; magnetic-only and non-contributing
// phases get 0.
void Weight_Fractions(int32_t ip, std::array<float, Max_Phases>& fraction,
                      std::array<float, Max_Phases>& sigma);

// The block of Bragg R-factors, volumes and weight fractions of the phases
// of pattern ip, on the listing and the summary, with a BRAG record of each
// phase in the run-record file (Rpa 1 and more).
void Write_Bragg_Block(int32_t ip);

// The closing block of the listing on the unit: the run's dimensions with
// the memory of its arrays, then the fixed limits of this build.
void Write_Dimensions_Report(int unit);

// The profile file of pattern ip for the plotter on unit 17 (open for
// writing): its head with the zero shift, the observed and calculated
// profiles, the nref reflections with their positions, the excluded
// regions and, when nvk_total is not 0, the propagation vectors with the
// vector index of every reflection. Fixed-width fields: a value too wide
// for its field is written as asterisks, as the plotter's layout has it.
void Write_Prf_File(int32_t ip, int32_t nvk_total, int32_t nref, float zero, float ymax);

// The tab-separated column listing of pattern ip on unit 17 (open for
// writing): layout 3 (points, then reflections) or -3 (points and
// reflections side by side, only when there are no more reflections than
// points: otherwise PL_PRF becomes 3). Any other PL_PRF writes nothing. A
// value too wide for its field is written with fewer decimals, or wider,
// never as asterisks, so that column readers can load every line.
void Write_XY_Bragg_File(int32_t ip, int32_t nref, int32_t nvk_total, float ymin, float ymax);

// The plot file pairs of pattern ip (job code, pattern suffix, ".pl1" with
// the profile and ".pl2" with the markers of the first nref reflections),
// each opened, written and closed here; false, with the file named on the
// screen, when one cannot be opened or written. Write_Pl1_File (Prf 4)
// writes free-format records and sets Y and YC to 0 in the excluded
// ranges of points (nothing at all when ymax - ymin <= 0); _B (Prf 5)
// fixed records with integer intensities, _C (Prf 6) with reals, each with
// the background and the Miller indices of the markers.
bool Write_Pl1_File(int32_t ip, int32_t nref, float ymin, float ymax);
bool Write_Pl1_File_B(int32_t ip, int32_t nref, float ymin, float ymax);
bool Write_Pl1_File_C(int32_t ip, int32_t nref, float ymin, float ymax);

// The Grace project file of pattern ip (job code, pattern suffix,
// ".agr"), opened, written and closed here: the fixed settings, axis
// ranges and spacings from the data, the title and the time stamp, then the
// observed, calculated and difference sets over the points outside the
// excluded regions and the Bragg ticks of the first nref reflections, one
// row per phase. A pattern without points is skipped with a message. False,
// with the file named, when it cannot be opened or written.
bool Write_Grace_File(int32_t ip, int32_t nref, float ymax, int32_t npts);
// The text in a Grace string: a double quote as \", control characters
// dropped.
std::string Grace_Text(std::string_view text);
// The major tick spacing: start doubled while the range over it rounds to
// 10 or more, the 32-bit spacing wrapping as it overflows.
int32_t Grace_Tick_Spacing(int32_t start, float range);

// The table of abscissa, observed and calculated intensity and variance of
// every point of pattern p in the listing (unit 7, Ipr 1): four points to a
// line in pages of 240 points, then the points left over.
void Write_XY_Columns(int32_t p);

// A sequential series that keeps the calculated patterns: each run writes
// the .calc file of every pattern.
inline bool Save_Calc_Files = false;
// The calculated profile of pattern p over its plot range in the working
// directory, named after the base name of its data file with ".calc": a
// constant step gives the range line and the intensities eight to a line
// (decimals by ymax), a varying step an XYDATA file of pairs. The range is
// kept within the points. False, with the file named, when it cannot be
// opened or written.
bool Write_Calc_File(int32_t p, float ymax);

// A plot graphics file (.pgf) of curve sets: its header settings and its
// curves, each with the texts of its block and its points.
struct Pgf_Header {
  std::string Legend_Line;  // a further legend line after the main one, or empty
  std::string X_Legend;
  float Xmin = 0.0f, Xmax = 0.0f, Ymin = 0.0f, Ymax = 0.0f;
};
struct Pgf_Curve {
  std::string File_Text, Title, Size_Line, Colour_Line;
  bool Line_Style = false;  // a line; false for markers
  std::vector<float> X, Y;
};
// Writes the file (replacing an old one): header, one block per curve and
// the end line. False, with the file named, when it cannot be opened or
// written.
bool Write_Pgf(const std::string& name, const Pgf_Header& head, const std::vector<Pgf_Curve>& curves);
// A file of resonant pattern p against reference q: the job code, "_",
// both pattern numbers (with "_" between them when one has two digits) and
// the extension.
std::string Anomalous_File_Name(int32_t p, int32_t q, std::string_view extension);
std::string Pgf_File_Name(int32_t p, int32_t q);
// y[0..m-1] interpolated linearly from the n points (x, y), x ascending, at
// x0 + j dx, in one forward sweep; the rest of y is 0. A grid point that
// no source interval holds takes the value of the nearer end, and an
// interval of zero width its first value.
void Resample_To_Grid(int32_t n, std::span<const float> x, std::span<float> y, float x0, float dx, int32_t m);
// The observed and calculated differences of resonant pattern p (Anm 1)
// and its reference q (Anm -1), both freed of the Lorentz-polarisation
// factor, scaled to the same calculated sum and resampled onto one grid of
// 2 sin(theta)/lambda, with the difference of the two, as a plot graphics
// file. Pairs with fewer than two points, without calculated intensity in
// p or without a common range are refused with a message. Runs while YC
// holds the calculated profile without background.
bool Write_Pgf_File(int32_t p, int32_t q, int32_t np, int32_t nq);

// Reflection r of pattern p at [r - 1]: the first reflection of q with the
// same packed word, searched forward from five before the last match; 0
// when there is none.
std::vector<int32_t> Reflection_Partners(int32_t p, int32_t q);
// y[0..NPTS(p)-1]: the profile of pattern p (without background) with
// every reflection's squared structure factor taken from its partner in
// the reference pattern q; reflections without a partner add nothing.
void Calc_Nonresonant_Profile(int32_t p, int32_t q, std::span<float> y);
// The seed of the counting noise of the simulated differences: all zero,
// so that the generator is seeded from the clock; a test sets its own.
inline std::array<int32_t, 8> Noise_Seed{};
// The job title without trailing blanks, less a leading "COMM" (the
// title-line keyword).
std::string Title_Without_Keyword();
// The simulated anomalous differences of resonant pattern p (Anm 2, n
// points) against reference q: observed and calculated intensities net of
// background scaled so that the largest net observation is 100, the
// non-resonant profile of p with its Poisson-drawn observation, written as
// the profile file job_pq.prf of the differences and the plot graphics
// file job_pq.pgf of the curves. A pattern without a positive net
// observation is refused with a message. Runs while YC holds the
// calculated profile without background.
bool Write_Anomalous_Simulated_Differences(int32_t p, int32_t q, int32_t n);

// The name of the structure CIF report of pattern n as the run writes it:
// the job code (or, under Rpa -4 and -5, the base name of the pattern's
// data file), "_" and n when the run has several patterns, ".cif"; the job
// code alone for single-crystal runs.
std::string Structure_Cif_Name(int32_t n);
// The name of pattern n's data file without its directories.
std::string Data_File_Base(int32_t n);
// The lines of the 3D-viewer scene (.vesta): of the run (phase 0),
// importing the structure CIF of the pattern to plot, or of a magnetic
// phase, importing its magnetic CIF; box, bonds and polyhedra from the
// texts of phase 1.
std::vector<std::string> Vesta_Lines(int32_t phase);
// Writes them to the job code (and the phase number) + ".vesta". False,
// with the file named, when it cannot be written.
bool Write_Vesta_File(int32_t phase = 0);

// The reflection file of the map programs for pattern n: the job code,
// "_" and n when the run has several patterns, ".fou".
std::string Fourier_File_Name(int32_t n);
// The occupancies of the atoms of phase 1 in the Fourier-map template:
// per site (occupancy over the site's share of the general position),
// scaled so that the first site (the first two atoms when they share it)
// is full. A missing multiplicity or a first site without occupancy
// scales nothing.
std::vector<float> Template_Occupancies();
// The control file of the Fourier-map program for pattern n (|Fou| 3 to 6):
// title, cell, atoms of phase 1, group, kind of synthesis (Patterson for
// profile matching, difference for a negative Fou), the reflection file,
// its layout (|Fou| 3 or 4) and the list, file and peak-search keywords.
std::vector<std::string> Fourier_Template_Lines(int32_t n);
// Writes them to the job code (with "_" and n when several patterns) +
// ".inp". False, with the file named, when it cannot be written.
bool Write_Fourier_Template(int32_t n);
// Replaces, left to right, every occurrence of search (its trailing blanks
// ignored) within the used part of text by replacement; text keeps length
// characters, what runs past them is lost.
void Replace_All_Text(std::string& text, std::size_t length, std::string_view search,
                      std::string_view replacement);
// The cell content of phase 1 in pattern n for the charge-flipping and
// density-analysis inputs: "composition" and, per scattering type in order
// of first use, two blanks, the element (first letter upper case) and its
// count to the nearest whole atom; a placeholder comment without atoms.
std::string Composition_Text(int32_t n);
// The operators of phase 1, each in 48 characters with its commas turned
// into two blanks.
std::vector<std::string> Operator_Lines();
// The charge-flipping keyword file (job code + ".spf") and the density
// analysis file ("edma.input") of phase 1 for pattern n (|Fou| 7), both
// reading the pattern's own reflection file and the flipping's map. False,
// with the file named, when one cannot be written.
std::vector<std::string> Superflip_Lines(int32_t n);
std::vector<std::string> Edma_Lines(int32_t n);
bool Write_Superflip_Input(int32_t n);
bool Write_Edma_Input(int32_t n);

// The distance files of phase l: the job code, "_" and l.
std::string Distance_Base_Name(int32_t l);
// An atom line of a VDF structure file: "Atom ", the label in 6 columns, a
// blank, the species in 4 and each value(sigma) text (with its leading
// blank) from columns 17, 31, 45, ...; a text that reaches the next column
// is kept whole, and a value never touches the text before it.
std::string Vdf_Atom_Line(const std::string& label, const std::string& species,
                          const std::vector<std::string>& values);
// The VDF structure file of phase l with its refined values and standard
// deviations (the bond-valence species as the ions of the phase when it
// asks for BVS) and the instructions of the distance calculation.
std::vector<std::string> Vdf_Lines(int32_t l);
// Distances, angles (Jdi 3, with restraints and, under Rpa -1, -4 and -5,
// the CIF geometry loops) and bond-valence sums (BVS) of phase l: the VDF
// file written and read back, the listing in the .dis file. A structure
// that cannot be read back is reported in the listing of the run. False
// when a file cannot be written or the phase's structure not read.
bool Calc_Distances_BVS(int32_t l);

// The IGOR text file of pattern ip on unit 17 (open for writing): the
// profile waves (observed, calculated and difference, or the calculated
// profile of a simulation), one tick wave of the first nref reflections per
// phase (Phase1/tik1, ..., Phase16/tik16), a bar wave per excluded region,
// and the commands that draw them with a text box of the file, date, phase
// names and Chi2. Texts of the job enter the commands through Igor_Text.
void Write_Igor_File(int32_t ip, int32_t nref, int32_t nph, int32_t np);
// The text without the characters that could end an IGOR string or
// command: double quotes, backslashes, semicolons and control characters.
std::string Igor_Text(std::string_view text);
// The phase names of the text box (each cut to 30 characters, IGOR line
// breaks between them), at most 240 characters and never ending in a
// backslash.
std::string Igor_Phase_Names(int32_t nph);

}  // namespace qd::final_output
