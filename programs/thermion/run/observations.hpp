#pragma once
// The observations of a search: observed reflections (an .int file or
// plain "h k l F sigma" lines), groups of overlapping powder reflections
// observed together, and the powder profile, with the listings of observed
// against calculated values.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/cell/metrics.hpp"
#include "vdl/common/error_state.hpp"
#include "vdl/reflections/reflection.hpp"
#include "vdl/symmetry/operators.hpp"

namespace thermion::run {

// Err_Observ, Err_Observ_Mess, Init_Err_Observ, Set_Err_Observ.
VDL_MODULE_ERROR_STATE(Observ)

struct Gobs_Group {
  int32_t Num_Refs = 0;
  std::vector<vdl::reflections::Hkl_I> Group_Hkl;
  std::vector<int32_t> Group_Tags;
  std::vector<int32_t> Ref_Index;  // per member, its distinct reflection (1-based)
  float Gobs = 0.0f;
  float SGobs = 0.0f;
};

struct Profile_Point {
  float Yobs = 0.0f, Ycalc = 0.0f, Aux_Value = 0.0f, Variance = 0.0f, Two_Theta = 0.0f;
  int32_t Num_Contrib = 0, First_Ref = 0, Last_Ref = 0;
  std::vector<float> Shape;  // profile value of each contributing reflection
};

struct Observation_Set {
  vdl::reflections::Reflection_List Obs_Reflections;  // Fobs holds the observed value, Fcalc |Fc|
  float Sum_Obs = 0.0f;
  float Scale_Factor = 1.0f;
  float Obs_Wavelength = 0.0f;
  std::vector<float> Refl_Two_Theta;
  int32_t Num_Kept = 0;
  int32_t Num_Groups = 0;
  std::vector<Gobs_Group> Groups;
  int32_t Num_Points = 0;
  int32_t Spr_Refs = 0;
  std::string Spr_Label;
  float Sum_Yobs = 0.0f;
  float Mean_Variance = 0.0f;
  std::vector<Profile_Point> Points;
  bool Weight_Given = false;
  int32_t Weight_Scheme = 0;
};

inline Observation_Set Observations;

// Observed reflections into the list: an .int file (name holding ".int")
// has a title, a format line and the wavelength (which must be positive)
// before its lines "h k l F sigma r r r 2theta", in file order; a plain file
// holds "h k l F sigma" lines (after leading "!" or "#" comment lines), put in order of
// sin(theta)/lambda. The first line that cannot be read ends the reading.
// Fills Sum_Obs and Refl_Two_Theta (and the wavelength) of Observations.
void Read_Observations(std::string_view file_name, const vdl::cell::Cell_Type& cell,
                       const vdl::symmetry::Space_Group& group, bool friedel,
                       vdl::reflections::Reflection_List& reflections);

// Groups of "h k l G sigma tag" lines, each closed by its first line of
// positive G, into the groups and their distinct reflections (in order of
// sin(theta)/lambda), after leading "!" or "#" comment lines. Lines after
// the last closed group belong to no group:
// they are dropped with a warning. An .int or .INT name skips two lines and
// reads the wavelength from the third.
void Read_Gobs_Observations(std::string_view file_name, const vdl::cell::Cell_Type& cell,
                            const vdl::symmetry::Space_Group& group, bool friedel,
                            std::vector<Gobs_Group>& groups, vdl::reflections::Reflection_List& reflections);

// The profile points of a .spr file (the given name, or with ".spr" when it
// has no extension) into Observations: each point's contributing
// reflections index Obs_Reflections from 1. Sets Num_Points, Sum_Yobs,
// Mean_Variance and Spr_Refs (and Num_Kept when it is 0); false with the
// error set when the file cannot be opened or read.
bool Read_Profile_Observations(const std::string& given);

void Write_Reflections_FoFc(int32_t unit, const vdl::reflections::Reflection_List& reflections,
                            std::optional<std::string_view> radiation = std::nullopt);
// Sets Scale_Factor from the sums of the groups, then lists them.
void Write_Gobs_FoFc(int32_t unit, const std::vector<Gobs_Group>& groups,
                     const vdl::reflections::Reflection_List& reflections,
                     std::optional<std::string_view> radiation = std::nullopt);

}  // namespace thermion::run
