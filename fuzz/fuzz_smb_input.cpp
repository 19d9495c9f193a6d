// The modalis input file as gmodalis reads it, on any file: it loads or
// refuses with a message naming the file, the record stays inside its
// sizes, and the file written from what it loaded, when it loaded, reads
// back without a refusal and with no more atoms (a refused file is written
// back with its own lines, the refused one among them).
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "gmodalis/job/job.hpp"

namespace {

void Check_Record(const gmodalis::job::Smb_Job& j) {
  FUZZ_CHECK(j.atom_count >= 0 && j.atom_count <= gmodalis::job::Max_Atoms);
  FUZZ_CHECK(j.title.size() <= gmodalis::job::Title_Width &&
             j.space_group.size() <= gmodalis::job::Group_Width && j.zone_label.size() <= 2);
  for (const auto& a : j.atoms) FUZZ_CHECK(a.name.size() <= 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace job = gmodalis::job;
  fuzz::Input in{data, size};
  std::vector<std::string> lines;
  {
    std::istringstream s(in.Rest());
    std::string l;
    while (std::getline(s, l) && lines.size() < 400) lines.push_back(l);
  }
  job::Smb_Job j;
  job::Reset_Job(j);
  std::string message;
  const bool ok = job::Read_Input_Lines(lines, "in.smb", j, message);
  FUZZ_CHECK(ok == message.empty());
  FUZZ_CHECK(ok || message.rfind("in.smb, line ", 0) == 0);
  Check_Record(j);
  if (!ok) return 0;
  // Without the database: no irreps block is written.
  j.full_pir = 0;
  j.extended = 0;
  bool loaded = true;
  const std::vector<std::string> written = job::Input_Lines(j, "", loaded);
  for (const std::string& l : written) FUZZ_CHECK(l.find('\n') == std::string::npos);
  job::Smb_Job back;
  job::Reset_Job(back);
  FUZZ_CHECK(job::Read_Input_Lines(written, "out.smb", back, message));
  Check_Record(back);
  FUZZ_CHECK(back.atom_count <= j.atom_count);
  FUZZ_CHECK(back.polar == j.polar && back.in_cell == j.in_cell);
  return 0;
}
