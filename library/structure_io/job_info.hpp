#pragma once
// The job information of a VDF file: its title, its phases with their names,
// its diffraction patterns with their kinds and measured ranges expressed in
// every scale the programs use, and its free command lines.
//
//   TITLE text            (columns 7-120, upper-cased)
//   PHASE_n name          (name in columns 8-120, as written)
//   PATT_n kind a1 .. a5  (from column 8: a kind of 9 characters, five reals)
//   CMDL text             (from column 8 to the end of the line, as written)
//   NPATT n
//
// Pattern kinds: "XRAY_2THE", "NEUT_2THE", "XRAY_SXTA", "NEUT_SXTA" (a1, a2
// wavelengths, a3 their ratio, a4 and a5 the 2-theta limits), "NEUT_TOF"
// (a1, a2 the TOF constants, a3 and a4 the TOF limits), "XRAY_ENER" (a1
// the energy-wavelength constant, a3 and a4 the energy limits).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vdl/structure_io/vdf_lines.hpp"

namespace vdl::structure_io {

using Range = std::array<float, 2>;

struct Job_Info {
  std::string Title;  // 120
  int32_t Phase_Count = 0;
  int32_t Pattern_Count = 0;
  int32_t Command_Count = 0;
  std::vector<std::string> Pattern_Kind;  // 16 each
  std::vector<std::string> Phase_Name;    // 128 each
  std::vector<std::string> Command_Text;  // 128 each
  std::vector<Range> Sintl_Range;
  std::vector<Range> Q_Range;
  std::vector<Range> D_Range;
  std::vector<Range> Two_Theta_Range;
  std::vector<Range> Energy_Range;
  std::vector<Range> Tof_Range;
  std::vector<Range> Wavelengths;
  std::vector<float> Wavelength_Ratio;
  std::vector<float> Dtt1;
  std::vector<float> Dtt2;
};

inline constexpr std::string_view Default_Job_Title = " General Job: Vardelo";

// Fills job (reset first) from lines[first-1 .. last-1]. A pattern line that
// FindFMT rejects ends the reading; its error stays in FindFMT_Error and
// FindFMT_Message. Err_Formats is not touched.
void Read_Job_Info(Lines_View lines, int32_t first, int32_t last, Job_Info& job);

}  // namespace vdl::structure_io
