// The run of modalis: the code, the files, the input, the site loop.
#include <cmath>
#include <string>

#include "modalis/analysis/analysis.hpp"
#include "modalis/analysis/internal.hpp"
#include "platform/records/file_outcomes.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/strings/files.hpp"

namespace modalis::analysis {

namespace {

using detail::Out;
using detail::U;
namespace msg = vdl::messages;
// Read_Lines both opens and closes this unit, so it is released before the output files are
// opened.
constexpr int Input_Unit = 1;

// Writes to the listing how the basis functions of site s lead to Fourier coefficients and from
// there to moments or displacements. The text depends on the kind of vector, the atom labels of
// the site and whether k is equivalent to -k. run is left unchanged, and s must be a valid index
// into run.sites.
void Explanatory_Block(const Run& run, int32_t s) {
  const int u = Listing_Unit;
  const Options& o = run.opt;
  // Selects the wording, and further down the letter of the formulas: m for magnetic moments, d
  // for displacements.
  const bool mag = !o.polar_vectors;
  const std::string dashes = " " + std::string(124, '-');
  (void)records::Write_Record(u, "");
  (void)records::Write_Record(u, dashes);
  (void)records::Write_Record(
      u,
      mag ? "                     General information relating the calculated basis functions with the magnetic structure"
          : "                     General information relating the calculated basis functions with the displacement vectors");
  (void)records::Write_Record(u, dashes);
  (void)records::Write_Record(u, "");
  (void)records::Write_Record(
      u,
      "       The fundamental hypothesis of the representational analysis is that the vectorial Fourier coefficients are ");
  (void)records::Write_Record(
      u,
      "       LINEAR COMBINATIONS of Basis Functions, in a simplified form: Sk(j) = Sum{n}{C(n).BsV(n,j)}");
  std::string labels = "       The index 'j' labels the sublatices (j=1,2,...na) of the current site: ";
  for (const Atom& a : run.sites[U(s)].atoms) labels += std::string(vdl::Used(a.label)) + " ";
  (void)records::Write_Record(u, labels);
  (void)records::Write_Record(
      u,
      "       The simplified notation for C(n) used below, is given by the symbols: u,v,w,p,q ....(may be complex!)");
  (void)records::Write_Record(
      u,
      "       The Fourier coefficients are written as: Sk(j) = u BsV(1,j)+ v BsV(2,j)+ w BsV(3,j)+ p BsV(4,j)+ q BsV(5,j)+ ...");
  (void)records::Write_Record(
      u,
      "       The atomic components of the basis functions BsV(n,j) are 3D constant vectors (may be complex) written as row matrices");
  (void)records::Write_Record(u, "       BsV(n,j) represents the basis vector 'n' attached to the atom 'j' ");
  (void)records::Write_Record(
      u,
      "       BsV(n,1:na) represents the basis vectors 'n' of the atoms 1 up to na (row of na 3D-vectors) ");
  (void)records::Write_Record(
      u,
      mag ? "       The magnetic moments should be calculated from the Fourier coefficients using the general formula: "
          : "       The displacement vectors should be calculated from the Fourier coefficients using the general formula: ");
  const char* q = mag ? "m" : "d";
  (void)records::Write_Record(u, "       ");
  (void)records::Write_Record(
      u, std::string("                                 ") + q + "(L,j) = Sum{k}{ Sk(j) exp[-2pi.i.k.R(L)] }");
  (void)records::Write_Record(u, "       ");
  (void)records::Write_Record(u, "       or for a single pair (k,-k)");
  (void)records::Write_Record(u, "       ");
  (void)records::Write_Record(u, std::string("                                 ") + q +
                                     "(L,j) = Sk(j) exp{-2pi.i.k.R(L)} +  Sk*(j) exp{2pi.i.k.R(L)}");
  (void)records::Write_Record(u, "       ");
  (void)records::Write_Record(
      u,
      "       Where R(L) is the LATTICE translation giving the vector position of the cell labelled 'L':  R(L) = L1 a + L2 b + L3 c ");
  (void)records::Write_Record(u, "            ");
  (void)records::Write_Record(
      u,
      "       If the lattice is CENTRED the expression of R(L) contains also fractional indices (L1,L2,L3) ");
  (void)records::Write_Record(
      u, std::string("       The components of ") + q +
             "(L,j), Sk(j) and BsV(n,j) are given with respect to a frame with unit vectors along a,b,c");
  (void)records::Write_Record(u, "       ");
  const std::string kt = records::Formatted_Text("(f8.5,a,f8.5,a,f8.5)",
                                                 {o.kvec[0], ",", o.kvec[1], ",", o.kvec[2]});
  if (o.k_equiv_minus_k) {
    (void)records::Write_Record(
        u, "       In the present case k = (" + kt + ") is equivalent to -k and all Sk(j) should be real");
    // A squared length below 0.001 counts as k = 0. There the phase factor is 1 in every cell, so
    // no exponent has to be written.
    const float k2 = o.kvec[0] * o.kvec[0] + o.kvec[1] * o.kvec[1] + o.kvec[2] * o.kvec[2];
    if (k2 < 0.001f) {
      (void)records::Write_Record(
          u,
          "       The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = Sk(j) for all L  ");
    } else {
      // Each exponent in full, its sign included.
      std::array<std::string, 3> e;
      // With whole-numbered 2k the factor exp(-2 pi i k.R) is +1 or -1 for integer L, and twice
      // the component is the exponent of -1. k = (0.5, 0, 0.5) prints (-1)^{1 L1 + 0 L2 + 1 L3 }.
      // Rounding rather than truncating lets 0.49999 still give 1.
      for (std::size_t i = 0; i < 3; ++i) e[i] = std::to_string(std::lround(2.0f * o.kvec[i]));
      (void)records::Write_Record(
          u,
          "       Up to a sign, the magnetic moments are identified to the Fourier coefficients Sk(j):  m(L,j) = Sk(j)(-1)^{" +
              e[0] + " L1 + " + e[1] + " L2 + " + e[2] + " L3 }");
    }
  } else {
    (void)records::Write_Record(
        u, "       We consider only the propagation vector pair (k,-k) with k = (" + kt + ")");
  }
}

// The lines of the input file; opened false when it cannot be opened. A
// line longer than a record may be (records::Max_Record_Length characters)
// is no line read short: why says so, naming the file and the line.
bool Read_Lines(const std::string& name, std::vector<std::string>& lines, bool& opened, std::string& why) {
  // Both results are reset first, so a file that does not open leaves no lines and opened false.
  // The caller uses opened to choose its message: why is filled in just for a failure after the
  // opening.
  lines.clear();
  opened = false;
  records::Open_Options o;
  o.status = records::Open_Status::Old;
  o.action = records::Open_Action::Read;
  if (records::Open(Input_Unit, name, o) != records::Ok) return false;
  opened = true;
  std::string r;
  int status = records::Ok;
  while ((status = records::Read_Record(Input_Unit, r)) == records::Ok) lines.push_back(r);
  (void)records::Close(Input_Unit);
  // The loop stops at the first status other than Ok, and the end of the file is the one such
  // status that counts as success. The unit has been closed by then in either case.
  if (status == records::End_Of_File) return true;
  why = " => " + name + ", line " + std::to_string(lines.size() + 1) +
        (status == records::Err_Long_Record
             ? " is longer than the " + std::to_string(records::Max_Record_Length) +
                   " characters a line of the input may hold"
             : " cannot be read: " + std::string(records::Status_Text(status)));
  return false;
}

// Closes every file; a file that could not be written is named and makes
// the status 1.
int Stop(int status) { return msg::Report_Write_Failures(status); }

}  // namespace

void Code_And_Input(std::string_view argument, std::string& code, std::string& input_file) {
  // The argument names the job as given, blanks at its ends and all; a
  // comment after "!" is none of it.
  std::string a(argument);
  if (const std::size_t bang = a.find('!'); bang != std::string::npos)
    a = std::string(vdl::Used(a.substr(0, bang)));
  // An argument of blanks alone becomes empty here, so that the code comes out empty and the
  // caller stops.
  if (vdl::Trimmed(a, vdl::Trim::Both).empty()) a.clear();
  // The dot is looked for after the last slash, so a dot in a folder name, as in run.1/job, is not
  // taken for an extension.
  const std::size_t slash = a.rfind('/');
  const std::string base = slash == std::string::npos ? a : a.substr(slash + 1);
  // The last dot counts: a.b.smb has the code a.b. A name with an extension is taken as it stands,
  // without looking whether the file exists; Modalis_Main does that.
  if (const std::size_t dot = base.rfind('.'); dot != std::string::npos) {
    input_file = a;
    code = base.substr(0, dot);
    return;
  }
  code = base;
  input_file = records::File_Exists(a + ".vdf") ? a + ".vdf" : a + ".smb";
}

// Runs one job from the banner to the final message: find the code, read the input into memory,
// open the two outputs, interpret the lines, then treat the sites in turn. Failures leave through
// Stop, so that the files are closed and write failures reported on those paths too.
int Modalis_Main(const std::vector<std::string>& args) {
  for (const char* l : {"", "", "", "   +++++++++++++++++++++++++++++++++++++++++++++++++++",
                        "   +++ PROGRAM:Modalis (Version 5.00, July 2016)  +++", "   ",
                        "   +++++++++++++++++++++++++++++++++++++++++++++++++++", "", ""})
    msg::Write_Line(6, l);
  std::string given;
  // The first argument is the job and further ones are ignored. Without arguments the code is
  // asked for, and an input that ends before an answer stops the run with an error.
  if (!args.empty()) {
    given = args[0];
  } else {
    msg::Write_Line(6, " => Code of the Input file (XX for XX.opr or XX.smb): ");
    if (!msg::Read_Answer(given)) {
      msg::Write_Line(6, " => No code given before the end of the input: nothing to do");
      return Stop(msg::Stop_Error);
    }
  }
  std::string code, input;
  Code_And_Input(given, code, input);
  // Tested before anything is opened, since an empty code would give outputs named by their
  // extensions alone.
  if (code.empty()) {
    msg::Write_Line(6, " => Empty code of the input file: " + given);
    return Stop(msg::Stop_Error);
  }
  std::vector<std::string> lines;
  if (records::File_Exists(input)) {
    bool opened = false;
    std::string why;
    // A file can exist and still fail to open or to read, so the two cases get separate messages.
    // The whole input is in memory after this call.
    if (!Read_Lines(input, lines, opened, why)) {
      if (opened) {
        msg::Write_Line(6, why);
      } else {
        msg::Write_Line(6, "  IER: " + std::string(records::Open_Failure_Reason()));
        msg::Write_Line(6, " => Error opening the input file of code: " + code);
      }
      return Stop(msg::Stop_Error);
    }
  } else {
    // A run that read nothing writes nothing.
    msg::Write_Line(6, "  => Error opening the input file of code: " + code);
    return Stop(msg::Stop_Error);
  }
  // The outputs are written beside the input file.
  const std::string beside = vdl::strings::Split_File_Name(input).folder + code;
  const std::string listing = beside + ".bsr";
  // Replace gives up the results of an earlier run of the same job, so the outputs are opened
  // after the input has been read in full. The second file is not tried when the first cannot be
  // opened; the message names both.
  records::Open_Options w;
  w.status = records::Open_Status::Replace;
  w.action = records::Open_Action::Write;
  if (records::Open(Listing_Unit, listing, w) != records::Ok ||
      records::Open(Block_Unit, beside + ".qd", w) != records::Ok) {
    msg::Write_Line(6, " => The result files " + listing + " and " + beside + ".qd cannot be created");
    return Stop(msg::Stop_Error);
  }
  // The listing says what stopped a run that fails; the block is written
  // whole or not at all.
  records::Mark_Listing(Listing_Unit);
  for (const char* l : {"   -------------------------------", "   Output of MODALIS for Quandrel",
                        "   -------------------------------",
                        "   The group of lines starting with the symbol of space groups and ",
                        "   finishing with the last keyword BASI, may be pasted into the PCR file", "  "})
    (void)records::Write_Record(Block_Unit, l);
  Run run;
  // Set before the lines are interpreted, so that the name is already in run when
  // Read_Representation_Input gets it.
  run.input_file = input;
  if (!Read_Representation_Input(run, lines)) return Stop(msg::Stop_Error);
  // A missing KVEC is an error and ends the run here, unlike missing atoms below.
  if (!run.opt.kvec_given) {
    (void)Fatal(run, " => Calculation of IRreps omitted ... no KVEC keyword given! ");
    return Stop(msg::Stop_Error);
  }
  // Without usable atoms the site loop is skipped and the reason goes to the screen and the
  // listing, but the run still goes on to its normal end. Too many sites also arrive here and get
  // their own message.
  if (!run.opt.atoms_given) {
    const std::string m = run.opt.too_many_sites
                              ? " => Calculation of basis functions omitted ... too many atoms given! "
                              : " => Calculation of basis functions omitted ... no ATOM keywords given! ";
    msg::Write_Line(6, m);
    (void)records::Write_Record(Listing_Unit, m);
  } else {
    // Which representation is decomposed, on the screen too: without BASIR
    // AXIAL it is the mechanical one.
    msg::Write_Line(6,
                    run.opt.polar_vectors
                        ? " => Decomposing the mechanical representation (polar vectors): BASIR AXIAL gives "
                          "the magnetic one"
                        : " => Decomposing the magnetic representation (axial vectors)");
    // The three steps run in this order for one site before the next is begun, and a step that
    // returns false ends the run, leaving later sites untreated. The explanation comes after the
    // decomposition and just ahead of the basis functions it describes.
    for (std::size_t s = 0; s < run.sites.size(); ++s) {
      const int32_t si = static_cast<int32_t>(s);
      if (!Calc_Site_Representations(run, si)) return Stop(msg::Stop_Error);
      if (!Decompose_Representation(run, si)) return Stop(msg::Stop_Error);
      if (run.opt.long_output) Explanatory_Block(run, si);
      if (!Calc_Basis_Functions(run, si)) return Stop(msg::Stop_Error);
    }
  }
  // The files are closed before success is announced: a write failure reported at this point turns
  // the status into an error, and the line with the name of the listing is not shown.
  if (Stop(msg::Stop_Normal) != msg::Stop_Normal) return msg::Stop_Error;
  msg::Write_Line(6, " => Normal End ... Results in file: " + listing);
  return msg::Stop_Normal;
}

}  // namespace modalis::analysis
