#pragma once
// The detection commands: the automatic search run on the first profile
// over the x range shown, filling the selected peaks, the background points
// or the peaks to fit of the plot state; the background points saved as a
// .bgr file; and the ascending order the lists are kept in.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plotter::peaks {

inline constexpr int Max_Points = 300;

// Each returns true on success; otherwise message holds the reason
// ("Cancelled" when the dialog was closed other than by OK) and the lists
// are as they were. The caller redraws after a success.
bool Detect_Peaks(std::string& message);
bool Detect_Satellites(std::string& message);
bool Detect_Background(std::string& message);
// The fit range (the one clicked; else the background points' ends, or
// the window's x limits), the background points within it between its
// ends, the selected peaks within it (searched over the range when there
// are none) and from them, in ascending position, the table of peaks to
// fit with their widths. Shows its own messages.
void Detect_Fit_Peaks();
// The table of peaks to fit made from the selected peaks from low to high,
// in ascending position, with their widths on the pattern.
void Take_Fit_Peaks(float low, float high);

// Writes the background points to a file the user names; true with the
// file's name in message, else false with the reason ("Cancelled" too).
bool Write_Background_File(std::string& message);
// The lines of that file for profile 1, each value read back with every
// digit it holds (wider than its columns when they cannot hold them): false
// with refusal naming a point not finite.
bool Background_File_Lines(std::vector<std::string>& lines, std::string& refusal);

// Writes the selected peaks as a free list (position, intensity and
// background under three comment lines) to a file the user names; true
// with the file's name in message, else false with the reason.
bool Write_Peaks_Free_Format(std::string& message);
// The selected peaks as the input of an indexing or propagation-vector
// program, after its dialog: format "DicvolFormat", "ItoFormat",
// "TreorFormat" or "wavefindFormat" (or "FreeFormat"). True with the file's
// name in message (and in output_name for the program formats); false with
// the reason ("Cancelled" when the user cancelled; a value no form of the
// file holds named, nothing written).
bool Export_Peaks(std::string_view format, std::string& message, std::string* output_name = nullptr);
// The lines of that file for profile 1, as those of the background points.
bool Peak_File_Lines(std::vector<std::string>& lines, std::string& refusal);

// Exchange sort of keys(1..n) ascending; the companions follow their keys
// (two equal keys are never exchanged, though others can pass them).
void Sort_Points_Ascending(std::span<float> keys, std::span<float> companion, int n,
                           std::span<float> second = {});
// The plot state's background points and selected peaks put in ascending
// position.
void Sort_Background_Points();
void Sort_Selected_Peaks();

}  // namespace plotter::peaks
