// The instrumental resolution file: the first byte picks the resolution
// kind, the abscissa and the profile, the rest is the file. Every read
// either fails with a message naming the file, or leaves tables of 1 to 400
// ascending points, whose widths, lookups and report can then be formed.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_input.hpp"
#include "platform/records/records.hpp"
#include "qd/irf/irf.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/defaults.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

void Check_Table(const qd::irf::Irf_Table& t) {
  if (t.N == 0) return;
  FUZZ_CHECK(t.N >= 1 && t.N <= qd::irf::Max_Irf_Points);
  FUZZ_CHECK(t.X.size() >= static_cast<std::size_t>(t.N));
  for (int32_t i = 1; i < t.N; ++i)
    FUZZ_CHECK(t.X[static_cast<std::size_t>(i)] > t.X[static_cast<std::size_t>(i - 1)]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = [] {
    const std::string name = "qs-fuzz-irf";
    std::filesystem::create_directories(name);
    return name;
  }();
  const std::string path = folder + "/fuzz.irf", listing = folder + "/fuzz.out";
  fuzz::Input in{data, size};
  const std::uint8_t pick = in.Byte();
  constexpr int32_t kinds[] = {1, 2, 3, -1, 4, 8, 5, 6};
  constexpr int32_t profiles[] = {7, 9, 10, 13};
  std::ofstream(path, std::ios::binary) << in.Rest();

  // The run's defaults and arrays once; what a file can change of pattern
  // 1 anew for every input.
  static const bool ready = [] {
    qd::Init_Pcr_Defaults();
    qd::Dim.MaxPOINT = 10;
    qd::Dim.MaxREFLX = 3;
    qd::Dim.MaxPARAM = 3;
    qd::Dim.MaxOVERL = 3;
    qd::Dim.NPATT = 1;
    qd::Dim.NPTS = {};
    qd::Allocate_Refinement_Arrays();
    return true;
  }();
  (void)ready;
  (void)records::Close(qd::irf::Irf_Unit);
  qd::irf::Irf_Shared = false;
  qd::Pcr_Pat(1) = qd::Pcr_Pattern{};
  qd::Pattern(1) = qd::Pattern_Params{};
  qd::Irf(1) = qd::Irf_Values{};
  qd::Pcr_Pattern& pc = qd::Pcr_Pat(1);
  pc.IRESO = kinds[pick % 8];
  pc.IXUNIT = (pick / 8) % 3;
  pc.NPROF = profiles[(pick / 24) % 4];
  pc.Irf_File_Names = path;
  qd::irf::Irf_Pat(1) = qd::irf::Irf_Pattern{};

  if (qd::irf::Read_IRF_File(1) < 0) {
    FUZZ_CHECK(qd::Msg.Text.find("fuzz.irf") != std::string::npos);
    return 0;
  }
  const qd::irf::Irf_Pattern& ip = qd::irf::Irf_Pat(1);
  for (const qd::irf::Irf_Table* t : {&ip.Widths, &ip.Sig_Gam, &ip.Alf_Bet, &ip.Shift}) Check_Table(*t);
  for (const float s : {-5.0f, 0.5f, 20.0f, 1.0e4f}) {
    (void)qd::irf::Calc_IRF_Widths(1, 1, s, s * s, s, 1.0f);
    if (pc.IXUNIT == 1) qd::irf::Interp_IRF_Table(1, 1, s);
  }
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (records::Open(7, listing, o) == records::Ok) {
    qd::irf::Write_IRF_Report(1);
    (void)records::Close(7);
  }
  return 0;
}
