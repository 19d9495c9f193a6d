#pragma once
// The current diffractometer: its definition read from an instrument file
// (or one of the two built-in ones), the orientation matrix in use, and the
// saving of a new wavelength and UB matrix into the file.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vdl/instrument/numor.hpp"
#include "vdl/math3d/vectors3d.hpp"

namespace vdl::instrument {

using Matrix3 = math3d::Mat3<float>;  // element [i][j]: row i, column j

inline constexpr std::int32_t Max_Angular_Motors = 15;
inline constexpr std::int32_t Max_Displacement_Motors = 10;
// The most detector pixels given efficiencies of 1 without a DET_ALPHAS
// block (the largest detectors in use have about 5 million).
inline constexpr std::int64_t Max_Detector_Pixels = std::int64_t{1} << 25;

struct Diffractometer {
  std::string info;        // (80)
  std::string name;        // (12)
  std::string geom;        // (15); "Laue" in it marks a Laue diffractometer
  std::string bl_frame;    // (6)
  std::string dist_units;  // (4)
  std::string angl_units;  // (4)
  std::string det_type;    // (30)
  float dist_sample_det = 0;
  float wave_min = 0;
  float wave_max = 0;
  float vert_size = 0;
  float horiz_size = 0;
  float anode_gap = 0;
  float cathode_gap = 0;
  std::int32_t np_vert = 0;
  std::int32_t np_horiz = 0;
  std::int32_t igeom = 0;
  std::int32_t ipsd = 0;
  Matrix3 setting{};  // columns e1, e2, e3
  std::int32_t num_ang = 0;
  std::array<std::string, Max_Angular_Motors> ang_names;
  std::array<std::array<float, 2>, Max_Angular_Motors> ang_limits{};
  std::array<float, Max_Angular_Motors> ang_offsets{};
  std::int32_t num_disp = 0;
  std::array<std::string, Max_Displacement_Motors> disp_names;
  std::array<std::array<float, 2>, Max_Displacement_Motors> disp_limits{};
  std::array<float, Max_Displacement_Motors> disp_offsets{};
  std::array<float, 3> det_offsets{};
  Numor_Array alphas;  // (np_horiz, np_vert)
};

struct Orientation {
  bool orient_set = false;
  float wavelength = 0;
  Matrix3 ub{};  // setting x UB
  Matrix3 ub_inv{};
  Matrix3 conv{};  // the setting in use
};

inline Diffractometer Current_Instrm;
inline Orientation Current_Orient;
inline bool Current_Instrm_Set = false;

// Reads an instrument definition file into Current_Instrm and, when it
// gives a UBMAT, Current_Orient.
void Read_Current_Instrm(std::string_view file_name);
void Set_Instrument_UB(float wave, const Matrix3& ub, const std::optional<Matrix3>& setting);
void Set_Instrument_UB_Plain(float wave, const Matrix3& ub);
// laue present: the built-in Laue diffractometer (with wave_limits when
// given); absent: the built-in four-circle one.
void Set_Default_Instrm(std::optional<bool> laue = std::nullopt,
                        std::optional<std::array<float, 2>> wave_limits = std::nullopt);
// Writes the wavelength and UB into the file's WAVE and UBMAT lines (the old
// file kept as its backup, name + ".bak" or the next free name: no backup
// is replaced) and sets them as the orientation in use.
void Save_Instrument_UB(std::string_view file_name, const Matrix3& ub, float wave);

}  // namespace vdl::instrument

namespace vdl::instrument {

// Writes the current instrument and orientation to the unit (standard
// output when absent): with keyword_form present, as an instrument
// definition file that reads back to the same instrument; otherwise as a
// listing.
void Write_Instrument_Info(std::optional<std::int32_t> unit = std::nullopt,
                           std::optional<bool> keyword_form = std::nullopt);

// Copies column frame (1-based) of the run's counts into image, of the
// current detector's np_horiz x np_vert pixels, in one of four orientations
// (modes 1-4). Another mode or an empty detector leaves image unchanged; a
// frame outside the run, or a detector larger than a frame or than image,
// fails.
void Copy_Frame_To_Image(std::int32_t frame, std::int32_t mode, const SXTAL_Numor& numor, Numor_Array& image);

}  // namespace vdl::instrument
