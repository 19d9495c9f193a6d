#pragma once
// The profile files of a pattern for the plotting programs: the profile
// file of the plotter (Prf 1), the IGOR text file (Prf 2), the column
// profile file (Prf 3 and -3), the plot file pairs (Prf 4 to 6), the Grace
// project file (Prf 7); the table of intensities in the listing (Ipr 1)
// and the calculated pattern of a sequential series.
#include <cstdint>
#include <string>
#include <string_view>

namespace qd::final_output {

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

}  // namespace qd::final_output
