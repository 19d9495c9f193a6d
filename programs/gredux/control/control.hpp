#pragma once
// The control file of redux as gredux keeps it: every key the file gives,
// read from a .red file and written back to one.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gredux::control {

using Mat3 = std::array<std::array<float, 3>, 3>;

inline constexpr int Max_Domains = 24;

struct Red_File {
  std::string job_code;         // 40: the control file's name without its last extension
  std::string output_code;      // the OUTFIL value read (the views' code)
  std::string title;            // 80
  std::string reflection_file;  // 256
  bool cell_given = false;
  std::array<float, 6> cell{};
  std::string space_group;  // 60
  bool wave_given = false;
  float wave = 0.0f;
  int32_t hkl_t = 0;
  bool trans_given = false;
  Mat3 trans{};
  bool friedel = true;
  bool scale_given = false;
  float scale = 0.0f;
  bool powder = false;
  bool stati = false;
  bool epsil_given = false;
  float epsil = 0.0f;
  bool warn_given = false;
  float warn = 0.0f;
  bool kvec_given = false;
  std::array<float, 3> kvec{};
  bool domain = false;
  // The twin-law block.
  bool twin = false;
  std::string twin_name;       // 80
  std::string diffractometer;  // 20
  int32_t twin_type = 1;
  bool twin_spg_given = false;
  std::string twin_spg;  // 40
  int32_t n_domains = 0;
  std::array<Mat3, Max_Domains> domains{};
  // A type-4 law's rotations (axis u1 u2 u3 and angle), one a domain after the first.
  std::vector<std::array<float, 4>> rotations;
  bool ub_given = false;
  Mat3 ub{};
  bool ub_trf_given = false;
  Mat3 ub_trf{};
};

inline Red_File State;

// The keywords of the control file as gredux writes them, in their order,
// and the items of its twin-law block. A keyword is read by its first five
// letters in any case (TRANS as TRANSF, STATISTICS as STATI), an item
// whole in its case; a first word one letter away from a keyword (or from
// its five letters) is refused.
std::span<const std::string_view> Control_Keywords();
std::span<const std::string_view> Twin_Items();

// Everything cleared (the Friedel law on).
void Reset_Control_Data();

// The job code of a control-file name (without folder): the name less its
// last extension ("a.b.red" gives "a.b"), the whole name without one.
std::string Job_Code(const std::string& file_name);

// Reads the file into State (the job code is the caller's). false with a
// message naming the file, the line and the key when it is refused.
bool Read_Red_File(const std::string& path, std::string& message);

// The lines of State as a control file, in the order redux takes them;
// OUTFIL is the job code.
std::vector<std::string> Red_File_Lines();

// Writes them through a temporary and a rename; false with a message when
// the file cannot be written (the old file is then as it was).
bool Write_Red_File(const std::string& path, std::string& message);

// Texts of the dialog's fields: the numbers of a matrix by rows, of the
// cell, of the propagation vector, and their reading back ("" blank gives
// true with given false; anything but exactly n numbers gives false).
std::string Matrix_Text(const Mat3& m, const char* format = "(9f10.4)");
bool Read_Numbers(const std::string& text, std::size_t n, std::vector<float>& values, bool& given);

}  // namespace gredux::control
