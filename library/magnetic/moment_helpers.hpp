#pragma once
// Small helpers of the writers that put magnetic moments and atom positions
// into viewer, magnetic-CIF and atom files: a moment given by its modulus
// and two spherical angles as components along crystal axes, a symmetry
// operator applied to a vector, a point in a local frame, and the action of
// a magnetic operator on a moment as a u, v, w text. Single precision,
// angles in degrees; phi is the azimuth about z measured from x towards y,
// theta the polar angle from z. No state is kept between calls.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vdl/math3d/vectors3d.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::magnetic {

// The Cartesian moment (u cos phi, u sin phi, m cos theta), u = m sin theta,
// along the unit vectors of two axes a (along x) and b (perpendicular to z)
// that make the angle gamma, and of z.
void Calc_Moment_Components(float m, float phi, float theta, float gamma, math3d::Vec3<float>& out);

// With w the Cartesian vector of modulus m and angles phi, theta:
// out(i) = s(i) (A w)(i). Given the Cartesian-to-crystal matrix of a cell
// and its lengths a, b, c it yields the components along the unit vectors
// of the crystal axes.
void Sph_Moment_To_Vector(float m, float phi, float theta, const math3d::Mat3<float>& a,
                          const math3d::Vec3<float>& s, math3d::Vec3<float>& out);

// out = R v + n t: n = 1 transforms a position, n = 0 rotates a vector.
void Apply_Symop_Vector(const math3d::Mat3<float>& r, const math3d::Vec3<float>& v, math3d::Vec3<float>& out,
                        const math3d::Vec3<float>& t, int32_t n);

// p becomes the projections of p - o on the columns of f, the axes of a
// local frame.
void Local_Frame_Coords(const math3d::Mat3<float>& f, const math3d::Vec3<float>& o, math3d::Vec3<float>& p);

// How the operator (with time inversion s, +1 or -1) acts on an axial
// vector: the text of det(R) s R in the letters u, v, w ("-u,v,-w"); the
// translation of the operator is left out. Cut to length like the x, y, z
// text it is made from.
std::string Get_Moment_Symop_Text(const symmetry::Sym_Op& op, int32_t s,
                                  std::size_t length = symmetry::No_Cut);

}  // namespace vdl::magnetic
