#pragma once
// The layer-stacking model of the kernel: the four records that describe the
// crystal and the experiment, the named codes and constants, the derived
// set-up state and the result arrays. All of it is process-wide module
// state, fixed in size; every kernel routine reads the same values.
//
// Indices: arrays are 0-based inside, while the values that name a layer,
// an atom species or a point group stay 1-based as the input gives them
// (layer_equiv, atom_type, layer_sequence). Layer-pair arrays are indexed
// [i][j] with i the preceding and j the following layer type: alpha[i][j] is
// the probability that layer type j+1 follows layer type i+1.
#include <array>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

namespace laminar::kernel {

using Complex = std::complex<double>;

// Capacities of the model.
inline constexpr int32_t Max_Layers = 20;
inline constexpr int32_t Max_Atoms = 200;
inline constexpr int32_t Max_Species = 20;
inline constexpr int32_t Max_Sequence = 5000;
inline constexpr int32_t Max_Spectrum = 200001;

// Radiation codes.
inline constexpr int32_t X_RAY = 0;
inline constexpr int32_t NEUTRON = 1;
inline constexpr int32_t ELECTRON = 2;
// Broadening codes; NONE is also the layer symmetry without inversion partners.
inline constexpr int32_t NONE = 0;
inline constexpr int32_t GAUSSIAN = 1;
inline constexpr int32_t LORENTZIAN = 2;
inline constexpr int32_t PSEUDO_VOIGT = 3;
inline constexpr int32_t GAUSSIAN_UVW = 4;
inline constexpr int32_t LORENTZIAN_UVW = 5;
inline constexpr int32_t CENTROSYMMETRIC = 1;

template <typename T>
using Per_Layer = std::array<T, Max_Layers>;
template <typename T>
using Per_Atom = std::array<std::array<T, Max_Atoms>, Max_Layers>;  // [layer][atom]
template <typename T>
using Per_Pair = std::array<std::array<T, Max_Layers>, Max_Layers>;  // [preceding][following]
using Vec3 = std::array<double, 3>;

struct Layer_Model {
  int32_t n_layers = 0;
  int32_t n_unique_layers = 0;
  Per_Layer<int32_t> layer_equiv{};  // fundamental layer (1-based) of each layer type
  Per_Layer<int32_t> layer_n_atoms{};
  Per_Layer<int32_t> layer_symmetry{};  // NONE or CENTROSYMMETRIC
  Per_Layer<double> existence_prob{};
  Per_Atom<std::string> atom_name;  // at most 4 characters
  Per_Atom<int32_t> atom_number{};
  Per_Atom<int32_t> atom_type{};  // species (1-based)
  Per_Atom<Vec3> atom_pos{};      // fractional, 2 pi times after Scale_Layer_Atoms
  Per_Atom<double> Biso{};        // square angstrom
  Per_Atom<double> Occ{};
  Per_Layer<double> layer_z_high{}, layer_z_low{};
  int32_t n_atom_types = 0;
  std::array<std::string, Max_Species> atom_type_name{};
  std::array<std::array<double, 9>, Max_Species> xray_coeffs{};  // a1 b1 a2 b2 a3 b3 a4 b4 c
  std::array<double, Max_Species> neutron_length{};
  std::array<int32_t, Max_Species> atom_Z{};
  double cell_a = 0.0, cell_b = 0.0, cell_c = 0.0;
  double cell_gamma = 0.0;  // radians
  bool finite_width = false;
  double diameter_a = 0.0, diameter_b = 0.0;
  std::string title;
};

struct Stacking_Model {
  Per_Pair<double> alpha{};
  Per_Pair<Vec3> R_ij{};  // Rx, Ry in fractions of a, b; Rz in fractions of c
  Per_Pair<double> C11{}, C22{}, C33{}, C12{}, C13{}, C23{};
  bool recursive = false;
  bool infinite_stack = false;
  float l_cnt = 0.0f;
  bool explicit_seq = false;
  bool random_seq = false, semirandom_seq = false, specific_seq = false;
  std::array<float, 4> semirandom_params{};
  bool generate_sequence = false;
  std::array<int32_t, Max_Sequence> layer_sequence{};  // layer types, 1-based
  Per_Pair<double> phase_damping{};
};

struct Diffraction_Setup {
  int32_t radiation_type = X_RAY;
  double lambda = 0.0, lambda2 = 0.0, ratio = 0.0;
  int32_t broadening_type = NONE;
  double FWHM = 0.0;
  double broad_u = 0.0, broad_v = 0.0, broad_w = 0.0;
  float broad_x = 0.0f, broad_Dg = 0.0f, broad_Dl = 0.0f;
  // Where the input file gives the width law ("zns.lmnr, line 8"), for a
  // law that gives no width to be named there; empty when none gives it.
  std::string broadening_source;
  bool trim_origin = false;
  std::string point_group;  // at most 12 characters
  int32_t point_group_no = -1;
  double tolerance = 0.01;
};

// The optimiser settings and the observed-data lines of a refinement run,
// as the input gave them; the model listing repeats them in input syntax.
struct Fit_Settings {
  std::string optimizer_name;  // LOCAL_OPTIMIZER
  int32_t MXFUN = 0, IOUT = 0;
  float EPS = 0.0f, ACC = 0.0f;
  int32_t corrmax = 0, maxfun = 0, nprint = 0;  // LMA
  float tol = 0.0f;
  std::string obs_file, file_format;
  std::vector<float> excl_low, excl_high;
};

struct Calculation_Setup {
  int32_t calc_mode = 0;
  int32_t simulation_type = 3;
  double th2_min = 0.0, th2_max = 0.0, d_theta = 0.0;
  int32_t n_points = 0;
  int32_t i_plane = 0;
  double l_upper = 0.0;
  int32_t loglin = 0;
  double brightness = 1.0;
  float Scale_Factor = 1.0f;
  float Bckg_Level = 100.0f;
  bool replace_files = false;
  Fit_Settings fit;
};

// Constants and the reciprocal metric.
struct Kernel_Constants {
  double pi = 3.141592653589793;
  double pi2 = 6.283185307179586;
  double deg2rad = 0.017453292519943295;
  double rad2deg = 57.29577951308232;
  int32_t cntrl = 5;
  double a0 = 0.0, b0 = 0.0, c0 = 0.0, d0 = 0.0;
  double sqrt_a0b0 = 0.0, sqrt_b0c0 = 0.0, sqrt_a0c0 = 0.0;
};

// State derived by the calculation set-up and the threshold estimate.
struct Setup_State {
  Per_Pair<bool> pair_exists{};
  std::array<int32_t, 10> pow_digits{};
  int32_t max_pow = 0;
  Per_Layer<bool> same_Biso{};
  Per_Pair<bool> pair_C_zero{};
  bool all_C_zero = false;
  bool same_C = false;
  double C11_avg = 0.0, C22_avg = 0.0, C33_avg = 0.0, C12_avg = 0.0, C23_avg = 0.0, C13_avg = 0.0;
  bool all_centrosymmetric = false;
  bool uniform_sequence = false;
  std::array<double, 201> width_shape{};  // index k + 100 for k in -100..100
  double width_shape_step = 0.0, width_factor = 0.0;
  int32_t n_trials = 0;
  double max_angle = 0.0;
  int32_t h_bound = 0, k_bound = 0;
  double l_bound = 0.0;
  double threshold_intensity = 0.0;
  bool l_mirror = false;
  double sector_phi_min = 0.0, sector_phi_max = 0.0, sector_count = 0.0, edge_weight = 0.0;
  bool skip_upper_edge = false;
  Per_Pair<bool> conflict_reported{};
  double max_deviation = 0.0;
  bool mirror_ac = false, mirror_bc = false, mirror_diag = false;
  bool symmetry_done = false;  // the point group has been evaluated in this run
  bool atoms_scaled = false;   // atom_pos holds 2 pi times the fractions
};

inline Layer_Model layer;
inline Stacking_Model stacking;
inline Diffraction_Setup diffraction;
inline Calculation_Setup calculation;
inline Kernel_Constants constants;
inline Setup_State setup;

// Checks the counts of the model against the capacities above; a model
// enters the kernel through it, once, before any other routine reads it.
// On a violation it writes a message naming the field and returns false.
bool Check_Model_Capacities();

// Where the input gives the width law's u, v and w, for the message of a
// law that gives no width: " (<file>, line <n>, fields 1 to 3: u, v, w)",
// empty when no input line gives it.
std::string Width_Law_Source();

// Puts every record and the set-up state back to their initial values.
void Reset_Model();

}  // namespace laminar::kernel
