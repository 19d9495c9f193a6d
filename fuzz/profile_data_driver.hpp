#pragma once
// The body of the profile-data drivers of the refinement run: the first byte
// picks the layout (INSTR and the file's extension) from the driver's table,
// the next two the room of the point columns, one the sign of JOBTYP, the
// rest is the data file. Every read either stops through the stop box or
// leaves a count that fits the columns, with the row beyond the last point
// set and the variances numbers.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_input.hpp"
#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/profile_data/profile_data.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/messages/recording.hpp"

namespace {

struct Layout {
  int instr;
  const char* extension;
};

bool Started = false;

void Fresh_Run(int32_t maxpoint) {
  qd::Deallocate_Refinement_Arrays();
  qd::Dim = {};
  qd::Dim.MaxPOINT = maxpoint;
  qd::Dim.MaxREFLX = 10;
  qd::Dim.MaxPARAM = 20;
  qd::Dim.MaxOVERL = 10;
  qd::Dim.NPATT = 1;
  qd::Allocate_Refinement_Arrays();
  qd::Pcr = {};
  qd::Msg = {};
  qd::Pcr_Pat(1) = {};
  qd::Pcr_Pat(1).JOBTYP = 1;
  qd::Pattern(1) = {};
  qd::Irf(1) = {};
  qd::profile_data::Keep_Open = false;
}

template <std::size_t N>
int Read_One(const Layout (&layouts)[N], const std::uint8_t* data, std::size_t size) {
  namespace msg = vdl::messages;
  if (!Started) {
    const std::string dir = "qs-fuzz-profile-data";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    qd::console::Start_Console(msg::Recording_Sink);
    Started = true;
  }
  fuzz::Input in{data, size};
  const Layout& l = layouts[in.Byte() % N];
  const int32_t maxpoint = 3 + static_cast<int32_t>(in.Below(5000));
  Fresh_Run(maxpoint);
  qd::Pcr.File_Names[1] = "d1";
  qd::Pcr_Pat(1).INSTR = l.instr;
  qd::Pcr_Pat(1).Data_Ext = l.extension;
  qd::Pcr_Pat(1).JOBTYP = in.Byte() % 2 == 0 ? 1 : -1;
  {
    std::ofstream out(std::string("d1") + l.extension, std::ios::binary);
    out << in.Rest();
  }
  msg::Start_Recording();
  bool read = false;
  try {
    read = qd::profile_data::Read_Profile_Data(1) == qd::profile_data::Read_Status::Read;
  } catch (const msg::Recorded_Stop&) {
    read = false;
  }
  if (read) {
    const int32_t n = qd::Dim.NPTS[0];
    FUZZ_CHECK(n >= 2 && n <= maxpoint - 1);
    for (int32_t i = 1; i <= n; ++i)
      FUZZ_CHECK(!std::isnan(qd::Arr.VAR(i, 1)) || std::isnan(qd::Arr.Y(i, 1)));
    FUZZ_CHECK(qd::Arr.YC(1, 1) == 0.0f);
  }
  records::Close_All();
  return 0;
}

}  // namespace
