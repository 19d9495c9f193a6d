// The current diffractometer: the reader of instrument definition files,
// the orientation matrix, the built-in diffractometers and the saving of a
// new UB matrix.
#include "vdl/instrument/current_instrm.hpp"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/records/backups.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/instrument/internal.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::instrument {

namespace {

// Keeps the diffractometer in use, filled from a definition file or from built-in values, together
// with its orientation matrix, and writes a new matrix back to such a file. Reading splits each
// line into keyword and value, and a Reader stores the value in Current_Instrm or fetches further
// lines from the same unit. The matrix is applied only after the last line, because the wavelength
// and setting may come later than the matrix. Saving needs a current instrument and makes a backup
// before it rewrites the file. Errors are reported through the shared instrument error state.
Matrix3 Identity() {
  Matrix3 m{};
  for (int i = 0; i < 3; ++i) m[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1.0f;
  return m;
}

// Keyword and value of a line: the first word (upper-cased) and the rest
// after its blank; an empty keyword for a comment or blank line.
struct Keyword_Line {
  std::string keyword;
  std::string value;
};

// Cuts at the first blank only: "wave  1.5" gives "WAVE" and " 1.5", so a value may still begin
// with blanks. Text without a blank is all keyword.
Keyword_Line Split_Keyword(std::string_view line) {
  const std::string text = detail::Left_Adjusted(line);
  if (text.empty() || text[0] == '!' || text[0] == '#') return {};
  const auto blank = text.find(' ');
  if (blank == std::string::npos) return {strings::Upper_Copy(text), std::string()};
  return {strings::Upper_Copy(text.substr(0, blank)), text.substr(blank + 1)};
}

// Reads from text already in hand, the rest of a keyword line, while Reader::Next_Reals goes on to
// the next lines of the file.
bool Reals(std::string_view text, std::span<float> values) {
  std::vector<records::Target> targets;
  for (auto& v : values) targets.emplace_back(v);
  return records::Read_List(text, targets) == records::Ok;
}

// The reader's state of one file.
struct Reader {
  // The fields below last for one file: they remember which keywords came, so that work depending
  // on several of them can wait for the end.
  std::string name;
  int unit = -1;
  std::int64_t file_size = 0;
  // The detector is 32 x 32 until DIM_XY says otherwise. The motor counts start at 0, which Motors
  // takes as not given.
  std::int32_t np_horiz = 32, np_vert = 32, num_ang = 0, num_disp = 0;
  bool ub_read = false, setting_read = false, alphas_read = false, wave_given = false;
  Matrix3 ub{};
  float wave = 0;

  // Always returns false, so a failing branch can set the message and leave with one return.
  bool Fail(std::string_view ending) {
    Set_Err_Instrm_Data("Error in file: " + name + std::string(ending));
    return false;
  }
  // Reads values list-directed from the next lines of the unit.
  bool Next_Reals(std::span<float> values) {
    std::vector<records::Target> targets;
    for (auto& v : values) targets.emplace_back(v);
    return records::Read_List(unit, targets) == records::Ok;
  }
  // Reads one entry per motor: name, lower limit, upper limit, offset. The count must come from an
  // earlier NUM_ANG or NUM_DISP line, and it bounds the index into the three spans.
  bool Motors(std::int32_t count, std::span<std::string> names, std::span<std::array<float, 2>> limits,
              std::span<float> offsets, std::string_view missing, std::string_view bad) {
    if (count == 0) return Fail(missing);
    for (std::int32_t k = 0; k < count; ++k) {
      std::string motor;
      float lo = 0, hi = 0, off = 0;
      const records::Target t[] = {records::Target(motor, 12), lo, hi, off};
      // The entry is read into locals first, so a bad one leaves that motor's stored name, limits
      // and offset unchanged.
      if (records::Read_List(unit, t) != records::Ok) return Fail(bad);
      const auto i = static_cast<std::size_t>(k);
      names[i] = Fit(motor, 12);
      limits[i] = {lo, hi};
      offsets[i] = off;
    }
    return true;
  }
  bool Line(const Keyword_Line& l);
};

// Applies one line and returns false only with the error set. Unknown keywords and the empty
// keyword of comments match no branch and are passed over. Some keywords depend on earlier ones:
// DIM_XY has to precede DET_ALPHAS, and the motor counts their limits.
bool Reader::Line(const Keyword_Line& l) {
  Diffractometer& d = Current_Instrm;
  const std::string& k = l.keyword;
  const std::string& v = l.value;
  if (k == "INFO") {
    d.info = Fit(detail::Left_Adjusted(v), 80);
  } else if (k == "NAME") {
    d.name = Fit(v, 12);
  } else if (k == "GEOM") {
    // The value holds a number and then a name: "3 Laue" gives igeom 3 and geom "Laue". A number
    // alone leaves geom empty.
    const std::string g = Fit(v, 15);
    std::int32_t code = 0;
    if (records::Read_List(g, {code}) != records::Ok) return Fail(", reading the geometry code");
    d.igeom = code;
    const std::string rest = detail::Left_Adjusted(g);
    const auto blank = rest.find(' ');
    d.geom = blank == std::string::npos ? std::string() : detail::Left_Adjusted(rest.substr(blank + 1));
  } else if (k == "BLFR") {
    d.bl_frame = Fit(v, 6);
  } else if (k == "DIST_UNITS") {
    d.dist_units = Fit(v, 4);
  } else if (k == "ANGL_UNITS") {
    d.angl_units = Fit(v, 4);
  } else if (k == "DET_TYPE") {
    d.det_type = Fit(v, 30);
    // The default 2 holds unless the text contains "ipsd"; then the number after those four
    // letters replaces it, and an unreadable one is an error.
    d.ipsd = 2;
    const auto at = d.det_type.find("ipsd");
    if (at != std::string::npos && records::Read_List(d.det_type.substr(at + 4), {d.ipsd}) != records::Ok)
      return Fail(", reading the type of detector (ipsd)");
  } else if (k == "DIST_DET") {
    if (!Reals(v, std::span<float>(&d.dist_sample_det, 1)))
      return Fail(", reading the distance sample-detector");
  } else if (k == "WAVE") {
    float w = 0;
    if (!Reals(v, std::span<float>(&w, 1))) return Fail(", reading the wavelength");
    // One wavelength is also both limits. A later WAVE_LIMITS line changes the limits but not the
    // wavelength kept for the UB matrix.
    d.wave_min = d.wave_max = wave = w;
    wave_given = true;
  } else if (k == "WAVE_LIMITS") {
    std::array<float, 2> w{};
    if (!Reals(v, w)) return Fail(", reading the wavelength limits");
    d.wave_min = w[0];
    d.wave_max = w[1];
  } else if (k == "DIM_XY") {
    // Read into locals and checked first, so a refused line changes no dimension. The pixel
    // product is formed in 64 bits because two large 32-bit counts could overflow before the
    // comparison.
    float h = 0, vs = 0;
    std::int32_t nh = 0, nv = 0;
    if (records::Read_List(v, {h, vs, nh, nv}) != records::Ok || nh < 0 || nv < 0 ||
        std::int64_t{nh} * nv > Max_Detector_Pixels)
      return Fail(", reading the dimensions of the detector");
    d.horiz_size = h;
    d.vert_size = vs;
    // Kept in the reader as well, as DET_ALPHAS and the default efficiencies take their size from
    // there.
    d.np_horiz = np_horiz = nh;
    d.np_vert = np_vert = nv;
  } else if (k == "GAPS_DET") {
    std::array<float, 2> g{};
    if (!Reals(v, g)) return Fail(", reading the gaps between anodes and between cathodes");
    d.anode_gap = g[0];
    d.cathode_gap = g[1];
  } else if (k == "UBMAT") {
    // The three rows stand on the lines after the keyword, so reading them moves the unit on and
    // the caller's loop resumes behind them.
    for (auto& row : ub)
      if (!Next_Reals(row)) return Fail(", reading the UB-matrix");
    ub_read = true;
  } else if (k == "SETTING") {
    // The nine numbers are three vectors that become the columns: e[3], the first number of the
    // second vector, goes to setting[0][1].
    std::array<float, 9> e{};
    if (!Reals(v, e)) return Fail(", reading the setting vectors");
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t i = 0; i < 3; ++i) d.setting[i][j] = e[3 * j + i];
    setting_read = true;
  } else if (k == "NUM_ANG" || k == "NUM_DISP") {
    const bool ang = k == "NUM_ANG";
    std::int32_t n = 0;
    if (records::Read_List(v, {n}) != records::Ok) return true;  // the count stays as it was
    // The bound keeps the index in Motors within the largest number of motors allowed.
    if (n < 0 || n > (ang ? Max_Angular_Motors : Max_Displacement_Motors))
      return Fail(ang ? ", Number of angular motors above 15!" : ", Number of displacement motors above 10!");
    (ang ? d.num_ang : d.num_disp) = n;
    (ang ? num_ang : num_disp) = n;
  } else if (k == "ANG_LIMITS") {
    return Motors(num_ang, d.ang_names, d.ang_limits, d.ang_offsets, ", Number of angular motors missing!",
                  ", reading the angular limits");
  } else if (k == "DISP_LIMITS") {
    return Motors(num_disp, d.disp_names, d.disp_limits, d.disp_offsets,
                  ", Number of displacement motors missing!", ", reading the displacement limits");
  } else if (k == "DET_OFF") {
    if (!Reals(v, d.det_offsets)) return Fail(", reading the detector offsets");
  } else if (k == "DET_ALPHAS") {
    // Each value takes two characters at least: a count beyond half the
    // file cannot be read from it.
    if (std::int64_t{np_horiz} * np_vert > file_size / 2)
      return Fail(", reading the efficiency of 2D-detector");
    // The array is filled one column per read, each np_horiz values long: with 32, the third
    // column starts at value 64.
    Allocate_Numor_Array(d.alphas, np_horiz, np_vert);
    for (std::int32_t j = 0; j < np_vert; ++j) {
      const std::span<float> column(d.alphas.values.data() + static_cast<std::size_t>(j) * np_horiz,
                                    static_cast<std::size_t>(np_horiz));
      if (!Next_Reals(column)) return Fail(", reading the efficiency of 2D-detector");
    }
    // Keeps the reader from replacing these values with ones after the last line.
    alphas_read = true;
  }
  return true;
}

}  // namespace

// Makes the given matrix the current orientation. With a setting the stored matrix is setting
// times ub, in that order, and conv keeps the setting; without one conv is the identity.
void Set_Instrument_UB(float wave, const Matrix3& ub, const std::optional<Matrix3>& setting) {
  const Matrix3 m = setting ? math3d::Mat_Mul(*setting, ub) : ub;
  // A singular matrix leaves the orientation in use, setting included, as
  // it was.
  if (!(std::abs(math3d::Determinant_R3(m)) >= 1e-5f)) {
    Set_Err_Instrm_Data("Singular UB or Setting Matrix");
    return;
  }
  Current_Orient.conv = setting ? *setting : Identity();
  Current_Orient.wavelength = wave;
  Current_Orient.ub = m;
  Current_Orient.orient_set = true;
  Current_Orient.ub_inv = math3d::Inverse_3x3_sp(m);
}

void Set_Instrument_UB_Plain(float wave, const Matrix3& ub) { Set_Instrument_UB(wave, ub, std::nullopt); }

void Read_Current_Instrm(std::string_view file_name) {
  Init_Err_Instrm_Data();
  Reader r;
  r.name = std::string(Used(file_name));
  r.unit = strings::Get_Free_Unit();
  records::Open_Options options;
  options.status = records::Open_Status::Old;
  options.action = records::Open_Action::Read;
  options.position = records::Open_Position::Rewind;
  if (r.unit < 0 || records::Open(r.unit, r.name, options) != records::Ok) {
    Set_Err_Instrm_Data("Error opening the file: " + r.name);
    return;
  }
  // The error code form does not throw. An unknown size becomes 0, and DET_ALPHAS is then refused
  // for a detector that has pixels.
  std::error_code ec;
  r.file_size = static_cast<std::int64_t>(std::filesystem::file_size(r.name, ec));
  if (ec) r.file_size = 0;
  Diffractometer& d = Current_Instrm;
  // These fields get defaults because a file may lack their keywords; otherwise values of the
  // instrument read before would remain in them.
  d.det_offsets = {};
  d.ang_limits = {};
  d.disp_limits = {};
  d.setting = Identity();
  d.wave_min = d.wave_max = 0.5f;
  std::string line;
  int status = records::Ok;
  std::int64_t read = 0;
  // Reader::Line may take further lines from the unit itself, so read counts the passes of this
  // loop.
  while ((status = records::Read_Record(r.unit, line)) == records::Ok) {
    ++read;
    if (!r.Line(Split_Keyword(line))) {
      records::Close(r.unit);
      return;
    }
  }
  records::Close(r.unit);
  // A line too long ends no file: the keywords after it would be lost.
  if (status == records::Err_Long_Record) {
    Set_Err_Instrm_Data("Error reading the file: " + r.name + ": " + records::Long_Line_Reason(read + 1));
    return;
  }
  // Done after the loop so that WAVE, WAVE_LIMITS and SETTING count wherever they stand. With
  // limits 1 and 3 and no WAVE, the wavelength is 2.
  if (r.ub_read) {
    // Without WAVE the wavelength of the UB matrix is the middle of the limits.
    const float wave = r.wave_given ? r.wave : 0.5f * (d.wave_min + d.wave_max);
    Set_Instrument_UB(wave, r.ub, r.setting_read ? std::optional<Matrix3>(d.setting) : std::nullopt);
  }
  // Without DET_ALPHAS every pixel gets the efficiency 1, except for a geometry whose name
  // contains "Laue", where alphas is left as it is.
  if (d.geom.find("Laue") == std::string::npos && !r.alphas_read) {
    Allocate_Numor_Array(d.alphas, r.np_horiz, r.np_vert);
    std::fill(d.alphas.values.begin(), d.alphas.values.end(), 1.0f);
  }
  Current_Instrm_Set = true;
}

// Fills Current_Instrm without a file: first the values common to both instruments, then those of
// the chosen one, then the efficiencies and the orientation.
void Set_Default_Instrm(std::optional<bool> laue, std::optional<std::array<float, 2>> wave_limits) {
  Diffractometer& d = Current_Instrm;
  d.det_offsets = {};
  d.ang_limits = {};
  d.disp_limits = {};
  d.disp_offsets = {};
  d.ang_names.fill(std::string());
  d.disp_names.fill(std::string());
  d.num_disp = 0;
  d.setting = Identity();
  d.bl_frame = "z-up";
  d.dist_units = "mm";
  d.angl_units = "deg";
  d.det_type = "Flat_rect";
  d.ipsd = 2;
  d.dist_sample_det = 488.0f;
  d.num_ang = 4;
  const bool is_laue = laue.has_value();
  if (is_laue) {
    d.info = "Default Laue diffractrometer";
    d.name = "LaueDiff";
    d.geom = "Laue";
    d.igeom = 3;
    // The caller's limits, lower first, take the place of 0.7 to 5.5.
    d.wave_min = wave_limits ? (*wave_limits)[0] : 0.7f;
    d.wave_max = wave_limits ? (*wave_limits)[1] : 5.5f;
    d.np_horiz = 2560;
    d.np_vert = 1980;
    d.horiz_size = 256.0f;
    d.vert_size = 198.0f;
    d.anode_gap = d.cathode_gap = 0.0f;
  } else {
    d.info = "Default 4-cercles diffractrometer";
    d.name = "4C-Diff";
    d.geom = Fit("4C-Diff High-Chi, Eulerian cradle", 15);
    d.igeom = 2;
    d.np_horiz = d.np_vert = 32;
    d.horiz_size = d.vert_size = 64.0f;
    d.anode_gap = d.cathode_gap = 2.0f;
  }
  // Both instruments have four motors and differ only in the first one's name and upper limit.
  d.ang_names[0] = is_laue ? "Gamma" : "2Theta";
  d.ang_limits[0] = {2.0f, is_laue ? 175.0f : 130.0f};
  d.ang_names[1] = "Omega";
  d.ang_limits[1] = {1.0f, 49.0f};
  d.ang_names[2] = "Chi";
  d.ang_limits[2] = {77.0f, 202.0f};
  d.ang_names[3] = "Phi";
  d.ang_limits[3] = {-180.0f, 180.0f};
  // Has to follow the branches above, which set the dimensions; the larger detector takes 2560 x
  // 1980 = 5068800 values.
  Allocate_Numor_Array(d.alphas, d.np_horiz, d.np_vert);
  std::fill(d.alphas.values.begin(), d.alphas.values.end(), 1.0f);
  // Listed column after column, while Matrix3 is indexed by row first: by_column[3] goes to
  // ub[0][1] and by_column[1] to ub[1][0].
  const float by_column[9] = {-0.0989455f, 0.0671905f,  -0.1005396f, 0.0045075f, -0.1487497f,
                              -0.0642365f, -0.1588914f, -0.0460609f, 0.0607861f};
  Matrix3 ub{};
  for (std::size_t j = 0; j < 3; ++j)
    for (std::size_t i = 0; i < 3; ++i) ub[i][j] = by_column[3 * j + i];
  Set_Instrument_UB_Plain(is_laue ? 2.0f : 0.71f, ub);
  Current_Instrm_Set = true;
}

// Replaces the wavelength and the three matrix rows in the file and leaves its other lines as they
// were read. The order matters: the old text is in memory and in the backup before the file is
// opened for replacing.
void Save_Instrument_UB(std::string_view file_name, const Matrix3& ub, float wave) {
  Init_Err_Instrm_Data();
  const std::string name(Used(file_name));
  if (!Current_Instrm_Set) {
    Set_Err_Instrm_Data(" Current Instrument not set! (call subroutine: Read_Current_Instrm) ");
    return;
  }
  // A file without lines is refused before a backup is made.
  if (strings::Count_File_Lines(name) == 0) {
    Set_Err_Instrm_Data("Error opening the file: " + name + " => ZERO lines found!");
    return;
  }
  records::Open_Options in_options;
  in_options.status = records::Open_Status::Old;
  in_options.action = records::Open_Action::Read;
  in_options.position = records::Open_Position::Rewind;
  const int in = strings::Get_Free_Unit();
  if (in < 0 || records::Open(in, name, in_options) != records::Ok) {
    Set_Err_Instrm_Data("Error opening the file: " + name);
    return;
  }
  // The backup never replaces a file: <name>.bak, or the next free name.
  std::string why;
  const std::string backup = records::Free_Backup_Name(name, &why);
  if (backup.empty()) {
    records::Close(in);
    Set_Err_Instrm_Data("The instrument file " + name + " is not rewritten: " + why);
    return;
  }
  records::Open_Options out_options;
  out_options.status = records::Open_Status::Replace;
  out_options.action = records::Open_Action::Write;
  records::Open_Options backup_options = out_options;
  backup_options.status = records::Open_Status::New;
  const int bak = strings::Get_Free_Unit();
  if (bak < 0 || records::Open(bak, backup, backup_options) != records::Ok) {
    records::Close(in);
    Set_Err_Instrm_Data("Error opening the backup file: " + backup);
    return;
  }
  // Lines are kept whole: a long DET_ALPHAS line must come back unchanged.
  std::vector<std::string> lines;
  std::string line;
  bool copied = true;
  int status = records::Ok;
  while ((status = records::Read_Record(in, line)) == records::Ok) {
    // After a failed write no more is written to the backup, but reading goes on to the end of the
    // file.
    copied = copied && records::Write_Record(bak, line) == records::Ok;
    lines.push_back(line);
  }
  records::Close(in);
  // A line too long to be read: the file is left as it is, never rewritten
  // without the lines after it.
  const bool too_long = status == records::Err_Long_Record;
  records::Close(bak, !copied || too_long);
  if (too_long) {
    Set_Err_Instrm_Data("Error reading the file: " + name + ": " +
                        records::Long_Line_Reason(static_cast<std::int64_t>(lines.size()) + 1));
    return;
  }
  if (!copied) {
    Set_Err_Instrm_Data("Error opening the backup file: " + backup);
    return;
  }
  // The size of lines stands for "not found". The first line with each keyword is used, and
  // neither keyword is added to a file that lacks it.
  std::size_t wave_line = lines.size(), ub_line = lines.size();
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // Comparing the split keyword keeps WAVE_LIMITS and commented lines from being taken for WAVE.
    const std::string keyword = Split_Keyword(lines[k]).keyword;
    if (keyword == "WAVE" && wave_line == lines.size()) wave_line = k;
    if (keyword == "UBMAT" && ub_line == lines.size()) ub_line = k;
  }
  if (wave_line < lines.size()) {
    std::string& l = lines[wave_line];
    // Searched in an upper-cased copy, so "wave" is found while the line keeps its own spelling.
    // The four letters and the blank after them stay: from "  wave 1.54" the first 7 characters
    // are kept and the new number follows, replacing the rest.
    const auto at = strings::Upper_Copy(l).find("WAVE");
    const auto w = records::Write_Formatted("(f10.5)", {wave});
    l = l.substr(0, at + 5) + (w.empty() ? std::string() : w[0]);
  }
  // Each row overwrites one line after UBMAT, in the layout Reader::Line reads back. The bound
  // stops at the last line, so the file never grows.
  for (std::size_t i = 0; i < 3 && ub_line + 1 + i < lines.size(); ++i) {
    const auto row = records::Write_Formatted("(3f12.7)", {ub[i][0], ub[i][1], ub[i][2]});
    lines[ub_line + 1 + i] = row.empty() ? std::string() : row[0];
  }
  // The matrix goes into the file as given, while the orientation in memory also has the
  // instrument's setting applied.
  Set_Instrument_UB(wave, ub, Current_Instrm.setting);
  // The error was cleared at the start and every other failure has returned, so it can be set here
  // only by a refused matrix.
  const bool singular = Err_Instrm_Data;
  const int out = strings::Get_Free_Unit();
  // Opening with Replace gives up the old content, so nothing that can still refuse the file's
  // text may come after this.
  if (out < 0 || records::Open(out, name, out_options) != records::Ok) {
    Set_Err_Instrm_Data("Error updating the file: " + name);
    return;
  }
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (records::Write_Record(out, lines[k]) != records::Ok) {
      const auto n = records::Write_Formatted("(i4)", {static_cast<std::int32_t>(k + 1)});
      records::Close(out, true);
      Set_Err_Instrm_Data("Error updating the file: " + name +
                          " at line:" + (n.empty() ? std::string() : n[0]));
      return;
    }
  }
  // Output held back until the close can still fail there, so the result is checked before the
  // save counts as done.
  if (records::Close(out) != records::Ok) {
    Set_Err_Instrm_Data("Error updating the file: " + name);
    return;
  }
  // A singular matrix does not stop the rewriting; it is reported once the file is complete.
  if (singular) Set_Err_Instrm_Data("Singular UB or Setting Matrix");
}

}  // namespace vdl::instrument
