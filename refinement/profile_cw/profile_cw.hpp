#pragma once
// The constant-wavelength profile of a cycle: the refined background of a
// pattern, the profile and its derivatives at one point with the point's
// contribution to the normal equations, and the factors that turn the
// stored derivatives of a reflection into derivatives of the profile.
//
// The per-pattern state of the cycle lives in Cycle_Pattern(p): the window
// of the current point (FIRST_REF, LAST_REF), the point counters, the
// background flags computed by the driver at the start of its call, the
// segment of the interpolated background, and the marks of the reflections
// prepared in this cycle (a reflection the preparation skips adds nothing).
#include <array>
#include <cstdint>
#include <vector>

#include "vdl/math3d/vectors3d.hpp"

namespace qd::profile_cw {

struct Pattern_Cycle_State {
  int32_t FIRST_REF = 0, LAST_REF = 0;  // window of the current point, 0 when none
  int32_t NPT_REFL = 0, NPT_BRAGG = 0;  // points outside excluded regions; with reflections
  bool BKG_REFINED = false;             // the background depends on refined parameters
  bool BKG_FILE = false;                // background read from a file (NBCKGD 1 given positive)
  int32_t LAST_BKG_POINT = 0, LAST_BKG_SEG = 1;
  std::vector<uint8_t> Prepared;  // reflection r at [r - 1]: prepared in this cycle
};
// Pattern p = 1..80.
Pattern_Cycle_State& Cycle_Pattern(int32_t p);

// The background is interpolated between refinable points: NBCKGD of at
// least 2 given positive, or of 6 and more.
bool Bkg_Interp(int32_t p);
// Sets BKG_FILE and BKG_REFINED of pattern p from its background kind.
void Set_Background_Flags(int32_t p);
// The refined background of pattern p is a polynomial about its origin
// Bkpos: coefficient n, in slot Pat_Bck1 + n (n = 0 .. Max_Background_Power),
// multiplies Background_Power_Base(p, x)^n at the abscissa x (the
// background kinds 0, -1 and -3, whose other terms are no powers).
inline constexpr int32_t Max_Background_Power = 8;
bool Polynomial_Background(int32_t p);
float Background_Power_Base(int32_t p, float x);

// The scattering vector of the Debye terms of the background at abscissa x
// of pattern p (2theta, time of flight, energy or Q); 0 on other axes.
float Debye_Q(int32_t p, float x);
// Adds the six Debye-like terms A_k sin(Q R_k)/(Q R_k) of pattern p to
// BK(1..NPTS(p), p), the limit A_k at Q R_k = 0; points without a Q add
// nothing.
void Debye_Terms(int32_t p);

// Recomputes BK(1..NPTS(p), p) from the pattern's background model and its
// current coefficients (and appends the end point of an interpolated
// background that ends inside the range); clips the column to
// [0, largest observed count] for refinement jobs.
void Calc_Background(int32_t p);
// The Chebyshev background of pattern p at the angle th = acos(u) of its
// reduced abscissa u: the first coefficient plus coefficient n + 1 times
// cos(n th), n = 1..23, added in that order.
float Chebyshev_Sum(int32_t p, float th);

// Inputs of the derivative factors of one reflection at one point.
struct Factor_Inputs {
  int32_t npr = 0, phase = 1, pattern = 1, slot = 1;  // slot: the reflection's ring slot o
  int32_t reflection = 1;
  float delta = 0.0f, x = 0.0f, hs = 0.0f;  // delta, (delta/H_s)^2, width of the point's side
  float omega = 0.0f;                       // the peak value
  float asym = 1.0f;                        // asymmetry factor A
  float dasym_pos = 0.0f;                   // d ln A / d(peak position)
  float dasym_h = 0.0f;                     // d ln A / dH (H the left or only width)
  float fa = 0.0f, fb = 0.0f;               // Gaussian terms of the asymmetry
  float ck = 0.0f;                          // the contribution before FF and CORR
  float peak = 0.0f;                        // corrected position x_k'
  int32_t csp = 0;                          // first own-parameter slot, 0 when none
  float n4 = 0.0f, eta_s = 0.0f;            // profile 11
};
// DERIV(j) += DERSTO(o, j) c_k F_j for j = 1..npar, F_j by the kind of
// quantity parameter j acts on.
void Add_Profile_Derivatives(const Factor_Inputs& in, int32_t npar);
// The same for a pseudo-Voigt of Gaussian width HALFG and Lorentzian width
// HALFL through the axial-divergence shape (profile 7; the shape's
// derivatives in Peak_Point): widths through H and eta, strain, size, the
// position, the axial and low-angle asymmetry, the own corrections of a
// special reflection. Nothing for a peak whose value is 1e-10 or less.
void Add_Point_Derivs_TCH(const Factor_Inputs& in, int32_t npar);

// The calculated profile at point i of pattern ip (x_i its abscissa): YC,
// the derivatives with the background ones, and, for refinement jobs, the
// point's contribution to VX and the triangle of RJAC.
void Calc_Yi_CW(int32_t i, int32_t ip, float x_i);

// The asymmetry factor A of a reflection (ring slot o, FWHM h) at a
// distance delta from its peak, with the Gaussian terms and d ln A with
// respect to the peak position and to H; A = 1 where the asymmetry does not
// apply (Peak_Point.ASYM_ON false).
struct Peak_Asymmetry_Terms {
  float a = 1.0f, fa = 0.0f, fb = 0.0f, dpos = 0.0f, dh = 0.0f;
};
Peak_Asymmetry_Terms Peak_Asymmetry(int32_t ph, int32_t ip, int32_t o, float delta, float h);

// The end of point i of pattern ip once its peak sum yb is formed: the
// background derivatives, YC, and for refinement jobs the weight of the
// point and its contribution to VX and RJAC.
void Finish_Point(int32_t i, int32_t ip, float x_i, float yb);

// The short point routine for patterns whose phases are all plain crystal
// or profile-matching phases on profile 5 or 12 (calculation modes 1 and
// 5): the same profile and normal equations as Calc_Yi_CW without the
// micro-structure, satellite and special-reflection terms.
void Calc_Yi_CW_B(int32_t i, int32_t ip, float x_i);

// The pair of calculation modes 10 and above, patterns whose phases all
// take profile 7: the general preparation, and a point routine that takes
// every peak from the axial-divergence shape (its D_L below 1e-5 read as
// S_L = D_L) with the derivatives of Add_Point_Derivs_TCH.
void Prepare_Refl_CW_C(int32_t r, int32_t p, bool& neg_g, bool& neg_l);
void Calc_Yi_CW_C(int32_t i, int32_t ip, float x_i);

// Reflection k was prepared in this cycle (one the preparation leaves out,
// beyond 180 degrees or of a phase outside the pattern, has no peak).
bool Was_Prepared(const Pattern_Cycle_State& st, int32_t k);

// The peak of a reflection at 2theta xk of phase ph in pattern ip: with the
// zero, the displacements and the phase's own shifts (slots 95-97).
float Shifted_Position(int32_t ph, int32_t ip, float xk);

// The number of refined parameters the point routines fill (entries of
// DERIV, VX and RJAC in use).
int32_t Npar();

}  // namespace qd::profile_cw

namespace qd::profile_cw {

// The packed contributing range of point i of pattern p:
// MaxREFLX * last + first, 0 when no reflection reaches the point, MaxREFLX
// alone for a point in an excluded region. Held in 64 bits: the product
// passes 32 bits once MaxREFLX exceeds 46340.
int64_t& KR(int32_t i, int32_t p);
int32_t First_Of(int64_t kr);
int32_t Last_Of(int64_t kr);

// Orders the reflections of the pattern by position when several phases
// share it, sweeps every reflection's peak window over the points, marks
// the excluded regions and packs each point's range into KR. Ends the
// program when one point has more than MaxOVERL reflections, when no point
// has any, when the asymmetry can never act, or when a preferred
// orientation is refined that has no effect.
void Order_Contributing_Reflections(int32_t p, int32_t n_points);

// The phase of a packed reflection code (phases 9 to 16 are negative codes).
int32_t Phase_Of_Code(int32_t code);

// Keeps the intensity factor of every reflection of a time-of-flight or
// energy-dispersive pattern p (REFS row 3, made at the set-up on the start
// cell) at the reflection's present d: scaled by the intensity correction at
// the cell and propagation vectors of now over the one at those of the call
// before. With start (the first cycle of a run) it only notes the place,
// on every pattern. A 2theta pattern keeps the factors of the set-up.
void Follow_Intensity_Factors(int32_t p, bool start);

// The largest relative change of an intensity factor of pattern p between
// the place it was formed at and the present cell and propagation
// vectors; Form_Intensity_Factors_Again forms every factor at the present
// place (the Lorentz, polarisation and absorption factors of a 2theta
// pattern on the refined cell). Both leave the phases of a profile match,
// whose extracted intensities take the factor they are extracted with.
float Intensity_Factor_Change(int32_t p);
void Form_Intensity_Factors_Again(int32_t p);

// The places the intensity factors of the phases of pattern p were formed
// or last followed at (phase, metric A..F, propagation vectors), taken
// with a reflection list and put back with it.
struct Factor_Place {
  int32_t phase = 0;
  std::array<float, 6> metric{};
  std::vector<vdl::math3d::Vec3<float>> vectors;
};
std::vector<Factor_Place> Factor_Places(int32_t p);
void Put_Factor_Places(int32_t p, const std::vector<Factor_Place>& places);

// Whether the ranges of points the reflections of pattern p reach, as they
// were last ordered, are the window of Wdt widths of every reflection at
// its present place and widths, point for point.
bool Contributing_Ranges_Fit(int32_t p, int32_t n_points);

}  // namespace qd::profile_cw

namespace qd::profile_cw {

// Everything one reflection r of pattern p brings to the points: Bragg
// angle, position, widths, mixing, structure-factor term, corrections, and
// the derivatives of its intensity term in the ring slot (r mod MaxOVERL)
// + 1. A negative squared Gaussian width (or, profile 7, Lorentzian width)
// is fixed to 1e-10, reported on the listing and flagged. A reflection
// beyond 180 degrees, or of a phase outside the pattern, stores nothing and
// is marked as not prepared. This build takes crystal and profile-matching
// phases without strain, size or hkl-dependent shift models (the driver
// refuses the others).
void Prepare_Refl_CW(int32_t r, int32_t p, bool& neg_g, bool& neg_l);

// The short preparation paired with Calc_Yi_CW_B: the Gaussian width from
// U, V, W and IG alone, the plain crystal structure factor (or the stored
// one of a profile-matching phase), the preferred orientation and the
// intensity derivatives of profiles 5 and 12.
void Prepare_Refl_CW_B(int32_t r, int32_t p, bool& neg_g, bool& neg_l);

// 1/d^2 of the indices (h, k, l) in phase q and pattern p, from the metric
// coefficients A..F of the phase's slots 6-11.
float Reciprocal_Q(int32_t q, int32_t p, float h, float k, float l);

// The angles of a reflection with sin^2(theta) = sin2 < 1, whose tan(theta)
// and tan(2 theta) go to the ring slot o.
struct Reflection_Angles {
  float cos2 = 0.0f, tan_t = 0.0f, cos_t = 0.0f, sin_t = 0.0f;  // cos2 = cos^2(theta)
  float two_theta = 0.0f, sin_2t = 0.0f, cos_2t = 0.0f;         // 2 theta in radians
};
Reflection_Angles Angles_Of_Reflection(float sin2, int32_t o);

// Stored intensity derivatives shared by the preparations: value, the
// derivative by the slot's value, added to the refined parameter of a
// phase or pattern slot times the slot's multiplier, by which the
// parameter moves the value (none when the slot is not refined); the scale and A..F (cq = dI/dQ-scaled cell
// factor), or a..gamma for a cell refined through its constants; the zero,
// displacement, transparency and wavelength; the asymmetry P1..P4.
void Add_Phase_Deriv(int32_t q, int32_t slot, int32_t p, float value);
void Add_Pattern_Deriv(int32_t slot, int32_t p, float value);
void Add_Scale_Cell_Derivs(int32_t q, int32_t p, float kk, float cq, float h, float k, float l);
void Add_Shift_Derivs(int32_t p, float kk, float cterm, float sin_2t, float tan_t);
void Add_Asymmetry_Derivs(int32_t q, int32_t p, float kk, float tan_t, float tan_2t);

// The five own corrections of a special reflection r of phase q and pattern
// p (slots ICOD(r) .. + 4: D-HG^2, D-HL, Shift, Del_U, Del_Y); first 0 and
// all zero for another reflection.
struct Special_Terms {
  int32_t first = 0;
  float dhg2 = 0.0f, dhl = 0.0f, shift = 0.0f, del_u = 0.0f, del_y = 0.0f;
};
Special_Terms Special_Reflection_Terms(int32_t r, int32_t p, int32_t q);

// The indices of reflection r of phase q in pattern p with its propagation
// vector added (IHKL), and the factor of the vector's refined components:
// DERIV += cq * d(1/d^2)/d(component) times the sign of its code.
vdl::math3d::Vec3<float> Effective_Indices(int32_t r, int32_t p, int32_t q, int32_t h, int32_t k, int32_t l);
void Add_Prop_Vector_Derivs(int32_t r, int32_t p, int32_t q, const vdl::math3d::Vec3<float>& hh, float cq);

// Marks reflection r of pattern p as prepared (or not) in this cycle.
void Mark_Prepared(int32_t r, int32_t p, bool ready);
// Stores Deriv(1..npar) as the derivatives of ring slot o where the factors
// of the peak shapes read them: inside a pattern pass one row of the pass,
// kept apart from DERSTO, else DERSTO(o, 1..npar). (The time-of-flight and
// energy routines, which read DERSTO themselves, write it as well.)
void Store_Derivatives(int32_t o, int32_t npar);

// The point loop of pattern p in a cycle with one pair of routines: every
// point with work in KR sets the window of the pattern and counts; at a
// point with reflections each reflection is prepared once, before the
// first point it reaches, and the point routine runs (at a point without
// reflections only when the background is refined). The preparation's
// negative-width flags are passed on.
//
// On several threads the points run in blocks, each point on one thread,
// and the reflections of a block are prepared ahead of it on the threads
// when every phase's structure factors may be. The constant-wavelength
// routines are known here; routines of other modules that keep to the
// rules below say so with on_threads.
using Prepare_Routine = void (*)(int32_t r, int32_t p, bool& neg_g, bool& neg_l);

// Every reflection of pattern p placed at the present values by the
// pattern's preparation (its position, widths and pulse constants, as a
// pass takes them), reporting nothing: the ranges of points ordered after
// it are those of the values the next pass computes with. The preparation
// stops there (Placing_Only): the pass forms each reflection's structure
// factor and what follows from it. The first reflection of a phase whose
// kernel has a set-up still to make is prepared whole, so that the set-up
// comes where a whole preparation makes it. The placing runs on the threads
// for the routines Calc_Pattern prepares on them (on_threads as there).
void Place_Reflections(int32_t p, Prepare_Routine prepare, bool on_threads = false);
// After the ordering that follows Place_Reflections: the reflections past
// the last one a point reaches, which no pass prepares, prepared whole
// (their structure factors among them), reporting nothing, so that every
// entry of the list is of the present values.
void Prepare_Unreached_Reflections(int32_t p, Prepare_Routine prepare);
// True inside Place_Reflections: a preparation returns once the position
// and the widths of its reflection are set.
bool Placing_Only();

using Point_Routine = void (*)(int32_t i, int32_t p, float x);
void Calc_Pattern(int32_t p, Prepare_Routine prepare, Point_Routine point, bool& neg_g, bool& neg_l,
                  bool on_threads = false);

// What a point routine on the threads uses instead of DERIV and the
// window of Cycle_Pattern: the derivatives of the point in hand (DERIV(j)
// at [j - 1]; a point on a thread has its own row) and the reflections
// first..last that reach it.
float* Point_Derivatives();
void Point_Window(int32_t p, int32_t& first, int32_t& last);
// A preparation on a thread writes no line to the listing: before a line
// on a width it fixes, it asks; true means say nothing (the run of
// reflections is then prepared again on the calling thread, in order).
bool Quiet_Width();

}  // namespace qd::profile_cw
