// The control-file readers of the map programs on any text: the
// calculator's reader and the viewer's tolerant one end with a result,
// never hold more atoms than their limit, and the viewer's writer turns
// what the viewer read into lines again.
#include <unistd.h>

#include <fstream>

#include "fuzz_input.hpp"
#include "maps/map_files/control.hpp"
#include "platform/records/records.hpp"
#include "vdl/messages/sink.hpp"

namespace mf = maps::map_files;

namespace {

const std::string& Path(const char* what) {
  static const std::string control = "qs-fuzz-control.inp";
  static const std::string listing = "qs-fuzz-control.fout";
  return what[0] == 'c' ? control : listing;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vdl::messages::Set_Message_Sink(vdl::messages::Silent_Sink);
  fuzz::Input in{data, size};
  const std::string text = in.Rest();
  std::ofstream(Path("control"), std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
  records::Open_Options read;
  read.status = records::Open_Status::Old;
  read.action = records::Open_Action::Read;
  records::Open_Options write;
  write.status = records::Open_Status::Replace;
  write.action = records::Open_Action::Write;
  FUZZ_CHECK(records::Open(21, Path("control"), read) == records::Ok);
  FUZZ_CHECK(records::Open(22, Path("listing"), write) == records::Ok);
  mf::Fourier_Control c;
  mf::Init_Calculator_Control(c);
  mf::Read_Control_File(c, {21, 22, 23, 24});
  FUZZ_CHECK(c.Atoms.N_Atoms >= 0 && c.Atoms.N_Atoms <= mf::Max_Atoms);
  for (const int unit : {21, 22, 23, 24})
    if (records::Is_Connected(unit)) records::Close(unit, unit == 22);
  FUZZ_CHECK(records::Open(21, Path("control"), read) == records::Ok);
  mf::Fourier_Control v;
  std::string message;
  mf::Load_Control_File(v, 21, message);
  records::Close(21);
  FUZZ_CHECK(v.Atoms.N_Atoms >= 0 && static_cast<std::size_t>(v.Atoms.N_Atoms) == v.Atoms.Atoms.size());
  FUZZ_CHECK(!mf::Control_File_Lines(v).empty());
  return 0;
}
