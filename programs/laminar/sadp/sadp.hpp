#pragma once
// The selected-area diffraction pattern: a plane of reciprocal space that
// holds the stacking direction, l upwards and a row of (h, k) across,
// integrated over steps of l and written as a raw 256 x 256 picture of
// unsigned 16-bit big-endian pixels. The samples are kept in the powder
// module's spectrum array, sadp_row_size per row.
#include <cstdint>
#include <string>
#include <vector>

#include "laminar/kernel/kernel.hpp"

namespace laminar::sadp {

inline constexpr int32_t sadp_pixel_bits = 16;
inline constexpr int32_t sadp_quadrature = 1;
inline int32_t sadp_max_value = 32767;
inline int32_t sadp_row_size = 256;
inline double sadp_scale = 0.0;
// Index of the direct-beam sample in the stored rows (0-based).
inline int32_t sadp_origin = 0;

// (h, k) of row r of plane i_plane (1..4), and the squared length X of its
// step; false for another plane code.
bool Plane_Row(int32_t i_plane, int32_t r, int32_t& h, int32_t& k, double& X);

// Computes the samples and the brightness scale; l_upper is reduced by half
// a step on the way. hk_limit receives the last row.
void GETSAD(kernel::Integrator FN, int32_t i_plane, double& l_upper, int32_t& hk_limit,
            const std::string& in_name, bool& ok);
// The picture, 256 lines of 256 pixels from the top (largest l) down.
std::vector<uint16_t> SADP_Picture(int32_t i_plane, double l_upper, int32_t hk_limit);
// Writes the picture to the file out_name (through a temporary).
void WRTSAD(const std::string& out_name, int32_t i_plane, double l_upper, int32_t hk_limit, bool& ok);
// Computes and writes the pattern of the model into out_name.
void Calc_SADP(const std::string& in_name, const std::string& out_name, bool& ok);

// Gaussian smoothing of a line of pixels (sigma 0 leaves it; a negative
// sigma is refused).
void SMUDGE(std::vector<double>& values, double sigma, bool& ok);

}  // namespace laminar::sadp
