/*
 * Reads a job file into a Job_State: the lines are loaded and checked for unknown and repeated
 * keywords, then split into pattern and phase blocks, which are read in that order. Patterns come
 * first because the phases use their radiation, their broadening and the overall range. For a
 * phase the structure is read, its atoms are prepared, its keywords applied, and then the
 * generated atoms, formula, weights and densities are derived. Errors travel in three ways: a
 * message with a false return, the shared format error of the structure reader, which the callers
 * test after each step, or a stop of the whole run for a rejected value with its deviation.
 */
#include "nanopair/job/job_file.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "nanopair/job/fatal.hpp"
#include "nanopair/job/formula.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "vdl/cell/cell_records.hpp"
#include "vdl/cell/displacement.hpp"
#include "vdl/common/text.hpp"
#include "vdl/scattering_tables/chem_table.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/structure_io/structure_file.hpp"
#include "vdl/structure_io/vdf_writer.hpp"
#include "vdl/symmetry/listings.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace nanopair::job {

namespace {

using vdl::Trim;
using vdl::Trimmed;

std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

// The message of a file name that leaves the working folder.
std::string Outside_Message(const std::string& keyword, const std::string& name) {
  return " => " + keyword + ": the file " + name + " is outside the working folder";
}

// The line whole in upper case: its keyword and values, however long.
std::string Upper_Line(const std::string& line) { return vdl::strings::Upper_Copy(line); }

// The values of a keyword line: the text from its first blank on.
std::string Values(const std::string& line) {
  // The text keeps its leading blank, and a line without a blank has no values. For PATTERN_01 0.5
  // this skips the block number together with the keyword, so the first value is 0.5.
  const std::size_t b = line.find(' ');
  return b == std::string::npos ? std::string() : line.substr(b);
}

// A text value: the values left-adjusted (whole line as written).
std::string Text_Value(const std::string& line) { return Trimmed(Values(line), Trim::Both); }

// Cut before the first "!" or, without one, before the first "#".
std::string Cut_Comment(std::string text) {
  // A "!" wins wherever it stands: a#b!c is cut to a#b, and only a text without "!" is cut at its
  // "#".
  std::size_t at = text.find('!');
  if (at == std::string::npos) at = text.find('#');
  if (at != std::string::npos) text.resize(at);
  return Trimmed(text, Trim::Both);
}

// The job file being read, for the messages that name its lines.
std::string Job_File_Name;

std::string Line_Message(int32_t line, const std::string& text) {
  return " => Line " + std::to_string(line) + " of the job file " + Job_File_Name + ": " + text;
}

// Read means that the targets are filled, Blank that the caller must set its defaults, Bad that
// the shared format error is already set and the caller has only to leave.
enum class Fields { Read, Blank, Bad };

// The numbers of a keyword's values into the targets. Values that are blank
// (or a comment alone) leave the defaults to the caller; a field that is
// not a number, or too few fields, sets the format error naming the line,
// the keyword and the field.
Fields Read_Fields(const std::string& values, int32_t line, const std::string& key,
                   std::initializer_list<records::Target> targets) {
  // The comment begins at the first "!", glued to a value or not.
  std::string text = values.substr(0, std::min(vdl::strings::Comment_Start(values, "!"), values.size()));
  if (Trimmed(text, Trim::Both).empty()) return Fields::Blank;
  const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(text, targets);
  // The count must match exactly. With status Ok, a positive extra means fields left over, as when
  // 20,5 stands for one number and reads as two; this is why that message hints at a decimal
  // comma.
  if (r.status == records::Ok && r.extra == 0) return Fields::Read;
  if (r.status == records::Ok) {
    vdl::structure_io::Set_Err_Formats(
        Line_Message(line, key + " takes " + std::to_string(targets.size()) +
                               (targets.size() == 1 ? " number" : " numbers") +
                               ", not more (a decimal comma?): " + Trimmed(values, Trim::Both)));
  } else if (r.bad > 0) {
    vdl::structure_io::Set_Err_Formats(
        Line_Message(line, "the field '" + r.value + "' of " + key + " is not a number"));
  } else {
    vdl::structure_io::Set_Err_Formats(Line_Message(
        line, key + " needs " + std::to_string(targets.size()) + " numbers: " + Trimmed(values, Trim::Both)));
  }
  return Fields::Bad;
}

// Unlike Read_Fields this sets no error and names no field; it only tells whether the list could
// be read, and the caller decides what follows.
bool Read_Reals(const std::string& text, std::initializer_list<records::Target> targets) {
  return records::Read_List(text, targets) == records::Ok;
}

// A value with its standard deviation; a rejected line stops the run.
void Value_Sigma(int32_t number, const std::string& line, const std::string& upper, float& value,
                 float& sigma, float* value2 = nullptr, float* sigma2 = nullptr, int32_t* count = nullptr) {
  // Both arrays start at zero, so a value or deviation that the reader leaves untouched reaches
  // its target as 0, not as what the target held before. Callers that need to know how many values
  // were given must ask for count.
  std::array<float, 6> v{}, s{};
  int32_t n = 0;
  vdl::strings::Get_Numbers_Sigmas(Values(upper), v, s, n);
  if (vdl::strings::Err_Strings) {
    // The word the numbers stopped at, as the line writes it.
    const std::string& raw = line;
    // n values were read before the failure, so the word named is field n + 1. It is taken from
    // the line as written, while the numbers are read from the upper-case copy.
    const std::string bad = vdl::strings::Failed_Word(Cut_Comment(Values(raw)), n);
    Stop_With_Message(
        "Line " + std::to_string(number) + " of the job file " + Job_File_Name + ": " +
        Trimmed(vdl::strings::Err_Strings_Mess, Trim::Trailing) +
        (bad.empty() ? std::string() : " (field " + std::to_string(n + 1) + ", '" + bad + "')") +
        " Line read as: " + Trimmed(raw, Trim::Trailing));
  }
  // Values after a comment mark glued to one are not read, never left at
  // their defaults.
  if (const std::string& raw = line;
      n < static_cast<int32_t>(v.size()) && vdl::strings::Values_After_Glued_Comment(Values(raw)))
    Stop_With_Message(Line_Message(
        number, raw.substr(0, raw.find(' ')) + ": " + vdl::strings::Missing_Value(Values(raw), {}, n)));
  // Reached only by accepted lines, since Stop_With_Message does not return.
  value = v[0];
  sigma = s[0];
  if (value2) *value2 = v[1];
  if (sigma2) *sigma2 = s[1];
  if (count) *count = n;
}

void Listing_And_Screen(int32_t listing, const std::string& text) {
  records::Write_Record(listing, text);
  Screen(text);
}

// Reads lines first to last, counted from 1 and both included. A bad field sets the shared format
// error and ends the block early, so the caller must test Err_Formats afterwards. Keywords without
// a branch here, such as GVARY, are passed over; unknown words have been refused by Check_Keywords
// before. An indented line gives an empty keyword and so matches nothing.
void Read_Pattern_Block(Job_State& job, int32_t j, int32_t first, int32_t last, int32_t listing) {
  PDF_Pattern& p = job.Patterns[U(j)];
  for (int32_t i = first; i <= last; ++i) {
    const std::string& line = job.Job_Lines.Lines[U(i - 1)];
    const std::string up = Upper_Line(line);
    const std::string key = Line_Keyword(up);
    const std::string vals = Values(up);
    if (key == "PATTERN_") {
      p.Weight = 1.0f;
      const Fields f = Read_Fields(Values(line), i, key, {p.Weight});
      if (f == Fields::Bad) return;
      if (f == Fields::Blank) p.Weight = 1.0f;
    } else if (key == "TITLE") {
      p.Title = vdl::Fit(Text_Value(line), 180);
    } else if (key == "JOBTYPE" || key == "RADIATION") {
      const std::string word = vdl::Fit(Text_Value(line), 8);
      const char c = word.empty() ? ' ' : word[0];
      // Only the first letter decides, in either case. The codes 1 for neutrons and 0 for X-rays
      // are those Get_Scattering_Weight expects.
      if (c == 'N' || c == 'n') {
        p.Radiation = 1;
        Screen(" => Neutrons Job ....");
      } else if (c == 'X' || c == 'x') {
        p.Radiation = 0;
        Screen(" => X-rays Job ....");
      } else {
        vdl::structure_io::Set_Err_Formats("Unknown radiation type: " + Text_Value(line));
        return;
      }
    } else if (key == "PDFGETFILE") {
      std::string name = Cut_Comment(Values(line));
      if (name.empty()) name = "pdf_pattern.dat";
      // The name is tested before it is stored, so a refused one never reaches the pattern.
      if (!records::Name_In_Working_Folder(name)) {
        vdl::structure_io::Set_Err_Formats(Outside_Message("PDFGETFILE", name));
        return;
      }
      p.Pdf_File = name;
      records::Write_Record(listing, " => Observed PDF patterns are taken from '" + p.Pdf_File + "' file");
    } else if (key == "PDFFORMAT") {
      std::string f = Text_Value(line);
      if (f.empty()) f = "pdfgui";
      p.Pdf_Format = Cut_Comment(f);
      records::Write_Record(listing, " => PDF pattern format is '" + p.Pdf_Format + "'");
    } else if (key == "PDF_RANGE") {
      const Fields f = Read_Fields(Values(line), i, key, {p.Rmin, p.Step, p.Rmax});
      if (f == Fields::Bad) return;
      if (f == Fields::Blank) {
        p.Rmin = 0.1f;
        p.Step = 0.01f;
        p.Rmax = 20.0f;
      }
      // A range that runs upwards by a step within it, or it gives no point.
      const auto field = [&](int k, float v) {
        return "field " + std::to_string(k) + " of PDF_RANGE, " +
               Trimmed(records::Write_List({v}), Trim::Both);
      };
      std::string fault;
      // The comparisons are written as negations so that a value that is not a number fails them
      // as well. The order matters too: the step is compared with Rmax - Rmin only after that
      // difference is known to be positive.
      if (!(p.Rmin >= 0.0f))
        fault = field(1, p.Rmin) + ", is below 0";
      else if (!(p.Rmax > p.Rmin))
        fault = field(3, p.Rmax) + ", is not above field 1, " +
                Trimmed(records::Write_List({p.Rmin}), Trim::Both);
      else if (!(p.Step > 0.0f) || !(p.Step <= p.Rmax - p.Rmin))
        fault = field(2, p.Step) + ", is no step within the range";
      if (!fault.empty()) {
        vdl::structure_io::Set_Err_Formats(Line_Message(i, fault));
        return;
      }
      // Counts both ends of the range. The defaults 0.1, 0.01 and 20 give 19.9 / 0.01 + 1.02 =
      // 1991.02, cut to 1991 points; the extra 0.02 keeps a quotient that falls slightly below a
      // whole number from losing the last point.
      const float n = (p.Rmax - p.Rmin) / p.Step + 1.02f;
      // The bounds are tested on the real number because converting one too large for int32_t is
      // undefined. A count of 1.0e8 or more, or one that is not finite, becomes 0.
      p.Npts = std::isfinite(n) && n > 0.0f && n < 1.0e8f ? static_cast<int32_t>(n) : 0;
    } else if (key == "SCALE_FACTOR") {
      Value_Sigma(i, line, up, p.Scale, p.Sig_Scale);
    } else if (key == "DAMP") {
      Value_Sigma(i, line, up, p.Qdamp, p.Sig_Qdamp);
    } else if (key == "BROAD") {
      Value_Sigma(i, line, up, p.Qbroad, p.Sig_Qbroad);
    } else if (key == "QMAX") {
      const Fields f = Read_Fields(Values(line), i, key, {p.Qmax});
      if (f == Fields::Bad) return;
      if (f == Fields::Blank) p.Qmax = 0.0f;
      // The flag is only ever raised here: a QMAX of 3 or less, or a blank one, leaves it as it
      // was.
      if (p.Qmax > 3.0f) p.Termination = true;
    } else if (key == "MODIF") {
      p.Modif_On = true;
      const Fields f = Read_Fields(Values(line), i, key, {p.Modif[0], p.Modif[1], p.Modif[2]});
      if (f == Fields::Bad) return;
      if (f == Fields::Blank) p.Modif = {0.95f, 10.0f, 0.0f};
    } else if (key == "PATT_NOACTIVE") {
      // The flag lives in the job, not in the pattern, so Pattern_Active must have its
      // Pattern_Count entries before any block is read.
      job.Pattern_Active[U(j)] = false;
    } else if (key == "GLOBAL_ITERATIONS") {
      // This keyword and the two below it set the whole job, whichever pattern block holds them.
      // When several blocks give a number of iterations, the last one read stays.
      const Fields f = Read_Fields(Values(line), i, key, {job.Global_Iterations});
      if (f == Fields::Bad) return;
      if (f == Fields::Blank) job.Global_Iterations = 1;
    } else if (key == "NO_WRITE_SIGMA") {
      job.No_Write_Sigma = true;
    } else if (key == "JUST_CALC") {
      job.Just_Calc = true;
    }
  }
}

}  // namespace

// Must run while ph.Cell is still the cell of the structure, before SUPCEL enlarges it, because
// the conversions depend on the cell. It brings the displacements to u_ij and the occupancies to a
// common scale; Finish_Phase and Generate_Supercell_Atoms both rely on that scale.
bool Prepare_Phase_Atoms(PDF_Phase& ph, std::string& message) {
  for (vdl::atoms::Atom& a : ph.Atoms.Atoms) {
    if (a.Thermal_Kind == "isotr") {
      if (a.Biso <= 0.001f) {
        Screen(" => Warning! Atom " + a.Label + " has a zero or negative Biso -> changed to Biso=0.1");
        a.Biso = 0.1f;
      }
      // An isotropic atom gets a full tensor too, by way of its betas in the same cell, so the
      // symmetry operations can later rotate the atoms all alike.
      a.U = vdl::cell::Convert_Betas_U(vdl::cell::Get_Betas_From_Biso(a.Biso, ph.Cell), ph.Cell);
      a.ADP_Kind = "u_ij";
    } else if (a.Thermal_Kind == "aniso" && a.ADP_Kind != "u_ij") {
      // Betas contain the cell and need it for the conversion; b_ij values do not. An atom already
      // in u_ij never gets here.
      if (a.ADP_Kind == "beta") {
        a.U = vdl::cell::Convert_Betas_U(a.U, ph.Cell);
        a.ADP_Kind = "u_ij";
      } else if (a.ADP_Kind == "b_ij") {
        a.U = vdl::cell::Convert_B_U(a.U);
        a.ADP_Kind = "u_ij";
      }
    }
  }
  // This test has to come before the first atom is taken below.
  if (ph.Atoms.Atoms.empty()) {
    message = " => The phase '" + ph.Title + "' has no atoms";
    return false;
  }
  const vdl::atoms::Atom& first = ph.Atoms.Atoms[0];
  if (ph.Group.General_Multiplicity <= 0 || !(first.Occ > 0.0f) || first.Multiplicity <= 0) {
    message = " => The occupancy of the first atom, " + first.Label +
              ", must be positive: the occupancies are scaled to it";
    return false;
  }
  // The scale makes the first atom fully occupied, whatever the file writes for it. With
  // multiplicity 4 out of 192 and Occ 1.0 the factor is 4/192 = 0.02083; a second atom of
  // multiplicity 8 and Occ 2.0 then becomes 0.04167 = 8/192, which is also full.
  const float f = (static_cast<float>(first.Multiplicity) /
                   static_cast<float>(ph.Group.General_Multiplicity)) /
                  first.Occ;
  for (vdl::atoms::Atom& a : ph.Atoms.Atoms) a.Occ *= f;
  // Kept so that the writer of the refined job can divide by it and return to the scale of the
  // file.
  ph.Occ_Scale = f;
  return true;
}

namespace {

// The restraint file of a RESTR_FILE line.
bool Read_Restraint_File(PDF_Phase& ph, const std::string& line, std::string& message) {
  // The two NOREST flags are cleared here, so a NOREST_ANGL or NOREST_DIST line takes effect only
  // when it follows the RESTR_FILE line. A blank name switches the restraints off and is no error.
  ph.Restraint_File = Cut_Comment(Values(line));
  ph.NoRest_Angl = false;
  ph.NoRest_Dist = false;
  if (ph.Restraint_File.empty()) {
    ph.Restraints_On = false;
    return true;
  }
  if (!records::Name_In_Working_Folder(ph.Restraint_File)) {
    message = Outside_Message("RESTR_FILE", ph.Restraint_File);
    return false;
  }
  ph.Restraints_On = true;
  Screen(" => Information on distance and angle restraints is in '" + ph.Restraint_File + "' file");
  if (!records::File_Exists(ph.Restraint_File)) {
    ph.Restraints_On = false;
    Stop_With_Message("Restraint file: " + ph.Restraint_File + " Not Found!");
  }
  // The error state is shared by the readers; clearing it first makes the test below speak of this
  // file alone.
  vdl::structure_io::Init_Err_Formats();
  vdl::structure_io::Read_File_Lines(ph.Restraint_File, ph.Restraint_Lines);
  if (vdl::structure_io::Err_Formats) {
    Screen(vdl::structure_io::Err_Formats_Mess);
    message = vdl::structure_io::Err_Formats_Mess;
    return false;
  }
  return true;
}

// A field of the phase block that does not read: its message, false.
bool Phase_Error(std::string& message) {
  message = vdl::structure_io::Err_Formats_Mess;
  return false;
}

// Needs the cell, the space group and the prepared atoms of the phase already in ph, and
// Cell_Multiples at 1 1 1. Most errors return false with message, while a line rejected by
// Value_Sigma ends the run. Lines of the structure and of the refinement instructions match no
// branch and are passed over.
bool Read_Phase_Block(Job_State& job, PDF_Phase& ph, int32_t first, int32_t last, std::string& message) {
  for (int32_t i = first; i <= last; ++i) {
    const std::string& line = job.Job_Lines.Lines[U(i - 1)];
    if (!line.empty() && line[0] == '!') continue;
    const std::string up = Upper_Line(line);
    const std::string key = Line_Keyword(up);
    const std::string vals = Values(up);
    if (key == "PHASE_") {
      Value_Sigma(i, line, up, ph.Concentration, ph.Sig_Concentration);
    } else if (key == "TITLE") {
      ph.Title = vdl::Fit(Text_Value(line), 140);
    } else if (key == "QST_CMD") {
      const std::string text = Text_Value(line);
      // Once the list is full, each further line replaces the last one kept, so the list never
      // grows beyond Max_Qst_Lines.
      if (job.Qst_Lines.size() < U(Max_Qst_Lines))
        job.Qst_Lines.push_back(text);
      else
        job.Qst_Lines.back() = text;
    } else if (key == "SUPCEL") {
      std::array<int32_t, 3> n{};
      std::string c;
      if (!Read_Reals(vals, {n[0], n[1], n[2], records::Target(c, 1)})) continue;
      if (n[0] < 1 || n[1] < 1 || n[2] < 1 || n[0] > 99 || n[1] > 99 || n[2] > 99) {
        message = " => SUPCEL needs three multiples from 1 to 99: " + Trimmed(up, Trim::Trailing);
        return false;
      }
      ph.Cell_Multiples = n;
      vdl::cell::Vec3R lengths = ph.Cell.Cell_Lengths;
      // The phase's cell becomes the supercell: lengths 5, 5, 10 with multiples 2 2 1 give 10, 10,
      // 10, with the angles unchanged. Cell_Multiples must stay in step with it, since the volume
      // in Finish_Phase and the refined job both divide by the multiples again.
      for (std::size_t k = 0; k < 3; ++k) lengths[k] *= static_cast<float>(n[k]);
      vdl::cell::Set_Crystal_Cell(lengths, ph.Cell.Cell_Angles, ph.Cell);
      if (c == "Y" || c == "y") {
        job.Write_Generated_Atoms = true;
        Screen(" => The generated atoms will be written in output file");
      }
    } else if (key == "CHEM_FORM") {
      ph.Formula = Cut_Comment(Values(line));
    } else if (key == "DNS") {
      const Fields f = Read_Fields(Values(line), i, key, {ph.Mass_Density});
      if (f == Fields::Bad) return Phase_Error(message);
      if (f == Fields::Blank) ph.Mass_Density = -1.0f;
    } else if (key == "RCUT") {
      const Fields f = Read_Fields(Values(line), i, key, {ph.Rcut});
      if (f == Fields::Bad) return Phase_Error(message);
      if (f == Fields::Blank) ph.Rcut = 0.0f;
    } else if (key == "SRATIO") {
      const Fields f = Read_Fields(Values(line), i, key, {ph.Sratio});
      if (f == Fields::Bad) return Phase_Error(message);
      if (f == Fields::Blank) ph.Sratio = 1.0f;
      // The ratio narrows the peaks below RCUT: one near 0 leaves them no
      // width a real holds.
      if (!(ph.Sratio >= 1.0e-3f && ph.Sratio <= 1.0e3f)) {
        // The message goes through the shared format error because Phase_Error copies its text
        // from there.
        vdl::structure_io::Set_Err_Formats(
            Line_Message(i, "field 1 of SRATIO, " + Trimmed(records::Write_List({ph.Sratio}), Trim::Both) +
                                ", is not from 0.001 to 1000"));
        return Phase_Error(message);
      }
    } else if (key == "DELTAS") {
      Value_Sigma(i, line, up, ph.Delta1, ph.Sig_Delta1, &ph.Delta2, &ph.Sig_Delta2);
    } else if (key == "SHARPF") {
      ph.Sharp_On = true;
      Value_Sigma(i, line, up, ph.Sharpf, ph.Sig_Sharpf);
    } else if (key == "MODEL_SHARPF") {
      std::string rest = Trimmed(vals, Trim::Both);
      std::array<std::string, 3> words;
      // Takes up to three words from the upper-case values; missing ones stay empty. An absent or
      // unknown second word therefore gives Sharp_Pairs 4, and any third word at all turns the
      // list on.
      for (std::string& w : words) {
        const std::size_t b = rest.find(' ');
        w = rest.substr(0, b);
        rest = b == std::string::npos ? std::string() : Trimmed(rest.substr(b), Trim::Both);
      }
      const std::string model = vdl::Fit(words[0], 10);
      ph.Sharp_Model = model == "EXPONENT" || model == "FACTOR" ? model : "Factor";
      ph.Sharp_Pairs = words[1] == "RESTR_DIST"   ? 1
                       : words[1] == "INTRA_DIST" ? 2
                       : words[1] == "ALL_DIST"   ? 3
                                                  : 4;
      if (!words[2].empty()) job.Sharp_List_On = true;
    } else if (key == "SPHSIZE" || key == "SPSIZE") {
      float n = 0.0f, sn = 0.0f;
      int32_t count = 0;
      Value_Sigma(i, line, up, n, sn, &ph.Diameter, &ph.Sig_Diameter, &count);
      if (count < 2) {
        // The value missing is named, with a mark glued to n that took D
        // for its comment.
        constexpr std::array<std::string_view, 2> Size_Fields = {"n", "D"};
        Stop_With_Message(
            Line_Message(i, "the instruction SPHSIZE should be given as: SPHSIZE  n  D Given as: " +
                                Trimmed(up, Trim::Trailing) + ": " +
                                vdl::strings::Missing_Value(Values(line), Size_Fields, count)));
      }
      // n is rounded to its nearest whole number (7.5 gives 8 terms).
      const bool in_range = std::isfinite(n) && std::fabs(n) < 1.0e6f;
      const long terms = in_range ? std::lround(n) : 0;
      // Fewer than three terms are replaced by 5: an n of 2.4 rounds to 2 and gives 5. A number
      // out of range has become 0 above and ends the same way.
      ph.Size_Terms = terms >= 3 ? static_cast<int32_t>(terms) : 5;
    } else if (key == "PAIRFILE") {
      ph.Pair_File_On = true;
      std::string name = Text_Value(line);
      if (name.empty()) name = "pdf_pairs.dat";
      if (!records::Name_In_Working_Folder(name)) {
        message = Outside_Message("PAIRFILE", name);
        return false;
      }
      ph.Pair_File = name;
      Screen(" => Information on calculated pairs is in '" + name + "' file");
    } else if (key == "RESTR_FILE") {
      if (!Read_Restraint_File(ph, line, message)) return false;
    } else if (key == "NOREST_ANGL") {
      ph.NoRest_Angl = true;
    } else if (key == "NOREST_DIST") {
      ph.NoRest_Dist = true;
    } else if (key == "DEBUG") {
      ph.Debug_On = true;
      ph.Debug_File = Text_Value(line);
      if (!records::Name_In_Working_Folder(ph.Debug_File)) {
        message = Outside_Message("DEBUG", ph.Debug_File);
        return false;
      }
      // The unit is set only when a file is named; DEBUG alone still raises Debug_On.
      if (!ph.Debug_File.empty()) ph.Debug_Unit = 10;
    }
  }
  return true;
}

std::string F103(float v) { return Trimmed(records::Formatted_Text("(f10.3)", {v}), Trim::Both); }

// The phase after its keywords: atoms, listing, formula, weights, densities.
bool Finish_Phase(Job_State& job, int32_t i, int32_t listing, std::string& message) {
  // Runs after Read_Phase_Block, whose multiples, formula, DNS and RCUT it uses, and after all
  // pattern blocks. The first failing check returns false, with the parts before it already
  // written to the listing.
  PDF_Phase& ph = job.Phases[U(i)];
  if (!Generate_Supercell_Atoms(ph, message)) return false;
  records::Write_Record(listing, "");
  records::Write_Record(listing,
                        records::Formatted_Text("(a,i2,a)", {" ==============> Phase ", i + 1, " :"}));
  records::Write_Record(listing, "");
  Listing_And_Screen(
      listing, records::Formatted_Text(
                   "(a,f5.2)", {" => Concentration of the phase '" + ph.Title + "' is ", ph.Concentration}));
  vdl::cell::Write_Crystal_Cell(ph.Cell, listing);
  vdl::symmetry::Write_SpaceGroup(ph.Group, listing);
  vdl::structure_io::Write_VDF_Atoms(ph.Atoms, listing, &ph.Cell);
  if (job.Write_Generated_Atoms) {
    records::Write_Record(listing, " => List of atom positions in the generated super-cell:");
    records::Write_Record(
        listing,
        "           Label       ScattFact          X           Y           Z         Biso   "
        "      Occ         U(11)       U(22)       U(33)       U(12)       U(13)       U(23)");
    for (const vdl::atoms::Atom& a : ph.Generated_Atoms.Atoms)
      records::Write_Record(listing, records::Formatted_Text(
                                         "(a,4f12.6,7f12.5)",
                                         {"Atom " + vdl::Padded(a.Label, 20) + vdl::Padded(a.Scatt_Symbol, 4),
                                          a.Coords[0], a.Coords[1], a.Coords[2], a.Biso, a.Occ, a.U[0],
                                          a.U[1], a.U[2], a.U[3], a.U[4], a.U[5]}));
  }
  records::Flush_All();

  const float multip = static_cast<float>(ph.Group.General_Multiplicity);
  // Must be recorded before the formula is filled in below, or a calculated formula would pass for
  // one given in the job.
  ph.Formula_Given = !ph.Formula.empty();
  if (ph.Formula_Given) {
    Screen(" => The formula you've entered is: " + ph.Formula);
  } else {
    std::vector<std::string> symbols;
    std::vector<float> counts;
    for (const vdl::atoms::Atom& a : ph.Atoms.Atoms) {
      std::size_t k = 0;
      while (k < symbols.size() && symbols[k] != a.Chem_Symbol) ++k;
      if (k == symbols.size()) {
        symbols.push_back(a.Chem_Symbol);
        counts.push_back(0.0f);
      }
      // The scaled Occ holds multiplicity over general multiplicity, so this product counts atoms
      // in one cell: 192 * 4/192 = 4 for a full site. Atoms of the same species add up in one
      // entry.
      counts[k] += multip * a.Occ;
    }
    std::string f;
    // Writes the notation that Read_Chemical_Formula reads back below: Ti with 4 atoms and O with
    // 8 become Ti4.000O8.000.
    for (std::size_t k = 0; k < symbols.size(); ++k)
      f += Trimmed(symbols[k], Trim::Trailing) + F103(counts[k]);
    ph.Formula = vdl::Fit(f, 140);
    Screen(" => The calculated formula is: " + ph.Formula);
  }
  Formula_Entries entries;
  std::string fmess;
  if (!Read_Chemical_Formula(ph.Formula, entries, fmess)) {
    Screen(fmess);
    message = " =>" + fmess + " in the formula " + ph.Formula + " of phase " + std::to_string(i + 1);
    return false;
  }
  float sum_n = 0.0f;
  for (const float n : entries.Amounts) sum_n += n;
  // The sum divides every amount below, so zero, a negative sum and one that is not a number are
  // all refused.
  if (!(sum_n > 0.0f)) {
    message = " => The amounts of the formula " + ph.Formula + " of phase " + std::to_string(i + 1) +
              " do not add up to a positive number";
    return false;
  }
  ph.Mean_Weight.assign(U(job.Pattern_Count), 0.0f);
  for (int32_t j = 0; j < job.Pattern_Count; ++j) {
    const PDF_Pattern& p = job.Patterns[U(j)];
    // An RCUT that is absent or practically zero becomes the full range as soon as one pattern has
    // a broadening or the phase has a delta. Overall_Rmax is final by now because all the patterns
    // have been read. Once set, the value holds for the patterns that follow.
    if ((p.Qbroad > 0.0f || ph.Delta1 > 0.0f || ph.Delta2 > 0.0f) && ph.Rcut <= 1.0e-4f)
      ph.Rcut = job.Overall_Rmax;
    float w = 0.0f;
    for (std::size_t k = 0; k < entries.Symbols.size(); ++k)
      w += entries.Amounts[k] / sum_n * Get_Scattering_Weight(p.Radiation, entries.Symbols[k]);
    // The mean of the scattering weights over the formula, one for each pattern since the
    // radiation may differ. TiO2 with X-rays gives 1/3 * 22 + 2/3 * 8 = 12.667.
    ph.Mean_Weight[U(j)] = w;
  }
  std::vector<std::string> species;
  for (const vdl::atoms::Atom& a : ph.Atoms.Atoms) {
    bool seen = false;
    for (const std::string& s : species) seen = seen || s == a.Chem_Symbol;
    if (!seen) species.push_back(a.Chem_Symbol);
  }
  // Only the number of species is compared, not their symbols. Repeated symbols in the formula do
  // no harm, as Distinct counts them once.
  if (static_cast<int32_t>(species.size()) != entries.Distinct) {
    message = "Error: There is a discrepancy in the number of different chemical species." +
              records::Formatted_Text(
                  "(a,i2,a,i2,a)", {"I've found ", entries.Distinct, " in chemical formula and ",
                                    static_cast<int32_t>(species.size()), " on the list in the vdf file."});
    return false;
  }
  // The atoms counted are those of one cell of the structure, so the volume
  // is that cell's, also when SUPCEL has made the phase's cell a supercell.
  const float volume = ph.Cell.Direct_Volume /
                       static_cast<float>(ph.Cell_Multiples[0] * ph.Cell_Multiples[1] * ph.Cell_Multiples[2]);
  float mass_density = 0.0f;
  // A negative value, such as the -1 of a blank DNS line, means that no density is given: both
  // densities are then calculated from the atoms. Otherwise the given mass density stands and the
  // number density follows from it and the formula.
  if (ph.Mass_Density < 0.0f) {
    float mass = 0.0f, count = 0.0f;
    for (const vdl::atoms::Atom& a : ph.Atoms.Atoms) {
      float m = 0.0f;
      vdl::scattering_tables::Get_Atomic_Mass(a.Chem_Symbol, m);
      mass += m * multip * a.Occ;
      count += multip * a.Occ;
    }
    // For a cell of mass 233.77 with 8 atoms in a volume of 179.4 this gives 233.77 * 1.66058 /
    // 179.4 = 2.164, and a number density of 8 / 179.4 = 0.0446. A volume that is not positive
    // gives 0 for both instead of a division by zero.
    mass_density = volume > 0.0f ? mass * 1.66058f / volume : 0.0f;
    ph.Number_Density = volume > 0.0f ? count / volume : 0.0f;
  } else {
    float mean_mass = 0.0f;
    for (std::size_t k = 0; k < entries.Symbols.size(); ++k) {
      float m = 0.0f;
      vdl::scattering_tables::Get_Atomic_Mass(entries.Symbols[k], m);
      mean_mass += entries.Amounts[k] / sum_n * m;
    }
    // The mean mass is the divisor below, so a formula whose elements add no mass cannot be used
    // with DNS.
    if (!(mean_mass > 0.0f)) {
      message = " => DNS is given but the elements of the formula " + ph.Formula + " have no known mass";
      return false;
    }
    // The reverse of the calculation above: density 2.164 with a mean mass of 29.22 gives 2.164 *
    // 6.0221 / 292.2 = 0.0446 again.
    ph.Number_Density = ph.Mass_Density * 6.0221f / (mean_mass * 10.0f);
    mass_density = ph.Mass_Density;
  }
  Screen(
      records::Formatted_Text("(a,f9.6)", {" => The Number Density of the compound is ", ph.Number_Density}));
  Screen(records::Formatted_Text("(a,f9.6,a)",
                                 {" => The Mass Density of the compound is ", mass_density, " g/cm^3"}));
  const int64_t n = ph.Atoms.N_Atoms;
  // Counts the pairs of atoms, an atom with itself included: 4 atoms give 10. The product is
  // formed in 64 bits and held at the int32_t maximum, which is exceeded from 65536 atoms on.
  ph.Npairs = static_cast<int32_t>(std::min<int64_t>(n * (n + 1) / 2, std::numeric_limits<int32_t>::max()));
  if (ph.Group.Centrosymmetry_Code == 1)
    Screen(
        "Warning! Acentric SPG, for refinement don't forget to fix the appropriate coordinates of one atom");
  return true;
}

// The words a line of a job file may begin with: the keywords of the
// pattern and phase blocks, of the structure and of the refinement
// instructions; the second list is matched by its beginning.
constexpr std::array<std::string_view, 54> Keywords = {"PATTERN_",
                                                       "PHASE_",
                                                       "TITLE",
                                                       "JOBTYPE",
                                                       "RADIATION",
                                                       "PDFGETFILE",
                                                       "PDFFORMAT",
                                                       "PDF_RANGE",
                                                       "SCALE_FACTOR",
                                                       "DAMP",
                                                       "BROAD",
                                                       "QMAX",
                                                       "MODIF",
                                                       "PATT_NOACTIVE",
                                                       "GLOBAL_ITERATIONS",
                                                       "NO_WRITE_SIGMA",
                                                       "JUST_CALC",
                                                       "QST_CMD",
                                                       "SUPCEL",
                                                       "CHEM_FORM",
                                                       "DNS",
                                                       "RCUT",
                                                       "SRATIO",
                                                       "DELTAS",
                                                       "SHARPF",
                                                       "MODEL_SHARPF",
                                                       "SPHSIZE",
                                                       "SPSIZE",
                                                       "PAIRFILE",
                                                       "RESTR_FILE",
                                                       "NOREST_ANGL",
                                                       "NOREST_DIST",
                                                       "DEBUG",
                                                       "CELL",
                                                       "SPGR",
                                                       "ATOM",
                                                       "U_IJ",
                                                       "B_IJ",
                                                       "BETA",
                                                       "VARY",
                                                       "FIX",
                                                       "FIXED",
                                                       "GVARY",
                                                       "GFIX",
                                                       "EQUAL",
                                                       "AFIX",
                                                       "DFIX",
                                                       "TFIX",
                                                       "AEQU",
                                                       "DEQU",
                                                       "FLAT",
                                                       "TEQU",
                                                       "LSQ_CONDITIONS",
                                                       "END"};
constexpr std::array<std::string_view, 3> Keyword_Starts = {"SPACEG", "SYMM", "GEN"};
// The conditions block: at most this many lines after LSQ_CONDITIONS.
constexpr int32_t Condition_Lines = 6;

// Every line that begins with a word in column 1 (not a comment, "!" or
// "#") must begin with a keyword of the job file; the lines of the
// conditions block hold their own words. False with the message naming the
// line and the word.
bool Check_Keywords(const vdl::structure_io::File_Lines& lines, std::string& message) {
  int32_t block = 0;
  for (std::size_t i = 0; i < lines.Lines.size(); ++i) {
    const std::string& line = lines.Lines[i];
    const int32_t number = static_cast<int32_t>(i) + 1;
    if (block > 0) {
      // The lines of the conditions block are counted down and skip every check, the ATOM one
      // included. A line that begins with "end", in any case, closes the block before its six
      // lines are used up.
      --block;
      if (vdl::strings::Lower_Copy(line.substr(0, 3)) == "end") block = 0;
      continue;
    }
    // The pair sums weigh each atom by its Biso: an ATOM line gives it
    // after x, y and z, never left to a default.
    if (const std::string atom = Trimmed(line, Trim::Leading); Line_Keyword(Upper_Line(atom)) == "ATOM") {
      std::array<std::string, 8> words;
      int32_t count = 0;
      vdl::strings::Split_Words(atom.substr(0, std::min(vdl::strings::Comment_Start(atom), atom.size())),
                                words, count, 8);
      // A comma is no separator of the values (a decimal comma would read
      // as two numbers): the word holding one is named.
      constexpr std::array<std::string_view, 4> Fields = {"x", "y", "z", "Biso"};
      // Words 0 to 2 are ATOM, the label and the species, so value numbers start at w - 2 and
      // names at w - 3. In ATOM O1 O 0,25 0 0 0.5 the word at w = 3 is reported as value 1 (x).
      for (int32_t w = 3; w < count; ++w) {
        if (words[U(w)].find(',') == std::string::npos) continue;
        message = Line_Message(
            number,
            "the ATOM line of " + words[1] + ": its value " + std::to_string(w - 2) +
                (w - 3 < static_cast<int32_t>(Fields.size()) ? " (" + std::string(Fields[U(w - 3)]) + ")"
                                                             : std::string()) +
                ", '" + words[U(w)] + "', holds a comma; the values are separated by blanks");
        return false;
      }
      // Seven words are the three leading ones and four values. ATOM O1 O 0 0 0.25 has six, so
      // three values are counted and the fourth, Biso, is the one missing; the max keeps the count
      // at 0 for a line that stops before its species.
      if (count < 7) {
        // The first value missing is named, with the mark glued to a value
        // that took the others for its comment.
        std::string values = atom;
        for (int32_t w = 0; w < 3; ++w) vdl::strings::Cut_First_Word(values);
        message = Line_Message(
            number, "the ATOM line of " + (count > 1 ? words[1] : std::string("an atom")) +
                        " takes x, y, z and Biso after the label and the species, and holds " +
                        std::to_string(std::max(count - 3, 0)) +
                        " values: " + vdl::strings::Missing_Value(values, Fields, std::max(count - 3, 0)));
        return false;
      }
    }
    // This comes after the ATOM check on purpose of order: that check trims the line first and so
    // covers indented ATOM lines, while the keyword check below covers column 1 only.
    if (line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '!' || line[0] == '#') continue;
    const std::string key = Line_Keyword(Upper_Line(line));
    if (key.rfind("LSQ_CONDITIONS", 0) == 0) {
      block = Condition_Lines;
      continue;
    }
    // The full list needs an exact match; the short list accepts any word that begins with one of
    // its entries, so SPACEG also covers longer spellings.
    bool known = std::find(Keywords.begin(), Keywords.end(), key) != Keywords.end();
    for (const std::string_view start : Keyword_Starts) known = known || key.rfind(start, 0) == 0;
    if (!known) {
      // A keyword followed by a character that shows as a blank (a no-break
      // space) is named with that character.
      const std::string word = Trimmed(line.substr(0, line.find_first_of(" \t")), Trim::Both);
      const std::string upper = Upper_Line(word);
      message = Line_Message(number,
                             "unknown keyword " + (vdl::strings::Glued_Keyword(upper, Keywords).empty()
                                                       ? "'" + word + "'"
                                                       : vdl::strings::Unknown_Word_Text(upper, Keywords)));
      return false;
    }
  }
  return true;
}

// The keywords of a pattern or phase block that set one thing and may
// stand once in it; PATTERN_<n> and PHASE_<n> open the blocks and may
// stand once in the file. ATOM with the displacements of its atom
// (U_IJ, B_IJ, BETA), QST_CMD, the symmetry lines and the refinement
// instructions may repeat.
constexpr std::array<std::string_view, 31> Once_In_Block = {
    "TITLE",          "JOBTYPE",     "PDFGETFILE",  "PDFFORMAT",    "PDF_RANGE",     "SCALE_FACTOR",
    "DAMP",           "BROAD",       "QMAX",        "MODIF",        "PATT_NOACTIVE", "GLOBAL_ITERATIONS",
    "NO_WRITE_SIGMA", "JUST_CALC",   "SUPCEL",      "CHEM_FORM",    "DNS",           "RCUT",
    "SRATIO",         "DELTAS",      "SHARPF",      "MODEL_SHARPF", "SPHSIZE",       "PAIRFILE",
    "RESTR_FILE",     "NOREST_ANGL", "NOREST_DIST", "DEBUG",        "CELL",          "SPGR",
    "LSQ_CONDITIONS"};

// Two functions for the search of repeated keywords. The first gives the name under which a line
// is counted, empty for a line that may repeat; the second tells whether a line opens a new block.
const vdl::strings::Once_Keywords Job_Once = {
    [](const std::string& line) {
      if (line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '!' || line[0] == '#')
        return std::string();
      const std::string up = Upper_Line(line);
      std::string key = Line_Keyword(up);
      // The block lines keep their number, so PATTERN_01 and PATTERN_02 are different names while
      // a second PATTERN_01 is a repetition.
      if (key == "PATTERN_" || key == "PHASE_") return up.substr(0, up.find_first_of(" \t"));
      // Different spellings of one setting are counted under one name: a block with both JOBTYPE
      // and RADIATION, or both SPSIZE and SPHSIZE, has a repeated keyword.
      if (key == "RADIATION") key = "JOBTYPE";
      if (key == "SPSIZE") key = "SPHSIZE";
      if (key.rfind("SPACEG", 0) == 0) key = "SPGR";
      if (key.rfind("LSQ_CONDITIONS", 0) == 0) key = "LSQ_CONDITIONS";
      return std::find(Once_In_Block.begin(), Once_In_Block.end(), key) != Once_In_Block.end()
                 ? key
                 : std::string();
    },
    [](const std::string& line) {
      const std::string key = Line_Keyword(Upper_Line(line));
      return key == "PATTERN_" || key == "PHASE_";
    }};

// The first VARY or GVARY line: the job asks for a refinement.
std::string Refinement_Directive(const Job_State& job) {
  for (const std::string& line : job.Job_Lines.Lines) {
    const std::string key = Line_Keyword(Upper_Line(line));
    // The keyword is compared whole from column 1, so a line commented out as !VARY does not
    // count. The line is returned as written, without its trailing blanks.
    if (key == "VARY" || key == "GVARY") return Trimmed(line, Trim::Trailing);
  }
  return {};
}

}  // namespace

// The file name in the message is the one stored by the latest Read_Pdf_Job_File, so call this
// only after a job has been opened.
std::string Job_Line_Message(int32_t line, const std::string& text) { return Line_Message(line, text); }

// The spans view static arrays and stay valid for the whole run.
std::span<const std::string_view> Job_Keywords() { return Keywords; }
std::span<const std::string_view> Job_Keyword_Starts() { return Keyword_Starts; }

// The text must already be in upper case. Block words are cut at their underscore, so PATTERN_03
// gives PATTERN_; other words run to the first blank, or to the end without one. A line that
// begins with a blank gives an empty keyword.
std::string Line_Keyword(std::string_view upper_line) {
  if (upper_line.substr(0, 8) == "PATTERN_") return "PATTERN_";
  if (upper_line.substr(0, 6) == "PHASE_") return "PHASE_";
  return std::string(upper_line.substr(0, upper_line.find(' ')));
}

// Radiation 0 weighs by atomic number, 1 by Fermi length, and any other code gives 0. Both results
// start at 0, which is what remains when the table lookup sets nothing.
float Get_Scattering_Weight(int32_t radiation, std::string_view symbol) {
  if (radiation == 0) {
    std::string s;
    int32_t z = 0;
    vdl::scattering_tables::Get_Chem_Symbol(symbol, s, &z);
    return static_cast<float>(z);
  }
  float b = 0.0f;
  if (radiation == 1) vdl::scattering_tables::Get_Fermi_Length(symbol, b);
  return b;
}

// The mean over the atoms of the list, where Finish_Phase takes it over the formula. Occ already
// contains the site multiplicity, and a common scale of the occupancies cancels: Occ 1 with weight
// 22 and Occ 2 with weight 8 give 38/3 = 12.667. A list with no positive total gives 0.
float Atoms_Mean_Weight(const PDF_Phase& phase, int32_t radiation) {
  float weighted = 0.0f, count = 0.0f;
  for (const vdl::atoms::Atom& a : phase.Atoms.Atoms) {
    weighted += a.Occ * Get_Scattering_Weight(radiation, a.Chem_Symbol);
    count += a.Occ;
  }
  return count > 0.0f ? weighted / count : 0.0f;
}

// Works in two stages: each atom is spread over its orbit in one cell, then that set is repeated
// for every cell of the supercell. The three result lists run in parallel: entry k of
// Generating_Operator and Generated_Parent belongs to generated atom k. Operators are counted from
// 1, parents from 0. Earlier results are cleared, so a second call replaces them, but a false
// return leaves the old ones in place.
bool Generate_Supercell_Atoms(PDF_Phase& ph, std::string& message) {
  struct Position {
    vdl::atoms::Atom atom;
    int32_t op = 1;
    int32_t parent = 0;
  };
  std::vector<Position> positions;
  const float multip = static_cast<float>(ph.Group.General_Multiplicity);
  for (std::size_t a = 0; a < ph.Atoms.Atoms.size(); ++a) {
    const vdl::atoms::Atom& at = ph.Atoms.Atoms[a];
    if (at.Multiplicity <= 0 || multip <= 0.0f) {
      message = " => The atom " + at.Label + " has no site multiplicity";
      return false;
    }
    // Takes the multiplicity out again, leaving the occupancy of a single position: 4/192 on a
    // site of multiplicity 4 gives 1, and 2/192 gives 0.5.
    const float s = at.Occ / (static_cast<float>(at.Multiplicity) / multip);
    int32_t mult = 0;
    std::vector<vdl::cell::Vec3R> orbit;
    std::vector<int32_t> ops;
    vdl::symmetry::Get_Orbit(at.Coords, ph.Group, mult, orbit, &ops);
    // U is stored as 11, 22, 33, 12, 13, 23, the order of the listing's heading; here it becomes
    // the full symmetric matrix needed for the rotation.
    const vdl::math3d::Mat3<float> u{
        {{at.U[0], at.U[3], at.U[4]}, {at.U[3], at.U[1], at.U[5]}, {at.U[4], at.U[5], at.U[2]}}};
    for (std::size_t k = 0; k < orbit.size(); ++k) {
      Position p;
      p.atom = at;
      p.atom.Coords = orbit[k];
      std::string num = std::to_string(k + 1);
      if (num.size() < 3) num.insert(0, 3 - num.size(), '0');
      p.atom.Label = Trimmed(at.Label, Trim::Trailing) + "_" + num;
      p.op = k < ops.size() ? ops[k] : 1;
      p.parent = static_cast<int32_t>(a);
      const vdl::math3d::Mat3<float> r = vdl::symmetry::Real_Rotation(
          ph.Group.Operators[U(std::max(p.op, 1) - 1)].Rotation);
      // Computes R U R^T in two steps, the transpose coming from the swapped indices r[j][l]. An
      // operation that exchanges x and y thus exchanges U11 and U22, and the identity changes
      // nothing.
      vdl::math3d::Mat3<float> ru{}, rur{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          for (int l = 0; l < 3; ++l) ru[U(i)][U(j)] += r[U(i)][U(l)] * u[U(l)][U(j)];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          for (int l = 0; l < 3; ++l) rur[U(i)][U(j)] += ru[U(i)][U(l)] * r[U(j)][U(l)];
      p.atom.U = {rur[0][0], rur[1][1], rur[2][2], rur[0][1], rur[0][2], rur[1][2]};
      p.atom.ADP_Kind = "u_ij";
      p.atom.Occ = s;
      // From here on the position stands for itself alone, so its multiplicity is 1 to match the
      // occupancy set above.
      p.atom.Multiplicity = 1;
      positions.push_back(p);
    }
  }
  const std::array<int32_t, 3> n = ph.Cell_Multiples;
  // Multiplied as std::size_t, since up to 99 cells along each axis could take the product beyond
  // int32_t.
  const std::size_t total = U(n[0]) * U(n[1]) * U(n[2]) * positions.size();
  ph.Generated_Atoms.Atoms.clear();
  ph.Generated_Atoms.Atoms.reserve(total);
  ph.Generating_Operator.clear();
  ph.Generated_Parent.clear();
  auto two = [](int32_t v) {
    std::string t = std::to_string(v);
    return t.size() < 2 ? "0" + t : t;
  };
  for (int32_t ia = 0; ia < n[0]; ++ia)
    for (int32_t ib = 0; ib < n[1]; ++ib)
      for (int32_t ic = 0; ic < n[2]; ++ic)
        for (const Position& p : positions) {
          vdl::atoms::Atom a = p.atom;
          // Position 7 of atom O1 in cell 1, 0, 0 is named O1_007_010000. Two digits for each axis
          // are enough because SUPCEL allows 99 cells at most, numbered from 0.
          a.Label = p.atom.Label + "_" + two(ia) + two(ib) + two(ic);
          // The coordinates become fractions of the supercell: x = 0.25 in the second of two cells
          // gives (1 + 0.25) / 2 = 0.625.
          a.Coords = {(static_cast<float>(ia) + p.atom.Coords[0]) / static_cast<float>(n[0]),
                      (static_cast<float>(ib) + p.atom.Coords[1]) / static_cast<float>(n[1]),
                      (static_cast<float>(ic) + p.atom.Coords[2]) / static_cast<float>(n[2])};
          ph.Generated_Atoms.Atoms.push_back(a);
          ph.Generating_Operator.push_back(p.op);
          ph.Generated_Parent.push_back(p.parent);
        }
  ph.Generated_Atoms.N_Atoms = static_cast<int32_t>(ph.Generated_Atoms.Atoms.size());
  ph.Generated_Atoms.Allocated = true;
  return true;
}

// A false return comes with message and leaves job partly filled, so its contents should not be
// used then. Some rejected lines do not return at all but end the run.
bool Read_Pdf_Job_File(std::string_view code, Job_State& job, std::string& message, int32_t listing) {
  namespace sio = vdl::structure_io;
  // The reset below clears everything except the overall range. The kept Rmax still matters: the
  // patterns can only raise it further down.
  const float rmin0 = job.Overall_Rmin, rmax0 = job.Overall_Rmax;
  job = {};
  job.Overall_Rmin = rmin0;
  job.Overall_Rmax = rmax0;
  message.clear();
  const std::string file = Trimmed(code, Trim::Trailing) + ".vdf";
  // Set before the first check, because the messages about lines take the file name from here.
  Job_File_Name = file;
  sio::Init_Err_Formats();
  sio::Read_File_Lines(file, job.Job_Lines);
  if (sio::Err_Formats) {
    message = sio::Err_Formats_Mess;
    Screen(message);
    return false;
  }
  const int32_t n = static_cast<int32_t>(job.Job_Lines.Lines.size());
  job.Job_Lines.N_Lines = n;
  if (!Check_Keywords(job.Job_Lines, message)) return false;
  // The result goes straight into message: an empty text means that nothing is repeated. Both
  // checks look at the whole file before any block is interpreted.
  message = vdl::strings::Repeated_Keyword(file, job.Job_Lines.Lines, Job_Once);
  if (!message.empty()) return false;
  // Unused starts hold n, and there is one entry more than the maximum, so the start after the
  // last block can be read like any other.
  job.Pattern_Start.assign(U(Max_Patterns + 1), n);
  job.Phase_Start.assign(U(Max_Phases + 1), n);
  job.Pattern_Start[0] = 1;
  job.Phase_Start[0] = 1;
  for (int32_t i = 1; i <= n; ++i) {
    const std::string up = Upper_Line(job.Job_Lines.Lines[U(i - 1)]);
    if (up.compare(0, 6, "PHASE_") == 0) {
      // The count is tested before the start is stored, which keeps the index within the list.
      if (++job.Phase_Count > Max_Phases) {
        message = " => Too many phases in this file ";
        return false;
      }
      job.Phase_Start[U(job.Phase_Count - 1)] = i;
    } else if (up.compare(0, 8, "PATTERN_") == 0) {
      if (++job.Pattern_Count > Max_Patterns) {
        message = " => Too many patterns in this file ";
        return false;
      }
      job.Pattern_Start[U(job.Pattern_Count - 1)] = i;
    }
  }
  job.Pattern_Count = std::max(job.Pattern_Count, 1);
  job.Phase_Count = std::max(job.Phase_Count, 1);
  // Ends the last pattern block just before the first phase. Without a PHASE_ line the phase start
  // stays 1, and the pattern and the phase are both read from the same lines.
  if (job.Phase_Start[0] > 1) job.Pattern_Start[U(job.Pattern_Count)] = job.Phase_Start[0];
  const std::string name = Trimmed(code, Trim::Trailing);
  Listing_And_Screen(listing, " => Initial information taken from '" + name + ".vdf' file");
  Listing_And_Screen(
      listing, records::Formatted_Text(
                   "(a,i2)", {" => Number of patterns found in file " + name + ".vdf :", job.Pattern_Count}));
  Listing_And_Screen(
      listing, records::Formatted_Text(
                   "(a,i2)", {" => Number of phases   found in file " + name + ".vdf :", job.Phase_Count}));
  job.Pattern_Active.assign(U(job.Pattern_Count), true);
  job.Patterns.assign(U(job.Pattern_Count), PDF_Pattern{});
  auto block_end = [n](const std::vector<int32_t>& start, int32_t j) {
    // With 40 lines and phases beginning at 12 and 30 the starts are 12, 30, 40, and the blocks
    // run from 12 to 29 and from 30 to 40: the filler value n stands for the last line itself, not
    // for a following block.
    const int32_t next = start[U(j + 1)];
    return next == n ? n : next - 1;
  };
  for (int32_t j = 0; j < job.Pattern_Count; ++j) {
    Read_Pattern_Block(job, j, job.Pattern_Start[U(j)], block_end(job.Pattern_Start, j), listing);
    if (sio::Err_Formats) {
      message = sio::Err_Formats_Mess;
      return false;
    }
    records::Flush_All();
  }
  if (!job.Patterns.empty()) {
    float lo = job.Patterns[0].Rmin;
    for (const PDF_Pattern& p : job.Patterns) {
      lo = std::min(lo, p.Rmin);
      job.Overall_Rmax = std::max(job.Overall_Rmax, p.Rmax);
    }
    // The smallest Rmin of the patterns, not of the patterns and the value
    // left from an earlier job.
    job.Overall_Rmin = lo;
  }

  job.Phases.assign(U(job.Phase_Count), PDF_Phase{});
  for (int32_t i = 0; i < job.Phase_Count; ++i) {
    PDF_Phase& ph = job.Phases[U(i)];
    sio::Read_Crystal_Structure(file, ph.Cell, ph.Group, ph.Atoms, "VDF", i + 1, nullptr, &job.Job_Lines);
    if (sio::Err_Formats) {
      // The reader names the file, the line and the field.
      message = " => Phase " + std::to_string(i + 1) + ": " + sio::Err_Formats_Reason();
      return false;
    }
    // The list is cut to the atoms in use, so that the loops over Atoms.Atoms here and in the
    // later steps meet no empty entries.
    ph.Atoms.N_Atoms = static_cast<int32_t>(vdl::atoms::Atoms_In_Use(ph.Atoms));
    ph.Atoms.Atoms.resize(U(ph.Atoms.N_Atoms));
    if (!Prepare_Phase_Atoms(ph, message)) return false;
    // Reset after the atoms are prepared and before the keywords are read, so a phase without
    // SUPCEL is generated as a single cell.
    ph.Cell_Multiples = {1, 1, 1};
    if (!Read_Phase_Block(job, ph, job.Phase_Start[U(i)], block_end(job.Phase_Start, i), message))
      return false;
    if (!Finish_Phase(job, i, listing, message)) return false;
  }
  float conc = 0.0f, weight = 0.0f;
  for (const PDF_Phase& ph : job.Phases) conc += ph.Concentration;
  for (const PDF_Pattern& p : job.Patterns) weight += p.Weight;
  // Both sums are divisors below; the negated tests also refuse a sum that is not a number.
  if (!(conc > 0.0f) || !(weight > 0.0f)) {
    message = !(conc > 0.0f) ? " => The phase concentrations (PHASE_ lines) add up to zero or less"
                             : " => The pattern weights (PATTERN_ lines) add up to zero or less";
    return false;
  }
  // Concentrations and weights become fractions of their sums: 1 and 3 give 0.25 and 0.75. This
  // has to wait until all the phases are read, so the listing written by Finish_Phase shows the
  // concentrations as given.
  for (PDF_Phase& ph : job.Phases) ph.Concentration /= conc;
  for (PDF_Pattern& p : job.Patterns) p.Weight /= weight;
  job.Refinement_Directive = Refinement_Directive(job);
  return true;
}

}  // namespace nanopair::job
