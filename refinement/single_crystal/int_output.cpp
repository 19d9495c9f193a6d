// The integrated-intensity file of a simulated phase, in the layout the
// integrated-intensity reader takes back.
#include <filesystem>
#include <string>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/normal_equations.hpp"
#include "qd/single_crystal/rfactors.hpp"
#include "qd/single_crystal/slots.hpp"
#include "vdl/common/text.hpp"

namespace qd::single_crystal {
namespace {

constexpr int Int_Out_Unit = 78;

std::string Canonical(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::weakly_canonical(name, ec);
  return ec ? name : p.string();
}

// The file of the phase in the pattern: the job code, the pattern number
// when the run names its files by pattern, the phase number from phase 2 on.
std::string Int_File_Name(int32_t ph, int32_t ip) {
  std::string name(vdl::Used(Pcr.File_Names[0]));
  int32_t used = 0;
  for (int32_t p = 1; p <= Dim.NPATT; ++p) used += Pcr_Pat(p).Pattern_Flag != 0 ? 1 : 0;
  if (used > 1) name += "_" + std::to_string(ip);
  if (ph > 1) name += std::to_string(ph);
  return name + ".int";
}

}  // namespace

bool Write_Int_File(int32_t ph, int32_t ip) {
  const std::string name = Int_File_Name(ph, ip);
  const std::string target = Canonical(name);
  for (int32_t p = 1; p <= Dim.NPATT; ++p)
    for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
      const std::string& read = intensities::Int_Data(q, p).File;
      if (read.empty() || Canonical(read) != target) continue;
      console::Print_Message_Con(" => The simulated intensities of phase " + std::to_string(ph) +
                                 " are not written: " + name + " is a data file of this run");
      return false;
    }
  records::Open_Options opt;
  opt.status = records::Open_Status::Replace;
  opt.action = records::Open_Action::Write;
  opt.position = records::Open_Position::Rewind;
  if (records::Is_Connected(Int_Out_Unit)) records::Close(Int_Out_Unit);
  if (records::Open(Int_Out_Unit, name, opt) != records::Ok) {
    console::Print_Message_Con(" => Error opening file: " + name);
    return false;
  }
  const Phase_Control& pc = Phase(ph);
  const intensities::Int_Phase_Data& d = intensities::Int_Data(ph, ip);
  const bool kv = pc.Nvk != 0;
  const int u = Int_Out_Unit;
  records::Write_Record(u, std::string(vdl::Used(Pcr.Pcr_Title)));
  // With propagation vectors the records carry the real indices after the
  // four values the reader expects: the declared format says so.
  const char* format = kv ? "(4i4,2f13.4,i3,2f14.4,4x,3f9.4)" : "(3i4,2f13.4,i3,2f8.4)";
  records::Write_Record(u, format);
  if (d.UB_Given) {
    records::Write_Record(u, "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
    records::Write_Formatted(u, "(f8.4,2i8,2f10.5,i5)",
                             {d.Lambda, d.Itypdata, d.iPow, d.polarp, d.polarm, 1});
    for (const auto& row : d.UB_Matrix) records::Write_Formatted(u, "(3f9.4)", {row[0], row[1], row[2]});
  } else {
    records::Write_Record(u, "!  Lambda  Itypdata  iPow ");
    records::Write_Formatted(u, "(f8.4,2i8)", {d.Lambda, d.Itypdata, d.iPow});
  }
  if (kv) {
    records::Write_Formatted(u, "(i5)", {pc.Nvk});
    for (int32_t i = 1; i <= pc.Nvk; ++i) {
      const auto& k = pc.Prop_Vectors[static_cast<std::size_t>(i - 1)];
      records::Write_Formatted(u, "(i5,3f10.5)", {i, k[0], k[1], k[2]});
    }
    records::Write_Record(u, "!  h   k   l nvk      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
  } else {
    records::Write_Record(u, "!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
  }
  // The phase's own slots: its first reflection is its top slot.
  int32_t first = 0, last = 0;
  Phase_Slots_Of(ip, ph, first, last);
  for (int32_t k = last; k >= first && k >= 1; --k) {
    const int32_t v = std::abs(Arr.IREFS(k, ip));
    const int32_t h = (v / 65536) % 256 - 128, kk = (v / 256) % 256 - 128, l = v % 256 - 128;
    // The file is read back: a value past its field refuses it.
    const std::string what = records::Formatted_Text("(a,3i4)", {"reflection", h, kk, l});
    if (kv) {
      const int32_t m = Arr.IHKL(k, ip);
      float hr[3] = {static_cast<float>(h), static_cast<float>(kk), static_cast<float>(l)};
      if (m >= 1 && m <= pc.Nvk)
        for (std::size_t c = 0; c < 3; ++c) hr[c] += pc.Prop_Vectors[static_cast<std::size_t>(m - 1)][c];
      (void)records::Write_Readable(
          u, format,
          {h, kk, l, m, Arr.FOBS(k, ip), 0.1f, 1, Arr.CORR(k, ip), Arr.GAM(k, ip), hr[0], hr[1], hr[2]},
          what);
    } else {
      (void)records::Write_Readable(
          u, format, {h, kk, l, Arr.FOBS(k, ip), 0.1f, 1, Arr.CORR(k, ip), Arr.GAM(k, ip)}, what);
    }
  }
  if (records::Close(u) != 0) {
    console::Print_Message_Con(" => Error writing file: " + name);
    return false;
  }
  return true;
}

}  // namespace qd::single_crystal
