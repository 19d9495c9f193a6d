/*
 * Replaces the whole content of a text file with a list of records, on the unit already connected
 * to it if there is one.
 */
#include "vdl/structure_io/writer_files.hpp"

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"

namespace vdl::structure_io::detail {

bool Write_Rewritten_File(std::string_view file_name, int unit, const std::vector<std::string>& lines) {
  const std::string name(file_name);
  const int connected = records::Unit_Of_File(name);
  if (connected > 0) {
    records::Close(connected);
    unit = connected;
  }
  records::Open_Options o;
  o.status = records::Open_Status::Unknown;
  o.action = records::Open_Action::Write;
  o.position = records::Open_Position::Rewind;
  if (records::Open(unit, name, o) != records::Ok) return false;
  for (const auto& l : lines) records::Write_Record(unit, l);
  // The old file is replaced only at this close, so its result decides whether the rewrite
  // succeeded.
  return records::Close(unit) == records::Ok;
}

}  // namespace vdl::structure_io::detail
