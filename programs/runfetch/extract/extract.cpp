// runfetch's run flow and the files of each command line.
#include "runfetch/extract/extract.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/records/file_outcomes.hpp"
#include "platform/records/records.hpp"
#include "runfetch/frames/frames.hpp"
#include "runfetch/options/options.hpp"
#include "vdl/common/text.hpp"
#include "vdl/instrument/calibration.hpp"
#include "vdl/instrument/current_instrm.hpp"
#include "vdl/instrument/numor.hpp"
#include "vdl/instrument/summing.hpp"
#include "vdl/instrument/tree.hpp"
#include "vdl/messages/console.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/patterns/pattern.hpp"
#include "vdl/patterns/state.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/sxtal_geometry/sxtal_geometry.hpp"

namespace runfetch::extract {

namespace {

namespace ins = vdl::instrument;
namespace msg = vdl::messages;
namespace opt = runfetch::options;

// The three units are opened with Open_New. The log stays open over all command lines, while the
// information and list files are closed by the command line that uses them.
constexpr int Log_Unit = 21;
constexpr int Info_Unit = 22;
constexpr int List_Unit = 23;
constexpr std::int32_t List_File_From = 6;  // files of a command line that make a list file

// The instruments: cedar is the 128 x 128 bank, the others take the
// library's readers and adders of their detectors.
constexpr Instrument_Entry Instruments[] = {
    {"ALDER", "PWK", true}, {"BIRCH", "PWP", true},  {"CEDAR", "PWM", true},  {"MAPLE", "PWN", true},
    {"LARCH", "PWL", true}, {"ASPEN", "SXK", false}, {"HOLLY", "SXL", false}, {"BEECH", "SXP", false},
};

// Processor time of this process, not elapsed time: waiting for the disk or for the Enter key
// hardly counts in the figures printed from it.
double Cpu_Seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void Log(std::string_view line) { (void)records::Write_Record(Log_Unit, line); }
void Log_Formatted(std::string_view format, std::initializer_list<records::Item> items) {
  (void)records::Write_Formatted(Log_Unit, format,
                                 std::span<const records::Item>(items.begin(), items.size()));
}
void Screen(std::string_view line) { msg::Write_Line(6, line); }
void Screen_Formatted(std::string_view format, std::initializer_list<records::Item> items) {
  Screen(records::Formatted_Text(format, std::span<const records::Item>(items.begin(), items.size())));
}

// Opens a unit for writing only and replaces a file of that name, so the result of an earlier run
// is gone once this succeeds. False leaves the report to the caller.
bool Open_New(int unit, const std::string& name) {
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  return records::Open(unit, name, o) == records::Ok;
}

// The key for the Instruments table and for the name tests in Write_Files, both of which compare
// exactly and in capitals.
std::string Upper_Name() { return vdl::strings::Upper_Copy(vdl::Used(opt::Options.instrument)); }

// Takes the instrument's name as it was given, not in capitals as Upper_Name does, so the case
// typed shows in the file name.
std::string Info_File_Name() {
  return "info_data_" + std::string(vdl::Used(opt::Options.instrument)) + ".inf";
}

// The run records of one command line.
struct Runs {
  // Only one of the two lists is filled for a command line, the one opt::Options.powder selects.
  // Temperature and Number look at the same switch, so it must not change between reading and
  // naming the files.
  std::vector<ins::Powder_Numor> powder;
  std::vector<ins::SXTAL_Numor> sxtal;
  // The runs read stand in slots 0 to n_read - 1 without gaps. The list itself is allocated for
  // every visited number and may be longer, so loops must end at n_read and not at its size.
  std::int32_t n_read = 0;
  float Temperature(std::size_t k) const {
    // Index 2 is the third of the three temperatures, the one printed under Tsample in the
    // information table. It decides the windows of -add T dT and the temperature label of a file
    // name.
    return opt::Options.powder ? powder[k].conditions[2] : sxtal[k].conditions[2];
  }
  std::int32_t Number(std::size_t k) const { return opt::Options.powder ? powder[k].numor : sxtal[k].numor; }
};

// The state kept from one command line to the next.
bool Nothing_Processed = true;
// The runs asked for that were missing or could not be read, over all lines.
std::int64_t Runs_Not_Read = 0;
// Run_List is made anew for each command line. Pattern and Calibration are shared working storage,
// filled again by the sums and by Read_Calibration.
Runs Run_List;
vdl::patterns::Diffraction_Pattern Pattern;
ins::Detector_Calibration Calibration;
double Start_Time = 0.0;

// Writes the title, with cycle and year only when they are valid, a rule under it and the column
// heads. The columns must stay in step with the formats of Write_Info_Line.
void Write_Info_Header(std::int32_t first, std::int32_t last) {
  const opt::Extraction_Options& o = opt::Options;
  const std::string name = Upper_Name();
  if (o.year_cycle_valid) {
    (void)records::Write_Formatted(Info_Unit, "(4(a,i6.6),a)",
                                   {"  INFORMATION ABOUT NUMORS ", first, " TO ", last, " OF CYCLE", o.cycle,
                                    " AND YEAR ", o.year, " FROM " + name});
    (void)records::Write_Record(Info_Unit, "  " + std::string(67, '='));
  } else {
    (void)records::Write_Formatted(Info_Unit, "(2(a,i6.6),a)",
                                   {"  INFORMATION ABOUT NUMORS ", first, " TO ", last, " FROM " + name});
    (void)records::Write_Record(Info_Unit, "  " + std::string(62, '='));
  }
  (void)records::Write_Record(Info_Unit, " ");
  const std::string head =
      o.powder
          ? "   Numor             Title                          Header                  Time(sec.)  "
            "Monitor    Tset    Treg  Tsample  Wavelength"
          : "   Numor          Title                                  Header                 Hmin    Kmin  "
            "  Lmin      Hmax    Kmax    Lmax      Tset    Treg  Tsample   Wavelength";
  (void)records::Write_Record(Info_Unit, head);
  // The screen gets the column heads alone, without the title and its rule.
  Screen(head);
}

// Here k is the slot in Run_List, not the run number. A powder run that failed to read gets its
// number, title and header only, as its times, monitor and temperatures cannot be relied on.
void Write_Info_Line(std::size_t k, bool read_ok) {
  std::string line;
  if (opt::Options.powder) {
    const ins::Powder_Numor& r = Run_List.powder[k];
    const std::string title = vdl::Padded(r.title, ins::Numor_Title_Length);
    const std::string header = vdl::Padded(r.header, ins::Numor_Header_Length);
    line = read_ok ? records::Formatted_Text("(i8,2(2x,a),f8.2,f12.1,3f8.2,f12.5)",
                                             {r.numor, title, header, r.time, r.monitor, r.conditions[0],
                                              r.conditions[1], r.conditions[2], r.wavelength})
                   : records::Formatted_Text("(i8,2(2x,a))", {r.numor, title, header});
  } else {
    // The single-crystal line does not look at read_ok and prints the full set of columns.
    const ins::SXTAL_Numor& r = Run_List.sxtal[k];
    line = records::Formatted_Text("(i8,2(2x,a),3(3f8.2,2x),f12.5)",
                                   {r.numor, vdl::Padded(r.title, ins::Numor_Title_Length),
                                    vdl::Padded(r.header, ins::Numor_Header_Length), r.hkl_min[0],
                                    r.hkl_min[1], r.hkl_min[2], r.hkl_max[0], r.hkl_max[1], r.hkl_max[2],
                                    r.conditions[0], r.conditions[1], r.conditions[2], r.wavelength});
  }
  (void)records::Write_Record(Info_Unit, line);
  Screen(line);
}

// The expanded copy of a compressed run, made in the working folder under
// its six digits; false (reported) when it cannot be made.
bool Expand_Run(const std::string& compressed, const std::string& six) {
  if (ins::Expand_Compressed_File(compressed, six, true)) return true;
  const std::string why = "The Numor " + compressed + " could not be expanded into " + six +
                          " of the working directory (the archiver failed, or a file of that name is there)";
  Log(" => " + why);
  msg::Error_Message_Con(why);
  return false;
}

// Reads the selected runs of the visited numbers into Run_List.
void Read_Runs(std::int32_t first, std::int32_t last) {
  const opt::Extraction_Options& o = opt::Options;
  // With the working folder as data folder the expanded copy would lie beside its .Z file, and it
  // is kept there. From any other folder it is a temporary copy and is removed after reading.
  const bool local = o.data_dir == "./";
  // An instrument that is not in the table passes its own name on as the code, and the reader
  // decides what to do with it.
  const std::string code(Find_Instrument(Upper_Name()) ? Find_Instrument(Upper_Name())->code : Upper_Name());
  // Counts both ends of the range, in 64 bits so that the difference cannot overflow. For 100 to
  // 110 in steps of 3 it gives (10 + 3) / 3 = 4: runs 100, 103, 106 and 109. The step must not be
  // zero.
  const std::int64_t visited = (std::int64_t{last} - first + o.step) / o.step;
  std::int32_t accepted = 0, selected = 0, wanted = 0;
  // The runs that could not be read, each said on the screen and in the
  // log as it is met.
  std::vector<std::string> unread;
  // Notes the path for the message about a sum that cannot be made, and tells the reason at once
  // in the log and on the screen.
  const auto refuse = [&unread](const std::string& path, const std::string& why) {
    unread.push_back(path);
    Log(" => " + why);
    msg::Error_Message_Con(why);
  };
  for (std::int64_t i = 0; i < visited; ++i) {
    // The product is formed in 64 bits, and the result lies between first and last, so the
    // narrowing loses nothing.
    const auto r = static_cast<std::int32_t>(first + i * o.step);
    if (!opt::Selected(r)) continue;
    // Counts before the skip below, which works on the position among the selected runs and not on
    // the run number. With a modulus of 3 the third, sixth and ninth selected runs are left out.
    ++selected;
    // Every m-th selected run is left out.
    if (o.skip && o.skip_modulus > 0 && selected % o.skip_modulus == 0) continue;
    // Runs left out on purpose never get here, so wanted - accepted counts failures only.
    ++wanted;
    // The slot follows the accepted runs, not i: a run that fails leaves its slot to the next one,
    // and the list stays dense. As accepted never exceeds i, the slot is always inside the
    // allocated list.
    const auto k = static_cast<std::size_t>(accepted);
    // File names carry the number with leading zeros: run 42 is looked for as 000042.
    const std::string six = records::Formatted_Text("(i6.6)", {r});
    std::string path = o.data_dir + six;
    bool expanded = false;
    if (!opt::Is_File(path)) {
      // The plain file is preferred; the compressed one is looked for only when the plain one is
      // absent.
      if (!opt::Is_File(path + ".Z")) {
        refuse(path, "The Numor " + path + " doesn't exist");
        continue;
      }
      if (!Expand_Run(path + ".Z", six)) {
        // Expand_Run has already reported the reason, so only the path is noted; calling refuse
        // here would say it twice.
        unread.push_back(path + ".Z");
        continue;
      }
      expanded = true;
      // From here the copy in the working folder is read, and its bare six digits are also the
      // name given if reading fails.
      path = six;
    }
    // The reader reports through a flag shared by the library. Without this reset the failure of
    // one run would be taken for a failure of the next.
    ins::Init_Err_Instrm_Data();
    if (o.powder) {
      // The slot may hold part of a run that failed before, so it starts empty again.
      Run_List.powder[k] = ins::Powder_Numor{};
      ins::Read_Powder_Numor_File(path, code, Run_List.powder[k], o.info_only);
      // Written before the failure is acted on, so an unreadable run still has its line in the
      // information table.
      if (o.info_only) Write_Info_Line(k, !ins::Err_Instrm_Data);
    } else {
      Run_List.sxtal[k] = ins::SXTAL_Numor{};
      ins::Read_SXTAL_Numor_File(path, code, Run_List.sxtal[k], o.info_only);
      if (o.info_only) Write_Info_Line(k, true);
    }
    const bool failed = ins::Err_Instrm_Data;
    // The record holds what it needs; the expanded copy goes, and only it.
    if (expanded && !local) (void)::unlink(six.c_str());
    if (failed) {
      refuse(path, " " + path + ":" + ins::Err_Instrm_Data_Mess);
      continue;
    }
    ++accepted;
  }
  // Makes the accepted slots visible to the grouping and writing steps; whatever lies beyond them
  // is not used.
  Run_List.n_read = accepted;
  // Added up over all command lines; Runfetch_Main takes the closing message and the exit status
  // from it.
  Runs_Not_Read += wanted - accepted;
  // A sum over some of the runs asked for is no sum of the runs asked for.
  if (o.add && !o.info_only && accepted < wanted) {
    // With 5 runs wanted and 3 read the text begins "2 of the 5 runs to add" and then lists the
    // paths noted in unread. The stop comes before grouping, so no file of this command line has
    // been started.
    std::string names;
    for (const std::string& u : unread) names += (names.empty() ? "" : ", ") + u;
    const std::string text = std::to_string(wanted - accepted) + " of the " + std::to_string(wanted) +
                             " runs to add are missing or unreadable (" + names + "): no sum is written";
    Log(" => " + text);
    msg::Error_Message_Con(text);
    msg::Wait_For_Enter(msg::Stop_Error);
  }
}

// The temperature windows of -add T dT.
Grouping Temperature_Windows(const std::vector<float>& t, const std::vector<std::int32_t>& numbers) {
  // Windows are centred at the lowest temperature and then every 2 dT, each taking what lies less
  // than dT from its centre. For dT = 1 and runs at 10, 10.4 and 14 K the centres are 10, 12 and
  // 14: the first two runs form group 1, the window at 12 is empty, and the last run forms group
  // 2.
  const float dt = opt::Options.delta_t;
  Grouping g;
  const std::size_t n = t.size();
  g.group.assign(n, 0);
  // Kept for the log only: a run that no window took is listed with temperature 0 and interval 0.
  std::vector<float> stored(n, 0.0f);
  float t_min = std::numeric_limits<float>::max(), t_max = -std::numeric_limits<float>::max();
  for (float v : t) {
    t_min = std::min(t_min, v);
    t_max = std::max(t_max, v);
  }
  Log_Formatted("(/,a,f8.4,a,/)", {" => Adding numors by dT range: ", dt, " K"});
  // The upper limit is moved up so that the loop goes on until a window has reached the highest
  // temperature.
  t_max += 2.0f * dt;
  if (std::abs(t_max - t_min) <= dt) {
    std::fill(g.group.begin(), g.group.end(), 1);
    stored = t;
    g.n_files = 1;
  } else if (t_max <= t_min + dt) {
    // An empty list comes here, since t_min is then still the largest float and t_max close to its
    // negative: no group and no file.
    g.n_files = 0;
  } else {
    std::int32_t w = 1;
    float tc = t_min;
    do {
      bool any = false;
      for (std::size_t i = 0; i < n; ++i)
        if (std::abs(t[i] - tc) < dt) {
          g.group[i] = w;
          stored[i] = t[i];
          any = true;
        }
      // The number moves on only when the window took a run, so the groups are numbered 1, 2, 3
      // without gaps and each has at least one run.
      if (any) ++w;
      tc += 2.0f * dt;
    } while (t_max > tc + dt);
    // At the end w is the next free number, one more than the groups made.
    g.n_files = w - 1;
  }
  for (std::size_t i = 0; i < n; ++i)
    Log_Formatted("(a,i6.6,a,i5,a,f8.3)",
                  {"      Numor: ", numbers[i], "  Interval: ", g.group[i], " Temperature(K): ", stored[i]});
  // The windows are open at both ends: with dT = 1 and the lowest run at 10 K, a run at exactly 11
  // K is dT away from the centres 10 and 12 and belongs to neither. Its group stays 0, and
  // Run_Command_Line stops before any file is written.
  g.unplaced = std::find(g.group.begin(), g.group.end(), 0) != g.group.end();
  if (g.unplaced) {
    msg::Error_Message_Con("Some Numors weren't selected to be added in a particular range");
    Log_Formatted("(/,a)", {" => WARNING! Some Numors weren't selected to be added in a particular range "
                            "(check the following list!)"});
    for (std::size_t i = 0; i < n; ++i) {
      const std::string line = records::Formatted_Text(
          "(a,i6.6,a,i5)", {"    Numor: ", numbers[i], "  Interval: ", g.group[i]});
      Screen(line);
      Log(line);
    }
  }
  return g;
}

// Builds the name of file k from the first run whose group is k. The temperature label goes before
// the serial number of added files, and that before the plain run number; the detector and the
// extension are appended to whichever was chosen.
std::string Output_Name(std::int32_t k, const Grouping& g, std::string& previous) {
  const opt::Extraction_Options& o = opt::Options;
  const std::string code(vdl::Used(o.file_code));
  std::size_t first = 0;
  while (first < g.group.size() && g.group[first] != k) ++first;
  std::string name;
  if (o.temperature_label && first < g.group.size()) {
    // With file code abc, run 1234 at 10.5 K gives "abc_001234_  10.5K", and after the next steps
    // abc_001234_10p5K: the f6.1 field pads with blanks, and the point would read as the start of
    // an extension.
    name = records::Formatted_Text(
        "(a,i6.6,a,f6.1,a1)", {code + "_", Run_List.Number(first), "_", Run_List.Temperature(first), "K"});
    // Searched from the end, so that the point of the temperature is replaced and not one in the
    // file code.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name[dot] = 'p';
    name = vdl::strings::Remove_Blanks(name);
    if (name == previous) name += "_";
    previous = name;
  } else if (o.add) {
    // Added files are numbered by group, as in abc_0001, because no single run stands for the sum.
    name = records::Formatted_Text("(a,i4.4)", {code + "_", k});
  } else if (first < g.group.size()) {
    name = records::Formatted_Text("(a,i6.6)", {code + "_", Run_List.Number(first)});
  }
  if (o.detector >= 1) name = records::Formatted_Text("(a,i3.3)", {name + "_Det_", o.detector});
  // Without a format given the name ends in .xys, matching the default format Write_Files falls
  // back to. Both places must change together.
  if (!o.format_given || o.format == opt::Format_XYSigma) {
    name += ".xys";
  } else if (o.format == opt::Format_Free || o.format == opt::Format_Counts_Monitor) {
    name += ".dat";
  }
  return name;
}

// The calibration of -cal for the instrument's code; false (reported) when
// none was given or it could not be read.
bool Read_Calibration(std::string_view code, bool announce) {
  // Leaves the result in the shared Calibration. When it returns false the callers pass a null
  // pointer instead, so a calibration file that cannot be read is reported and the sum goes on
  // without it.
  const opt::Extraction_Options& o = opt::Options;
  if (o.calibration_file.empty()) return false;
  ins::Init_Err_Instrm_Data();
  ins::Read_Detector_Calibration(o.calibration_file, code, Calibration);
  if (ins::Err_Instrm_Data) {
    msg::Error_Message_Con(ins::Err_Instrm_Data_Mess);
    return false;
  }
  if (announce) {
    const std::string line = " => Calibration file: " + std::string(vdl::Used(o.calibration_file));
    Screen(line);
    Log("");
    Log(line);
  }
  return true;
}

// The bank's efficiencies in thousandths where a cell is active, cell
// fastest, after the two sizes.
void Write_Calibration_Table() {
  std::vector<std::byte> bytes;
  frames::Append_Int(bytes, frames::Bank_Cells);
  frames::Append_Int(bytes, frames::Bank_Detectors);
  // Tested ahead of each look into the calibration, whose indices are valid only when its sizes
  // are those of the bank. Otherwise the table is written at full size with zeros.
  const bool whole = Calibration.allocated && Calibration.n_cells == frames::Bank_Cells &&
                     Calibration.n_det == frames::Bank_Detectors;
  for (std::int32_t d = 0; d < frames::Bank_Detectors; ++d)
    for (std::int32_t c = 0; c < frames::Bank_Cells; ++c)
      frames::Append_Int(bytes, whole && Calibration.on(c, d)
                                    ? static_cast<std::int32_t>(std::lround(1000.0f * Calibration.eff(c, d)))
                                    : 0);
  // A failure here is reported but does not stop the run, as the pattern does not depend on this
  // file.
  if (!frames::Write_Binary_File("calib_cedar.bin", bytes))
    msg::Error_Message_Con("The file calib_cedar.bin cannot be written");
}

// The single-crystal road: one grid from every run read.
void Grid_Road(const std::string& upper) {
  const opt::Extraction_Options& o = opt::Options;
  Screen(" => Now we have to construct I(qh,qk,ql)");
  // The first run read gives the wavelength and the UB matrix for the whole grid, unless the
  // options replace them.
  const ins::SXTAL_Numor& first = Run_List.sxtal[0];
  ins::Matrix3 ub{};
  float wave = first.wavelength;
  if (o.ub_read) {
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) ub[i][j] = o.ub[i][j];
    // The wavelength is replaced only together with a matrix from the options; a matrix without a
    // wavelength keeps that of the run.
    if (o.ub_wavelength_read) wave = o.ub_wavelength;
  } else {
    // The run's nine values go down the columns: ub[0][1] is element 0 + 3 * 1 = 3, and ub[1][0]
    // is element 1. Swapping i and j would transpose the matrix.
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) ub[i][j] = first.ub[i + 3 * j];  // stored column by column
  }
  ins::Init_Err_Instrm_Data();
  // Sets library state that the grid builder depends on, and so comes before it; when it fails, no
  // grid is made.
  ins::Set_Instrument_UB(wave, ub, std::nullopt);
  if (ins::Err_Instrm_Data) {
    msg::Error_Message_Con(ins::Err_Instrm_Data_Mess);
    return;
  }
  // One geometry belongs to BEECH; ASPEN and HOLLY share the other.
  if (upper == "BEECH") {
    vdl::sxtal_geometry::Set_Detector_Geometry(760.0f, 2.5f, 1.56f, 640, 256, 3);
  } else {
    vdl::sxtal_geometry::Set_Detector_Geometry(488.0f, 2.0f, 2.0f, 32, 32, 2);
  }
  (void)frames::Build_HKL_Grid(Run_List.sxtal, Run_List.n_read);
}

// Goes through the groups: marks the runs of group k, lets the instrument's own routine sum them
// into Pattern, and writes Pattern in the chosen format. Single-crystal instruments leave the loop
// after one grid.
void Write_Files(const Grouping& g) {
  const opt::Extraction_Options& o = opt::Options;
  const std::string upper = Upper_Name();
  const std::string code_file = std::string(vdl::Used(o.file_code)) + ".buf";
  // The file is opened only when there are at least List_File_From groups; with fewer, the test
  // ends before Open_New and an older list file stays as it is.
  const bool list = g.n_files >= List_File_From && Open_New(List_Unit, code_file);
  if (list) Log_Formatted("(/,a,/)", {" => The buffer file: " + code_file + "  has been created"});
  std::string previous;
  // A normalisation of 0.01 or less, zero and negative values included, counts as none.
  const std::optional<float> norm = o.normalisation > 0.01f ? std::optional<float>(o.normalisation)
                                                            : std::nullopt;
  const auto n_read = static_cast<std::size_t>(Run_List.n_read);
  // A plain array, because std::vector<bool> packs its bits and cannot be viewed as a span of
  // bool. It starts uninitialised, and the loop sets each element for every k before it is used.
  std::unique_ptr<bool[]> active(new bool[n_read + 1]);
  const std::span<const bool> act(active.get(), n_read);
  // On the single-crystal road the powder list is empty, so the span must have length 0 and not
  // n_read.
  const std::span<const ins::Powder_Numor> runs(Run_List.powder.data(), o.powder ? n_read : 0);
  for (std::int32_t k = 1; k <= g.n_files; ++k) {
    const bool powder_road = Find_Instrument(upper) && Find_Instrument(upper)->powder;
    const std::string name = powder_road ? Output_Name(k, g, previous) : std::string();
    for (std::size_t i = 0; i < n_read; ++i) active[i] = g.group[i] == k;
    if (upper == "BIRCH" || upper == "LARCH") {
      const std::string code(Find_Instrument(upper)->code);
      const bool cal = Read_Calibration(code, true);
      ins::Calibration_Switches sw;
      // The switches count only with a calibration that was read, and the angles win when both
      // options are given.
      if (cal && o.cal_angles) {
        sw.cal_angles = true;
      } else if (cal && o.permutation) {
        sw.cal_order = true;
      }
      // The size of the normalisation decides whether one is passed at all, but the value passed
      // here is the signed one, unlike for the other instruments.
      ins::Sum_Numors_To_Pattern(runs, Run_List.n_read, act, Pattern,
                                 norm ? std::optional<float>(o.signed_normalisation) : std::nullopt,
                                 std::nullopt, cal ? &Calibration : nullptr, sw);
    } else if (upper == "ALDER") {
      const bool cal = Read_Calibration("PWK", false);
      ins::Sum_Numors_To_Pattern(runs, Run_List.n_read, act, Pattern, norm, std::nullopt,
                                 cal ? &Calibration : nullptr);
    } else if (upper == "CEDAR") {
      const bool cal = Read_Calibration("PWM", false);
      // Written again for each group, with the same content, since the calibration does not depend
      // on k.
      if (cal) Write_Calibration_Table();
      frames::Integrate_Detector_Frames(runs, Run_List.n_read, act, o.excluded_detectors, Pattern, norm,
                                        o.percentage, cal ? &Calibration : nullptr);
    } else if (upper == "MAPLE") {
      const bool cal = Read_Calibration("PWN", false);
      ins::Sum_Numors_To_Pattern(runs, Run_List.n_read, act, Pattern, norm,
                                 o.detector >= 1 ? std::optional<std::int32_t>(o.detector) : std::nullopt,
                                 cal ? &Calibration : nullptr);
    } else if (upper == "ASPEN" || upper == "HOLLY" || upper == "BEECH") {
      Grid_Road(upper);
      // The grid takes all runs read at once, whatever their groups, so a second pass would only
      // build it again. The pattern writers below are not reached.
      break;
    } else {
      msg::Info_Message_Con("Not yet implemented");
      break;
    }
    if (ins::Err_Instrm_Data) msg::Error_Message_Con(ins::Err_Instrm_Data_Mess);
    Screen(" => Writing file: " + name);
    Log(" => Writing file: " + name);
    if (list) (void)records::Write_Record(List_Unit, name);
    const float x_min = o.x_min_given ? o.x_min : Pattern.x_min;
    const float x_max = o.x_max_given ? o.x_max : Pattern.x_max;
    // Changes the shared Pattern itself, so whichever writer is chosen sees the shifted positions.
    for (float& x : Pattern.x) x += o.zero_shift;
    const std::span<const bool> ex(o.excluded_cells);
    const std::int32_t format = o.format_given ? o.format : opt::Format_XYSigma;
    // Without points there is nothing to write for this group, and the loop goes on with the next
    // one.
    if (Pattern.n_points < 1) continue;
    if (format == opt::Format_Free) {
      vdl::patterns::Write_Pattern_Free(name, Pattern, ex, x_min, x_max);
    } else if (format == opt::Format_XYSigma) {
      vdl::patterns::Write_Pattern_XYSigma(name, Pattern, ex, x_min, x_max);
    } else if (format == opt::Format_Counts_Monitor) {
      vdl::patterns::Write_Pattern_Counts_Monitor(name, Pattern, ex, x_min, x_max);
    }
    // A pattern file that cannot be opened (a folder of that name, a folder
    // that cannot be written) ends the run with its reason.
    if (vdl::patterns::Err_Pattern) {
      msg::Error_Message_Con("The file " + name + " cannot be written: " + records::Open_Failure_Reason());
      msg::Wait_For_Enter(msg::Stop_Error);
    }
  }
  if (list) (void)records::Close(List_Unit);
}

// One command line, from its parse to its files.
void Run_Command_Line(const std::string& command_line, std::string_view place = {}) {
  // For a line of blanks only, find_first_not_of gives npos, and substr would throw on it; the
  // minimum turns it into the length and so into an empty line.
  const std::string line(
      vdl::Used(std::string_view(command_line)
                    .substr(std::min(command_line.find_first_not_of(' '), command_line.size()))));
  Log(" => Final command line: ");
  Log("   " + line);
  const double t_line = Cpu_Seconds();
  if (const std::int32_t parsed = opt::Parse_Command_Line(line); parsed != 0) {
    // The usage is shown for a line that could not be understood, but not when only a value was
    // refused.
    if (parsed != opt::Value_Refused) opt::Write_Usage();
    // The place is known only for lines of an instruction file; a line typed for the shell passes
    // none.
    Screen(" => The input cmdline was: " + std::string(vdl::Used(line)) +
           (place.empty() ? std::string() : " (" + std::string(place) + ")"));
    msg::Wait_For_Enter(msg::Stop_Error);
  }
  const opt::Extraction_Options& o = opt::Options;
  std::int32_t first = 0, last = 0;
  opt::Run_Range(first, last);
  const bool info_file = o.info_only && Nothing_Processed;
  if (info_file) {
    if (!Open_New(Info_Unit, Info_File_Name())) {
      msg::Error_Message_Con("The information file " + Info_File_Name() + " cannot be created");
      msg::Wait_For_Enter(msg::Stop_Error);
    }
    Log(" => Information file: " + Info_File_Name());
  }
  if (o.info_only) Write_Info_Header(first, last);
  // Must be the same count as visited in Read_Runs, which writes into the slots allocated here
  // without checking their number.
  const auto n_visit = static_cast<std::size_t>((std::int64_t{last} - first + o.step) / o.step);
  // Drops the runs of the line before; otherwise they could be mixed with those of this one.
  Run_List = Runs{};
  if (o.powder) {
    ins::Allocate_Powder_Numors(static_cast<std::int32_t>(n_visit), 0, 0, 0, Run_List.powder);
  } else {
    ins::Allocate_SXTAL_Numors(static_cast<std::int32_t>(n_visit), 0, 0, 0, Run_List.sxtal);
  }
  if (ins::Err_Instrm_Data) {
    if (o.info_only) (void)records::Write_Record(Info_Unit, ins::Err_Instrm_Data_Mess);
    msg::Error_Message_Con(ins::Err_Instrm_Data_Mess);
    (void)records::Close(Info_Unit);
    msg::Wait_For_Enter(msg::Stop_Error);
  }
  Read_Runs(first, last);
  if (o.info_only) {
    (void)records::Close(Info_Unit);
    Screen(" => The information about read Numors are in file: " + Info_File_Name());
    msg::Wait_For_Enter();
  }
  const auto n = static_cast<std::size_t>(Run_List.n_read);
  Log_Formatted("(a,i6,a)", {" => Allocated arrays for: ", Run_List.n_read, " numors"});
  std::vector<float> temperatures(n);
  std::vector<std::int32_t> numbers(n);
  // Index i means the same run in temperatures, numbers, Grouping::group and Run_List. Output_Name
  // and the marks in Write_Files rely on this.
  for (std::size_t i = 0; i < n; ++i) {
    temperatures[i] = Run_List.Temperature(i);
    numbers[i] = Run_List.Number(i);
  }
  const Grouping g = Group_Runs(temperatures, numbers);
  // Stops here, before Write_Files, so that no sum is written while a run belongs to no window.
  if (g.unplaced) msg::Wait_For_Enter(msg::Stop_Error);
  const double t = Cpu_Seconds() - t_line;
  Screen_Formatted("(a,f8.2,a)",
                   {" => CPU-time for copying-reading data: ", static_cast<float>(t), " seconds"});
  Log_Formatted("(/,a,f8.2,a,/)",
                {" => CPU-time for copying-reading data: ", static_cast<float>(t), " seconds"});
  Write_Files(g);
  Nothing_Processed = false;
}

// The process's command line as one text: the arguments joined by blanks,
// one holding a blank or a dash after its first character in quotes (as it
// was typed for the shell); a double quote inside an argument is carried as
// the option language's quote mark, which its values turn back.
std::string Joined(const std::vector<std::string>& args) {
  // For example the words 5, a b, 2-5, --, -data become 5 "a b" "2-5" "-data". The dash that opens
  // an option does not cause quotes, as the search starts at the second character.
  std::string text;
  bool ended = false;
  for (std::string a : args) {
    // After the end of the options every word is a value of the option
    // before it, "-data" too: quoted, so that no word of it is an option.
    if (!ended && a == "--") {
      // Only the first -- is dropped; another one after it is a value like the rest and is quoted.
      ended = true;
      continue;
    }
    // Done before the outer quotes are added, so that a quote from inside a word cannot close them
    // early.
    std::replace(a.begin(), a.end(), '"', opt::Inner_Quote);
    const bool quote = ended || a.find(' ') != std::string::npos ||
                       (a.size() > 1 && a.find('-', 1) != std::string::npos);
    text += (text.empty() ? "" : " ") + (quote ? "\"" + a + "\"" : a);
  }
  return text;
}

}  // namespace

// Exact match against names in capitals. The pointer goes into the constant table, so it stays
// valid for the whole program and must not be freed; null means the name is unknown.
const Instrument_Entry* Find_Instrument(std::string_view upper_name) {
  for (const Instrument_Entry& e : Instruments)
    if (e.name == upper_name) return &e;
  return nullptr;
}

void Set_Decompress_Command(std::optional<std::string_view> command) {
  // No command given means back to the library's default, which also undoes an earlier setting.
  ins::Set_Uncompress_Command(command ? *command : ins::Default_Uncompress_Command);
}

// Gives each run a file number from 1 up, 0 meaning none. The block size is looked at before the
// temperature step, so it decides when both are set.
Grouping Group_Runs(const std::vector<float>& temperatures, const std::vector<std::int32_t>& numbers) {
  const opt::Extraction_Options& o = opt::Options;
  const auto n = static_cast<std::int32_t>(temperatures.size());
  Grouping g;
  g.group.assign(temperatures.size(), 0);
  if (!o.add) {
    // Without adding, each run is a group of its own: three runs get 1, 2, 3 and give three files.
    for (std::int32_t i = 0; i < n; ++i) g.group[static_cast<std::size_t>(i)] = i + 1;
    g.n_files = n;
  } else if (o.add_block >= 1) {
    for (std::int32_t i = 0; i < n; ++i) g.group[static_cast<std::size_t>(i)] = 1 + i / o.add_block;
    // Files are made of full blocks only. Seven runs in blocks of 3 get the groups 1 1 1 2 2 2 3,
    // and 7 / 3 = 2 files are written; the seventh run is in no file.
    g.n_files = n / o.add_block;
    Log_Formatted("(2(a,i6))", {" => Number of files to be created by adding: ", o.add_block,
                                " numors at a time:", g.n_files});
  } else if (o.delta_t > 0.0f) {
    g = Temperature_Windows(temperatures, numbers);
  } else {
    std::fill(g.group.begin(), g.group.end(), 1);
    g.n_files = 1;
    Log(" => All Numors have been added in a single file");
  }
  return g;
}

void Runfetch_Main(const std::vector<std::string>& args) {
  Start_Time = Cpu_Seconds();
  if (args.empty()) {
    opt::Write_Usage();
    msg::Wait_For_Enter();
  }
  std::string text = Joined(args);
  // Everything from the first > on is cut off and takes no part in the options, even if the >
  // stood inside a quoted word.
  if (const std::size_t gt = text.find('>'); gt != std::string::npos) text.resize(gt);
  const bool instruction_mode = text.find("-fil") != std::string::npos;
  std::string instruction_file;
  if (instruction_mode) {
    // The instruction file follows -fil, or the end of the options after it.
    const std::size_t at = args.size() > 2 && args[1] == "--" ? 2 : 1;
    // A missing name becomes an empty text, and one of blanks only is emptied as well, so
    // Check_Instruction_File has to judge that case.
    instruction_file = args.size() > at ? std::string(vdl::Used(args[at])) : std::string();
    instruction_file.erase(0, std::min(instruction_file.find_first_not_of(' '), instruction_file.size()));
    std::string message;
    // Checked before the log is opened, so a wrong instruction file stops the run while the
    // runfetch.log of an earlier one is still intact.
    if (!opt::Check_Instruction_File(instruction_file, message)) {
      msg::Error_Message_Con(message);
      msg::Wait_For_Enter(msg::Stop_Error);
    }
  }
  // Has to come before the first call of Log, and before any command line is run, since these
  // write to the unit without looking at the result.
  if (!Open_New(Log_Unit, "runfetch.log")) {
    msg::Error_Message_Con("The log file runfetch.log cannot be created in the working directory: " +
                           records::Open_Failure_Reason());
    msg::Wait_For_Enter(msg::Stop_Error);
  }
  // The log says what a run that fails could not do.
  records::Mark_Listing(Log_Unit);
  Screen("");
  Screen(" => PROGRAM  Runfetch running ... ");
  Screen("");
  Log("");
  Log(" --------------------------------------------- ");
  Log("               PROGRAM  Runfetch               ");
  Log("     Data retrival for KLX diffractometers     ");
  Log("     (Version 1.5, TMV-KLX, November 2014)     ");
  Log(" --------------------------------------------- ");
  Log("");
  Log(" => Provided arguments in the command line: ");
  Log("   " + std::string(vdl::Used(text)));
  if (!instruction_mode) {
    Run_Command_Line(text);
  } else {
    opt::Instruction_Lines lines;
    const bool ok = opt::Read_Instruction_File(instruction_file, lines);
    // A refused file stops the program before any of its lines is carried out.
    if (!lines.refusal.empty()) {
      msg::Error_Message_Con(" " + lines.refusal);
      msg::Wait_For_Enter(msg::Stop_Error);
    }
    // A reading problem is fatal only if no command was found; otherwise the commands read so far
    // are still run.
    if (!ok && lines.commands.empty()) {
      msg::Error_Message_Con(" Problems reading the instructions to run the program!");
      msg::Wait_For_Enter(msg::Stop_Error);
    }
    // The lines run in the order of the file and share the count of unread runs. A line that stops
    // with an error ends the whole program, and those after it are not run.
    for (std::size_t k = 0; k < lines.commands.size(); ++k)
      Run_Command_Line(lines.commands[k], lines.places[k]);
    Screen(records::Formatted_Text("(a,i2)", {" => Number of processed lines: ", lines.processed}));
    Screen(" => No more lines in " + instruction_file + " to process");
  }
  const auto total = static_cast<float>(Cpu_Seconds() - Start_Time);
  // A run asked for that could not be read fails the whole program.
  const std::string end = Runs_Not_Read == 0
                              ? " => Program Runfetch finished normally"
                              : " => Program Runfetch finished: " + std::to_string(Runs_Not_Read) +
                                    " of the Numors asked for are missing or unreadable";
  Screen_Formatted("(/,a)", {end + ", look at the file: runfetch.log for details"});
  Screen_Formatted("(a,f8.2,a)", {" => Total CPU-time: ", total, " seconds"});
  Log_Formatted("(/,a)", {end});
  Log_Formatted("(a,f8.2,a)", {" => Total CPU-time: ", total, " seconds"});
  // Even when the files of the readable runs were written, one missing run makes the program end
  // with the error status, so that a calling script can notice it.
  msg::Wait_For_Enter(Runs_Not_Read == 0 ? 0 : msg::Stop_Error);
}

}  // namespace runfetch::extract
