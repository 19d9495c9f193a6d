#pragma once
// The state of one redux run: its settings, the reflection table and the
// groups of equivalent reflections.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vdl/cell/metrics.hpp"
#include "vdl/magnetic/propagation_k.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/symmetry/operators.hpp"

namespace redux::reduction {

using Mat3R = vdl::math3d::Mat3<float>;
using Vec3R = vdl::math3d::Vec3<float>;

inline constexpr std::size_t Max_Reflections = 400000;

struct Reduction_Control {
  bool interactive = false;
  std::string control_file;
  std::string title;            // 132
  std::string reflection_file;  // 256
  std::string output_code;      // 256
  bool kvec_given = false;
  Vec3R kvec{};
  bool trans_given = false;
  Mat3R trans{};
  bool scale_given = false;
  float scale = 1.0f;
  bool stati = false;
  std::string spgr;  // 20
  int32_t spgr_line = 0;
  bool epsil_given = false;
  float epsil = 0.01f;
  bool friedel = true;
  bool cell_given = false;
  vdl::cell::Cell_Type cell;
  bool wave_given = false;
  float wave = 0.0f;
  int32_t hkl_t = 1;
  float warn = 0.25f;
  bool powder = false;
  bool twin = false;
  bool domain = false;
};

struct Measured_Reflection {
  int32_t numor = 0;
  Vec3R h{};
  float intensity = 0.0f, sigma = 0.0f;
  float key = 0.0f;              // 2theta, or sin(theta)/lambda for layout 7
  std::array<float, 3> angle{};  // second to fourth angle
  // Layout 7 only, written back unchanged.
  int32_t ivk = 0, code = 0;
  float lambda = 0.0f, two_theta = 0.0f, absorption = 0.0f, tbar = 0.0f;
};

struct Equivalent_Group {
  int32_t ini = 0, fin = 0, neqv = 0;  // table numbers from 1
  float intensity = 0.0f, sigma = 0.0f;
  int32_t dubious = 0;
  int32_t arm = 0;
  std::array<int32_t, 3> hkl{};  // integer indices of the head (h - k under a propagation vector)
};

inline Reduction_Control Control;
inline std::vector<Measured_Reflection> Table;
inline std::vector<Equivalent_Group> Groups;
inline std::vector<int32_t> Group_Mark;  // per reflection: 0, or the table number of its head
inline std::vector<Vec3R> File_Kvecs;    // layout 7's propagation vectors
inline std::string Record_Format;        // layout 7's (and 3's) record format
inline bool Real_Indices = false;
inline vdl::symmetry::Space_Group Group;
inline vdl::symmetry::Space_Group Twin_Group;
inline vdl::magnetic::Group_k Gk;

struct Run_Totals {
  int32_t absences = 0;
  int32_t with_equivalents = 0;
  double a = 0, b = 0, c = 0, d = 0;
  double sigma_sum = 0;
  float r_internal = 0, r_weighted = 0, average_intensity = 0, average_sigma = 0;
  int32_t domain_rejected = 0;
  double domain_rejected_sum = 0;
};
inline Run_Totals Totals;

}  // namespace redux::reduction
