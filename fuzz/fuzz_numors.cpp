// Run files and their blocks, and instrument definition files: the first
// byte picks a block reader on the input's lines (with a start and an end
// taken from the input), a run reader by instrument, whole or header only,
// or the instrument reader; the rest is the file. Every read ends with the error state or with arrays that
// hold exactly rows x columns values, no more than the file's lines can
// carry.

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "platform/records/records.hpp"
#include "vdl/instrument/current_instrm.hpp"
#include "vdl/instrument/numor.hpp"

namespace {

using namespace vdl::instrument;

void Check_Array(const Numor_Array& a, std::size_t lines) {
  FUZZ_CHECK(a.values.size() == static_cast<std::size_t>(a.rows) * static_cast<std::size_t>(a.columns));
  FUZZ_CHECK(a.values.size() <= 10 * lines + 1000);
}

// Whether a DIM_XY line asks for a detector the reader accepts but whose
// table of default efficiencies (a value a pixel) takes seconds to fill
// under the fuzzer's comparison tracing: over 2^22 pixels, or counts given
// by repetition, which this check does not expand.
bool Asks_Large_Detector(const std::string& body) {
  std::istringstream lines(body);
  for (std::string line; std::getline(lines, line);) {
    for (char& c : line) c = c == ',' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::istringstream in(line);
    std::string key;
    if (!(in >> key) || key != "DIM_XY") continue;
    if (line.find('*') != std::string::npos) return true;
    std::vector<double> v;
    for (std::string w; in >> w;) v.push_back(std::atof(w.c_str()));
    if (v.size() >= 4 && v[2] * v[3] > static_cast<double>(1 << 22)) return true;
  }
  return false;
}

std::vector<std::string> Lines_Of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line.substr(0, Numor_Line_Length));
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint8_t pick = in.Byte();
  const bool header_only = (pick & 0x80) != 0;
  const int what = (pick & 0x7f) % 17;
  const std::int32_t start = static_cast<std::int32_t>(in.Below(64)) - 2;
  const std::int32_t end = static_cast<std::int32_t>(in.Below(64)) - 2;
  const std::string body = in.Rest();
  const auto lines = Lines_Of(body);
  if (what < 7) {
    Count_Numor_Blocks(lines, static_cast<std::int32_t>(lines.size()));
    Locate_Numor_Blocks(lines, static_cast<std::int32_t>(lines.size()));
    // The tables a reader does not fill keep what the last input left.
    Block_Reals.clear();
    Block_Ints.clear();
    std::int32_t a = 0, b = 0, c = 0, d = 0, e = 0;
    std::string text;
    switch (what) {
      case 0: Read_R_Block(lines, start, end, a, b); break;
      case 1:
        Read_A_Block(lines, start, end, a, text, 1024);
        FUZZ_CHECK(text.size() <= 1024);
        break;
      case 2: Read_S_Block(lines, start, end, a, b, c, d, e); break;
      case 3: Read_F_Block(lines, start, end); break;
      case 4: Read_I_Block(lines, start, end); break;
      case 5: Read_J_Block(lines, start, end); break;
      default: Read_V_Block(lines, start, end); break;
    }
    FUZZ_CHECK(Block_Text.size() <= lines.size());
    FUZZ_CHECK(Block_Reals.size() <= 5 * lines.size() && Block_Ints.size() <= 10 * lines.size());
    FUZZ_CHECK(static_cast<std::size_t>(Block_Text_Count) == Block_Text.size());
    return 0;
  }
  static const char* const Instruments[] = {"PWK", "PWL", "PWM", "PWN", "PWP"};
  const std::string path = "qs-fuzz-numors.dat";
  {
    std::ofstream out(path, std::ios::binary);
    out << body;
  }
  if (what < 12) {
    Powder_Numor num;
    Read_Powder_Numor_File(path, Instruments[what - 7], num, header_only);
    Check_Array(num.counts, lines.size());
    Check_Array(num.frame_table, lines.size());
  } else if (what < 16) {
    static const char* const Sxtal[] = {"SXK", "SXL", "SXN", "SXP"};
    SXTAL_Numor num;
    Read_SXTAL_Numor_File(path, Sxtal[what - 12], num, header_only);
    Check_Array(num.counts, lines.size());
    Check_Array(num.frame_table, lines.size());
    // The frame reader leaves its file open for the calls that follow.
    if (const int unit = records::Unit_Of_File(path); unit >= 0) records::Close(unit);
  } else if (!Asks_Large_Detector(body)) {
    Read_Current_Instrm(path);
    const auto& a = Current_Instrm.alphas;
    FUZZ_CHECK(a.values.size() == static_cast<std::size_t>(a.rows) * static_cast<std::size_t>(a.columns));
    FUZZ_CHECK(a.values.size() <= body.size() / 2 + 1024 || a.values.size() <= std::size_t{1} << 25);
    FUZZ_CHECK(Current_Instrm.num_ang >= 0 && Current_Instrm.num_ang <= Max_Angular_Motors);
    FUZZ_CHECK(Current_Instrm.num_disp >= 0 && Current_Instrm.num_disp <= Max_Displacement_Motors);
  }
  FUZZ_CHECK(!Numor_Header_Only);
  std::remove(path.c_str());
  return 0;
}
