// The files that collect the results of many runs: the saved reflections of
// a pattern (.sav, Rpa 2), the sequential-results file (.seq, Rpa below -1)
// and the closing line of the run-record file (.rpa, Rpa 1 and more).
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/final_output/listing_blocks.hpp"
#include "qd/final_output/run_records.hpp"
#include "qd/pcr_writer/pcr_writer.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::final_output {

namespace {

constexpr int Record_Unit = 2;
constexpr int Seq_Unit = 35;

}  // namespace

void Write_Saved_Results_Header(int32_t ip) {
  // The title at its declared length, as the records of the file have it.
  const std::string title = vdl::Padded(Pcr.Pcr_Title, Title_Length);
  records::Write_Formatted(Saved_Results_Unit, "(a)",
                           {title.rfind("COMM", 0) == 0 ? title.substr(4) : title});
  records::Write_Formatted(Saved_Results_Unit, "(2i8,f8.2)",
                           {Pcr.NPHASE, Pattern(ip).Numor, Pattern(ip).TSAMP});
}

void Write_Saved_Results_End() { records::Write_Formatted(Saved_Results_Unit, "(i4)", {-100}); }

bool Write_Sequential_Results(float chi2_final) {
  records::Open_Options o;
  o.action = records::Open_Action::Write;
  const bool fresh = Pcr.JCIL == -5 || Pcr.JCIL == -3;
  if (fresh) {
    o.status = records::Open_Status::Replace;
  } else {
    o.status = records::Open_Status::Unknown;
    o.position = records::Open_Position::Append;
  }
  const std::string name = std::string(vdl::Used(Pcr.File_Names[0])) + ".seq";
  if (records::Open(Seq_Unit, name, o) != 0) {
    console::Print_Message_Con(" => Error opening file: " + name);
    return false;
  }
  if (fresh) Pcr.JCIL = -2;  // the later runs of the series append
  auto put = [](std::string_view format, std::initializer_list<records::Item> items) {
    records::Write_Formatted(Seq_Unit, format, items);
  };
  put("(a)", {"NEW_REFINEMENT       " + std::string(vdl::Used(Pcr.File_Names[1]))});
  put("(a,i5)", {"NUMPAR ", Arr.NPAR_Varied});
  put("(a,i5)", {"N_PATT ", Dim.NPATT});
  put("(a,i5)", {"NPHASE ", Pcr.NPHASE});
  // The number of the file in hand: a run outside a series is the first.
  std::vector<records::Item> par{"PARVAL ", Seq_File_Count + 1};
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    par.emplace_back(Pattern(p).TSAMP);
    par.emplace_back(Pattern(p).Numor);
  }
  records::Write_Formatted(Seq_Unit, "(a,i5,2x,25(f10.4,i9))", par);
  put("(a,g17.6)", {"GLOBAL_CHI_2 ", chi2_final});
  // The weight fractions of the last pattern processed.
  int32_t last = 1;
  for (int32_t p = 1; p <= Dim.NPATT; ++p)
    if (Pcr_Pat(p).Pattern_Flag != 0) last = p;
  std::array<float, Max_Phases> fraction{}, sigma{};
  Weight_Fractions(last, fraction, sigma);
  for (int32_t l = 1; l <= Pcr.NPHASE; ++l) {
    const Phase_Pattern& pp = Phase_Pat(l, 1);
    const auto j = static_cast<std::size_t>(l - 1);
    put("(i6,a,2g18.8)", {l, "         R_Bragg(%):", pp.R_Bragg, pp.R_F});
    put("(i6,a,2g18.8)",
        {l, "   Unit_Cell_Volume:", pp.Phase_Cell_Volume[0], std::sqrt(std::fabs(pp.Phase_Cell_Volume[1]))});
    put("(i6,a,2g18.8)", {l, "    Weight_Fraction:", fraction[j], sigma[j]});
  }
  // Every value with its sigma, as the listing gives them.
  for (int32_t k = 1; k <= std::min(Arr.NPAR_Varied, Dim.MaxPARAM); ++k)
    put("(i6,a,2g18.8)", {k, pcr_writer::Right_Adjusted(Arr.NAMPAR(k)), Arr.VALX(k), Arr.SVALX(k)});
  if (records::Close(Seq_Unit) != 0) {
    console::Print_Message_Con(" => Error writing file: " + name);
    return false;
  }
  return true;
}

void Close_Run_Record() {
  if (!records::Is_Connected(Record_Unit)) return;
  if (Pcr.JCIL >= 1) records::Write_Record(Record_Unit, std::string(80, '-'));
  records::Close(Record_Unit);
}

}  // namespace qd::final_output
