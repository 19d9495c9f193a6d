// The integrated-intensity file: the first byte picks the propagation
// vectors and the radiation, the rest is the file. Every parse either stops
// with a message naming the file and a line, or gives rows whose indices fit
// the packed identity and whose vector numbers are the phase's, read with a
// completed format that parses.
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "platform/records/format.hpp"
#include "qd/intensities/int_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint8_t pick = in.Byte();
  qd::intensities::Int_Context ctx;
  ctx.file = "fuzz.int";
  ctx.Nvk = pick % 3;
  constexpr int jtyp[] = {0, 1, -1, 4};
  ctx.Jtyp = jtyp[(pick / 3) % 4];
  for (int v = 0; v < ctx.Nvk; ++v) ctx.kvec.push_back({0.0f, 0.0f, 0.5f});
  const std::vector<std::string> lines = in.Lines();
  qd::intensities::Int_Header header;
  std::vector<qd::intensities::Int_Row> rows;
  const qd::intensities::Int_Result r = qd::intensities::Parse_Int_File(lines, ctx, header, rows);
  if (!r.ok) {
    FUZZ_CHECK(r.message.find("fuzz.int, line ") != std::string::npos);
    return 0;
  }
  FUZZ_CHECK(records::Parse_Format(header.completed_format)->ok);
  for (const auto& row : rows) {
    FUZZ_CHECK(row.h >= -128 && row.h <= 127 && row.k >= -128 && row.k <= 127 && row.l >= -128 &&
               row.l <= 127);
    FUZZ_CHECK(row.ivk >= 0 && row.ivk <= ctx.Nvk);
    FUZZ_CHECK(row.extra.size() <= 60);
  }
  return 0;
}
