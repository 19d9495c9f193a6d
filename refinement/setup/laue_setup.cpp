// The set-up of a Laue pattern in place of its profile steps: the files to
// read, the sin(theta)/lambda range and indexing width, the incident
// spectrum (reading the fixed histogram), the absorption and the detector
// efficiency with their coefficients and codes, and the wavelength band.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/intensities/laue.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"

namespace qd::setup {

using namespace detail;

namespace {

// Lists the settings of a Laue pattern and, for a tabulated or file spectrum, derives its
// wavelength band. Write_Laue_Setup goes through the spectrum, absorption and efficiency in turn,
// printing coefficients and codes from fixed ranges of pattern slots: 1 to 12 for efficiency, 13
// to 40 for absorption and from 41 for the spectrum. The band must be settled by the spectrum step
// before Check_Band tests it at the end. Input that cannot be used ends the run through Stop.
constexpr int Histogram_Unit = 12;
// The flux of point j sits in pattern slot 40 + j, so this is the largest count that still fits
// the slots.
constexpr int32_t Max_Histogram_Points = Pattern_Slots - 40;

// Being marked as not returning, it lets the callers carry on after a failed test without a return
// of their own.
[[noreturn]] void Stop(const std::string& text) {
  Stop_Box(text);
  std::abort();  // a stop routine that returns
}

// Six values of consecutive pattern slots, then their six codes.
void Six_And_Codes(int32_t p, int32_t first) {
  std::vector<records::Item> values, codes;
  for (int32_t k = first; k < first + 6; ++k) {
    values.emplace_back(Pattern_Value(k, p));
    codes.emplace_back(Pattern_Code(k, p));
  }
  (void)records::Write_Formatted(Listing, "(6f12.5)", values);
  (void)records::Write_Formatted(Listing, "(6f12.2)", codes);
}

// The whole file is read and the unit closed before the outcome is tested. A positive status is a
// read error, in the record after the last one stored; a negative one is taken as the normal end
// of the file.
void Read_Fixed_Histogram(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  const std::string& name = pat.Histogram_File;
  records::Open_Options opt;
  opt.status = records::Open_Status::Old;
  opt.action = records::Open_Action::Read;
  opt.position = records::Open_Position::Rewind;
  if (records::Open(Histogram_Unit, name, opt) != records::Ok)
    Stop(" Error opening the flux histogram file " + name + " of pattern " + std::to_string(p));
  std::vector<std::string> lines;
  std::string line;
  int status = records::Ok;
  while ((status = records::Read_Record(Histogram_Unit, line)) == records::Ok) lines.push_back(line);
  records::Close(Histogram_Unit);
  if (status > 0)
    Stop(" Error reading the flux histogram file " + name + ", line " + std::to_string(lines.size() + 1));
  intensities::Flux_Histogram& h = intensities::Fixed_Histogram(p);
  std::string refusal;
  // The assignment replaces the whole stored histogram, so the file name has to be set after it. A
  // non-empty refusal is printed in full before the stop.
  h = intensities::Parse_Flux_Histogram(lines, name, refusal);
  h.file = name;
  if (!refusal.empty()) {
    Print_Message_Lines(refusal);
    Stop(" Error reading the flux histogram file " + name + " of pattern " + std::to_string(p));
  }
  if (h.lambda.empty()) Stop(" The flux histogram file " + name + " holds no wavelength and flux pair");
  // The band comes from the first and last points, which takes the wavelengths to be in ascending
  // order. Ends of 0.8 and 2.6 give a normalisation wavelength of 1.7.
  pat.Lambda_min = h.lambda.front();
  pat.Lambda_max = h.lambda.back();
  pat.Lambda_norm = 0.5f * (pat.Lambda_min + pat.Lambda_max);
}

// The Chebyshev terms of the spectrum and of the efficiency are taken at
// 2 (lambda - mid) / width with the band's normalisation wavelength.
void Check_Band(int32_t p) {
  const Pattern_Params& pat = Pattern(p);
  // Patterns that use neither Chebyshev model pass untested.
  if (pat.Inc_Spect != 1 && pat.Det_Eff != 1) return;
  const std::string which = " of pattern " + std::to_string(p);
  // An empty band would make the width zero and the scaled variable undefined. The negated form
  // also refuses a limit that is not a number.
  if (!(pat.Lambda_max > pat.Lambda_min))
    Stop(" The Chebyshev spectrum and efficiency models need Lambda_max > Lambda_min" + which);
  if (pat.Lambda_norm < pat.Lambda_min || pat.Lambda_norm > pat.Lambda_max)
    Stop(" Lambda_norm must lie within [Lambda_min, Lambda_max]" + which);
}

}  // namespace

void Write_Laue_Setup(int32_t p) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  Pattern_Params& pat = Pattern(p);
  Out(Listing, "(/,a,i4)", {" => Number of Integrated intensity files to be read: ", pat.N_Sets});
  for (int32_t i = 1; i <= static_cast<int32_t>(pat.Int_File_Names.size()); ++i)
    Out(Listing, "(a,i4,a)",
        {"      -> File #", i, ":" + pat.Int_File_Names[static_cast<std::size_t>(i - 1)]});
  Out(Listing, "(/,a,2f9.5,a)",
      {" => Calculated intensities to be generated in the sinTheta/Lambda range: ", pat.Thmin, pat.Thmax,
       " reciprocal angstroms"});
  Out(Listing, "(a,f9.5,a)",
      {" => The width for indexing is Delta(sinTheta/Lambda): ", pat.Delta_Stl, " reciprocal angstroms"});
  const int32_t model = pat.Inc_Spect;
  // Values above 2 are themselves the number of tabulated points, so this one test covers both the
  // choice of model and the table size.
  if (model < 0 || model > Max_Histogram_Points)
    Stop(" The incident-spectrum model (Inc_Spect.) of pattern " + std::to_string(p) +
         " must lie within 0.." + std::to_string(Max_Histogram_Points));
  if (model == 0) {
    Out(Listing, "(/,a)",
        {" => Incident spectrum assumed to be constant and equal to 1.0 for all wavelegths"});
  } else if (model == 1) {
    Out(Listing, "(/,a)", {" => Modelling of incident spectrum with exponential of Chebychev polynomials"});
    Line(Listing, "           Lambda_min          Lambda_max         Lambda_norm  (in angstroms)");
    Out(Listing, "(3f20.5)", {pat.Lambda_min, pat.Lambda_max, pat.Lambda_norm});
    Line(Listing, " -> Chebychev coefficients and refinement codes:  ");
    // Ten groups of six cover slots 41 to 100.
    for (int32_t first = 41; first <= 95; first += 6) Six_And_Codes(p, first);
  } else if (model == 2) {
    // Has to run before the lines below, which print the histogram and the band it sets.
    Read_Fixed_Histogram(p);
    const intensities::Flux_Histogram& h = intensities::Fixed_Histogram(p);
    Out(Listing, "(/,a)", {" => Modelling of incident spectrum with FIXED Histogram"});
    Line(Listing, "    The histogram is stored in file: " + pat.Histogram_File);
    Out(Listing, "(a,i5,2(a,f10.5),a)",
        {"    It contains ", static_cast<int32_t>(h.lambda.size()),
         " points between Lambda_min =", pat.Lambda_min, " and lambda_max =", pat.Lambda_max, " angstroms"});
  } else {
    Out(Listing, "(/,a)", {"=> Histogram coefficients for interpolating the incident spectrum "});
    Line(Listing, "    Wavelength       Flux             Code ");
    // The wavelength of point j is kept in Bck_Pos and its flux and code in slot 40 + j; a model
    // of 3 therefore uses slots 41 to 43.
    for (int32_t j = 1; j <= model; ++j)
      Out(Listing, "(2f15.5,f15.2)",
          {pat.Bck_Pos[static_cast<std::size_t>(j - 1)], Pattern_Value(40 + j, p), Pattern_Code(40 + j, p)});
    // As with the file histogram, the first and last points become the band, replacing the values
    // held before.
    pat.Lambda_min = pat.Bck_Pos[0];
    pat.Lambda_max = pat.Bck_Pos[static_cast<std::size_t>(model - 1)];
    pat.Lambda_norm = 0.5f * (pat.Lambda_min + pat.Lambda_max);
  }
  switch (pat.Abs_Model) {
    case 0: Out(Listing, "(/,a)", {" => No absorption correction (Transmission factor A=1)"}); break;
    case 1: {
      Line(Listing, "!");
      Line(Listing, " => Coefficients for modelling the absorption correction");
      Line(Listing, " -> A, B, C, D coefficients (exponential) and codes");
      std::vector<records::Item> values, codes;
      for (int32_t k = 13; k <= 16; ++k) {
        values.emplace_back(Pattern_Value(k, p));
        codes.emplace_back(Pattern_Code(k, p));
      }
      (void)records::Write_Formatted(Listing, "(4f12.5)", values);
      (void)records::Write_Formatted(Listing, "(4f12.2)", codes);
      // Each direction has twelve coefficients: slots 17 to 28 horizontal and 29 to 40 vertical,
      // ending just below the spectrum.
      Line(Listing, " -> Absorption Chebychev coefficients for horizontal variable ");
      Six_And_Codes(p, 17);
      Six_And_Codes(p, 23);
      Line(Listing, " -> Absorption Chebychev coefficients for vertical variable ");
      Six_And_Codes(p, 29);
      Six_And_Codes(p, 35);
      Line(Listing, "");
      break;
    }
    case 2:
      Out(Listing, "(/,a)", {" =>  Absorption Coefficients for pseudo-spherical correction "});
      // This model reuses the slots from 13, here as six coefficients, so their meaning depends on
      // Abs_Model.
      Six_And_Codes(p, 13);
      break;
    default: break;
  }
  if (pat.Det_Eff == 0) {
    Out(Listing, "(/,a)", {" => No Efficiency correction (just use 1/cos(Nu))"});
  } else if (pat.Det_Eff == 1) {
    Out(Listing, "(/,a)", {" => Detector Efficiency correction coefficients and codes"});
    // For these job types slot 1 holds the polarisation and not an efficiency term, though it is
    // printed in the same row.
    if (pc.JOBTYP == 0 || pc.JOBTYP == 2)
      Line(Listing, " -> The First coefficient is the synchrotron polarisation: rho ");
    Six_And_Codes(p, 1);
    Six_And_Codes(p, 7);
  }
  // Comes last because an efficiency model may rest on a band that the spectrum step has only just
  // derived.
  Check_Band(p);
}

}  // namespace qd::setup
