#pragma once
// The job of the reciprocal-space visualiser: the one record that the
// readers fill and the computations, the views and the cell search read,
// with the reader of electron-diffraction planes.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/reflections/reflection.hpp"
#include "vdl/symmetry/operators.hpp"

namespace orbilat::job {

using Vec3R = vdl::cell::Vec3R;
using Vec3I = std::array<int32_t, 3>;

inline constexpr int32_t Max_Planes = 40;
// Most points or nodes a builder allocates: beyond it the view would be
// unusable and the pair search of the cell finder would never end.
inline constexpr int64_t Max_Capacity = 20'000'000;

// One measured electron-diffraction plane: the lengths of its basis vectors
// u1 and u2, the angle between them, its rotation about u1 and, once a cell
// is found, the indices of u1, u2 and of its zone axis.
struct ED_Plane {
  float m1 = 0.0f, m2 = 0.0f;
  float angle = 0.0f;      // degrees between u1 and u2
  float ref_angle = 0.0f;  // degrees, rotation of the plane about u1
  Vec3I basis_h1{}, basis_h2{};
  Vec3I zone_uvw{};
  char centring = ' ';
  bool visible = false;
  int64_t node_u1 = 0, node_u2 = 0;  // 1-based positions in the point list, 0 unset
};

// One point of the lattice view: x, y, z (view frame), the value that
// colours it and its d column.
using Point = std::array<float, 5>;

// A spot of the spot file: indices (possibly non-integral) and intensity.
struct Observed_Spot {
  Vec3R hkl{};
  float intensity = 0.0f;
};

// One line of an angle file: diffractometer angles (degrees), the position
// on an area detector and the scattering vector computed from them.
struct Angle_Record {
  float gamma = 0, nu = 0, omega = 0, chi = 0, phi = 0;
  float det_x = 0, det_z = 0;
  Vec3R scatt_vector{};
};

struct Job_Data {
  std::string input_file;
  bool input_error = false;
  std::string error_text;  // the text of the last error shown
  std::string title;
  std::array<vdl::cell::Cell_Type, 3> cells{};
  int32_t n_cells = 0;
  vdl::symmetry::Space_Group spg;
  vdl::atoms::Atom_List atoms;
  std::string radiation;
  float d_min = 1.0f;
  float d_max = 50.0f;
  float lambda = 1.54056f;
  std::array<float, 6> limits{};  // x_min, y_min, z_min, x_max, y_max, z_max
  vdl::reflections::Reflection_List reflections;
  std::vector<Observed_Spot> spots;
  std::vector<Angle_Record> angles;
  // -1 none, 0 bisecting, 1 4C+0D, 2 4C+2D, 3 NB+0D, 4 NB+2D, 5 electron
  // diffraction.
  int32_t geometry = -1;
  float det_distance = 0.0f;
  bool angles_read = false;
  bool ed_read = false;

  // Electron-diffraction planes and their settings.
  std::array<ED_Plane, Max_Planes> planes{};
  int32_t n_planes = 0;
  std::array<std::string, Max_Planes> plane_labels{};
  float camera_constant = 1.0f;
  float angular_tolerance = 0.5f;
  float reciprocal_length_tolerance = 0.002f;
  int32_t max_unindexed = 0;

  // Points of the lattice view, all of the same length max_points.
  std::vector<Point> lattice_points;
  std::vector<bool> point_visible;
  std::vector<Vec3I> point_hkl;
  int64_t n_points = 0;
};

// The job of the run.
extern Job_Data Job;

// How an error reaches the user: a message box titled "Error Message" in
// the window, the standard error stream without it. The windowed code sets
// the sink; the model only calls Error_Message.
using Error_Sink = void (*)(std::string_view text);
void Set_Error_Sink(Error_Sink sink);
// Shows the text, keeps it in job.error_text and sets job.input_error.
void Error_Message(Job_Data& job, std::string_view text);

// A line on the console (standard output).
void Console(std::string_view line);

// Reads the job file named by job.input_file and its side files (named
// relative to the job's folder, never leaving it) into job, listing on the
// console. On return job.input_error tells failure; the error has been shown
// through Error_Message.
void Read_Job_File(Job_Data& job);
// The keywords Read_Job_File looks for in the job file (besides the
// structure's SPGR and ATOM lines), in any case.
std::span<const std::string_view> Job_File_Keywords();

// The radiation code of the structure factors: "NUC", "ELE" or "XRA".
std::string Radiation_Code(std::string_view radiation);

// Reads a block of electron-diffraction planes from lines (the file's
// lines from the reading position on) into the planes and settings of job.
// Malformed setting values print their message and take a fallback; a
// malformed plane line ends the plane list. A plane whose letter is not P,
// C or L, or whose lengths are not positive, is refused: the function then
// returns false with error naming file, line and field, and job's planes
// are left as they were.
// The words of the electron-diffraction block Read_ED_Block takes.
std::span<const std::string_view> ED_Block_Keywords();
bool Read_ED_Block(std::span<const std::string> lines, std::string_view file, Job_Data& job,
                   std::string& error);

// Lists the planes on the console, as after the reading of a file.
void List_ED_Planes(const Job_Data& job);

// The box test of the lattice view.
bool Inside_Limits(const Job_Data& job, float x, float y, float z);

}  // namespace orbilat::job
