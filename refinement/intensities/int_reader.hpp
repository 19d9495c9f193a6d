#pragma once
// The integrated-intensity data of a phase in a pattern read into the run
// arrays (Read_Int_Data), with the values of the file, the counts and sums
// that the agreement factors and the weighting use, kept per phase and
// pattern in Int_Data(phase, pattern).
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "qd/intensities/int_file.hpp"

namespace qd::intensities {

struct Int_Phase_Data {
  float Lambda = 0.0f;
  int32_t Itypdata = 0, iPow = 0;
  float polarp = 0.0f, polarm = 0.0f;  // of this phase's file
  int32_t iNuc = 0;
  float cos2thm = 0.0f, K = 0.0f, muR = 0.0f;
  int32_t NREF = 0;
  int32_t Nobserv = 0, Nobserv_Fund = 0, Nobserv_Sat = 0;
  float SumF = 0.0f, SumF2 = 0.0f, SumF2w = 0.0f;
  float SumF_Fund = 0.0f, SumF2_Fund = 0.0f, SumF2w_Fund = 0.0f;
  float SumF_Sat = 0.0f, SumF2_Sat = 0.0f, SumF2w_Sat = 0.0f;
  float SumR = 0.0f, SumR2w = 0.0f;
  float MeanVariance = 0.0f;  // 0 when nothing was observed
  std::array<std::array<float, 3>, 3> UB_Matrix{};
  bool UB_Given = false;
  float VarCorr = 0.0f;  // variance correction of the phase, kept across reads
  std::string File;      // the file read (empty for lines given in memory)
};

Int_Phase_Data& Int_Data(int32_t phase, int32_t pattern);
void Reset_Int_Data();

// Reads the file of the phase in the pattern (unit 15, opened read-only by
// the job-file opener) into the rows of the pattern from MaxREFLX downwards,
// after the rows of the phases before it. A file that cannot be read stops
// the run with a message naming the file and line.
void Read_Int_Data(int32_t pattern, int32_t phase);

// The same from the lines of a file already in memory; file names the file
// in messages.
void Read_Int_Lines(int32_t pattern, int32_t phase, std::span<const std::string> lines,
                    const std::string& file);

}  // namespace qd::intensities
