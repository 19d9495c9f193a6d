// Reads of arbitrary file bytes through a unit: sequential formatted
// records with formatted and list-directed reads, stream access, and
// sequential unformatted records whose length markers may be damaged. Every
// read ends in a status; positioning (backspace, rewind) after any of them
// keeps the unit usable. Items written unformatted read back the same, and
// the records of a file read at once are those read one by one.
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

#include "fuzz_input.hpp"
#include "platform/records/records.hpp"

namespace {

constexpr int Unit = 31;

const std::string& Path() {
  static const std::string path = "qs-fuzz-units.dat";
  return path;
}

records::Open_Options Options(records::Open_Access access, records::Open_Form form,
                              records::Open_Status status) {
  records::Open_Options o;
  o.status = status;
  o.action = records::Open_Action::Read_Write;
  o.access = access;
  o.form = form;
  return o;
}

void Read_File(fuzz::Input& in, std::uint8_t mode) {
  using records::Open_Access;
  using records::Open_Form;
  const Open_Access access = mode % 3 == 1 ? Open_Access::Stream : Open_Access::Sequential;
  const Open_Form form = mode % 3 == 0 ? Open_Form::Formatted : Open_Form::Unformatted;
  if (records::Open(Unit, Path(), Options(access, form, records::Open_Status::Old)) != records::Ok) return;
  for (int step = 0; step < 64 && !in.Empty(); ++step) {
    std::int32_t i = 0;
    float x = 0;
    double d = 0;
    std::string s;
    const std::uint8_t op = in.Byte();
    switch (op % 8) {
      case 0: records::Read_Record(Unit, s); break;
      case 1: {
        const std::string format = in.Text(60);
        records::Read_Formatted(Unit, format,
                                {records::Target(i), records::Target(x), records::Target(s, 8)});
        break;
      }
      case 2:
        records::Read_List(Unit, {records::Target(i), records::Target(d), records::Target(s, 12)});
        break;
      case 3:
        records::Read_Unformatted(Unit,
                                  {records::Target(i), records::Target(d), records::Target(s, in.Byte())});
        break;
      case 4: {
        std::vector<std::byte> bytes(in.Byte());
        records::Read_Bytes(Unit, bytes);
        break;
      }
      case 5: records::Backspace(Unit); break;
      case 6: records::Rewind(Unit); break;
      default: records::End_File(Unit); break;
    }
  }
  records::Close(Unit);
}

// The records of the file read at once are those Read_Record gives from the
// same place, up to the same status.
void Rest_Is_Its_Records(int skip) {
  if (records::Open(Unit, Path(),
                    Options(records::Open_Access::Sequential, records::Open_Form::Formatted,
                            records::Open_Status::Old)) != records::Ok)
    return;
  std::string r;
  for (int k = 0; k < skip; ++k) (void)records::Read_Record(Unit, r);
  records::Records_Text rest;
  if (records::Read_Rest(Unit, rest) == records::Ok && records::Rewind(Unit) == records::Ok) {
    for (int k = 0; k < skip; ++k) (void)records::Read_Record(Unit, r);
    int a = records::Ok, b = records::Ok;
    while (a == records::Ok && b == records::Ok) {
      std::string_view v;
      a = records::Read_Record(Unit, r);
      b = records::Next_Record(rest, v);
      FUZZ_CHECK(a == b);
      if (a == records::Ok && b == records::Ok) FUZZ_CHECK(r == v);
    }
  }
  records::Close(Unit);
}

bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Items written as one unformatted record (or on a stream) read back equal.
void Binary_Round_Trip(fuzz::Input& in, bool stream) {
  using records::Open_Access;
  const std::int32_t i = in.Value<std::int32_t>();
  const float x = in.Value<float>();
  const double d = in.Value<double>();
  const bool b = (in.Byte() & 1) != 0;
  const std::string s = in.Text(50);
  if (records::Open(Unit, Path(),
                    Options(stream ? Open_Access::Stream : Open_Access::Sequential,
                            records::Open_Form::Unformatted, records::Open_Status::Replace)) != records::Ok)
    return;
  FUZZ_CHECK(records::Write_Unformatted(Unit, {i, x, d, b, s}) == records::Ok);
  FUZZ_CHECK(records::Rewind(Unit) == records::Ok);
  std::int32_t i2 = 0;
  float x2 = 0;
  double d2 = 0;
  bool b2 = false;
  std::string s2;
  FUZZ_CHECK(records::Read_Unformatted(Unit, {records::Target(i2), records::Target(x2), records::Target(d2),
                                              records::Target(b2), records::Target(s2, s.size())}) ==
             records::Ok);
  FUZZ_CHECK(i2 == i && Same(x2, x) && Same(d2, d) && b2 == b);
  std::string trimmed = s;
  trimmed.erase(trimmed.find_last_not_of(' ') + 1);
  FUZZ_CHECK(s2 == trimmed);
  records::Close(Unit, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint8_t mode = in.Byte();
  if (mode >= 250) {
    Binary_Round_Trip(in, mode % 2 == 0);
    return 0;
  }
  // The file is the bytes after the first zero; the bytes before drive the reads.
  const std::string script = in.Text(200);
  const std::string file = in.Rest();
  std::ofstream(Path(), std::ios::binary | std::ios::trunc)
      .write(file.data(), static_cast<std::streamsize>(file.size()));
  fuzz::Input ops{reinterpret_cast<const std::uint8_t*>(script.data()), script.size()};
  Read_File(ops, mode);
  if (mode % 3 == 0) Rest_Is_Its_Records(mode / 3 % 4);
  std::remove(Path().c_str());
  return 0;
}
