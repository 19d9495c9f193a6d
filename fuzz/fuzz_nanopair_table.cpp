// The readers of observed G(r) on any file: the tolerant table reader (its
// table holds rows times columns values) and the PDFgui and XYSIGMA layouts
// (their point arrays hold Npts values, Rmin and Rmax the first and last r
// of a PDFgui pattern). A value that is no number stops a reader through
// the sink, naming its line: that reader's part of the run ends there.

#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_input.hpp"
#include "nanopair/job/observed.hpp"
#include "nanopair/job/table.hpp"
#include "vdl/messages/recording.hpp"

namespace {

std::filesystem::path File() {
  static const std::filesystem::path f = std::filesystem::path("qs_fuzz_nanopair_table.dat");
  return f;
}

void Check(const nanopair::job::PDF_Pattern& p) {
  const auto n = static_cast<std::size_t>(p.Npts);
  FUZZ_CHECK(p.Npts >= 0);
  FUZZ_CHECK(p.X.size() == n && p.Yobs.size() == n && p.Sigma.size() == n && p.Ycalc.size() == n);
}

// A reader's stop ends the run with a failing status and a message.
void Check_Stop(const vdl::messages::Recorded_Stop& stop) {
  FUZZ_CHECK(stop.status != 0);
  FUZZ_CHECK(!vdl::messages::Recorded().screen.empty());
  vdl::messages::Start_Recording();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  vdl::messages::Start_Recording();
  const std::uint8_t pick = in.Byte();
  std::ofstream(File(), std::ios::binary) << in.Rest();
  try {
    nanopair::job::Numeric_Table t;
    nanopair::job::Read_Table_File(File().string(), t, pick & 1 ? ',' : ' ');
    FUZZ_CHECK(t.Rows >= 0 && t.Columns >= 1);
    FUZZ_CHECK(t.Values.size() == static_cast<std::size_t>(t.Rows) * static_cast<std::size_t>(t.Columns));
    nanopair::job::PDF_Pattern p;
    p.Rmin = 1.0f;
    p.Rmax = 10.0f;
    p.Step = 0.01f;
    nanopair::job::Window_Column_Data(p, t);
    Check(p);
  } catch (const vdl::messages::Recorded_Stop& stop) {
    Check_Stop(stop);
  }
  try {
    nanopair::job::PDF_Pattern p;
    p.Pdf_File = File().string();
    nanopair::job::Read_PDFgui_File(p, 0.5f, 30.0f);
    Check(p);
    if (p.Npts > 0) FUZZ_CHECK(p.Rmin == p.X.front() && p.Rmax == p.X.back());
  } catch (const vdl::messages::Recorded_Stop& stop) {
    Check_Stop(stop);
  }
  try {
    nanopair::job::PDF_Pattern p;
    p.Pdf_File = File().string();
    nanopair::job::Read_XYSigma_File(p);
    Check(p);
  } catch (const vdl::messages::Recorded_Stop& stop) {
    Check_Stop(stop);
  }
  return 0;
}
