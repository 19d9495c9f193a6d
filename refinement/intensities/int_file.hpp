#pragma once
// The integrated-intensity file (.int): title, data format, control line,
// the optional X-ray cluster, orientation-matrix and propagation-vector
// records, then one reflection per line read with the file's own format.
//
// Parse_Int_File works on the lines of the file in memory and touches no
// run state, so that the reader, the merged-file writer's read-back and the
// fuzz driver share it. The data format comes from the file: it is parsed by
// the records layer (bounded length, nesting, repeats and widths), and a
// format that does not parse, before or after its completion with the
// missing real fields, stops the read naming the line.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qd::intensities {

// Layouts of a reflection line, by propagation vectors, kind of data and
// radiation.
enum class Int_Layout : int32_t { A, B, C, D, E, F };

struct Int_Context {
  std::string file;  // name used in messages
  int32_t Nvk = 0;   // propagation vectors of the phase
  int32_t Jtyp = 0;  // radiation code of the phase in the pattern
  // The phase's vectors, compared with the file's (element i - 1).
  std::vector<std::array<float, 3>> kvec;
};

struct Int_Header {
  std::string title;             // first 120 characters of line 1
  std::string format;            // the data format as the file gives it
  std::string completed_format;  // with the missing real fields added
  int32_t format_line = 0;
  float Lambda = 0.0f;
  int32_t Itypdata = 0, iPow = 0;
  float polarp = 0.0f, polarm = 0.0f;
  int32_t UB_mat = 0, iExt = 0, iNuc = 0;
  bool xray_line = false;  // the X-ray cluster record was read
  float cos2thm = 0.0f, K = 0.0f, muR = 0.0f;
  std::array<std::array<float, 3>, 3> UB{};
  std::vector<std::array<float, 3>> kvec;  // the vectors of the file
  int32_t nF = 0;                          // real fields of the given format
  int32_t missing = 0;                     // real fields added by the completion
  int32_t extra_column = 0;                // 1-based column of the extra information
  Int_Layout layout = Int_Layout::A;
  int32_t n_final = 3;  // final real numbers c1 ... of the layout
  // Messages of the read in order (format changes, differing vectors).
  std::vector<std::string> notes;
};

struct Int_Row {
  int32_t line = 0;  // 1-based line number in the file
  int32_t h = 0, k = 0, l = 0, ivk = 0, cod = 0;
  float value = 0.0f, sigma = 0.0f;
  std::array<float, 6> c{};
  std::string extra;  // 60 characters from the extra-information column
};

// Outcome: ok, or the message of the stop (file, line and field named), with
// stop_text the system's own stop-box text when there is one.
struct Int_Result {
  bool ok = true;
  std::string message;
  std::string stop_text;
};

// Parses the whole file. Reflection lines are read until the end of the
// file, an unreadable line or a line of h = k = l (= ivk) = 0. Lines may end
// in CR LF. Indices outside -128..127 and vector numbers outside 0..Nvk stop
// the read naming the line.
Int_Result Parse_Int_File(std::span<const std::string> lines, const Int_Context& ctx, Int_Header& header,
                          std::vector<Int_Row>& rows);

// The number of real fields of a format by the repeat counts written before
// each f or F (1 without one), and the format extended by missing f8.0 fields.
int32_t Count_Real_Fields(std::string_view format);
std::string Complete_Format(std::string_view format, int32_t missing);

}  // namespace qd::intensities
