#pragma once
// Names of the numbered parameter slots, 1-based as the control file
// numbers them: Ph_ slots of Phase_Value(j, k, p), Pat_ slots of
// Pattern_Value(k, p) and At_ slots of Atom_Value(a, k) (and of the codes
// and parameter numbers beside them). A slot's meaning can depend on the
// kind of pattern or phase; then it has one name for each meaning, after
// the column headers of the control file.
#include <cstdint>

namespace qd {

// ------------------------------------------------------------- phase slots
// For constant wavelength unless marked TOF (time of flight) or Int
// (integrated intensities: Irf +-4 or Cry 4). Slots 98 on hold the further
// parameters of the phase, then five per special reflection.
inline constexpr int32_t Ph_Scale = 1;
inline constexpr int32_t Ph_Bov = 2;                             // overall isotropic displacement
inline constexpr int32_t Ph_U = 3, Ph_V = 4, Ph_W = 5;           // Ul, Vl, Wl of a split profile (Npr 11)
inline constexpr int32_t Ph_Sig2 = 3, Ph_Sig1 = 4, Ph_Sig0 = 5;  // TOF
// a, b, c, alpha, beta, gamma as read; from the end of the pattern block
// the metric coefficients A..F: 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk.
inline constexpr int32_t Ph_Cell_A = 6, Ph_Cell_B = 7, Ph_Cell_C = 8;
inline constexpr int32_t Ph_Cell_D = 9, Ph_Cell_E = 10, Ph_Cell_F = 11;
inline constexpr int32_t Ph_Pref1 = 12, Ph_Pref2 = 13;
inline constexpr int32_t Ph_Asy1 = 14;
inline constexpr int32_t Ph_Alph0 = 14;           // TOF
inline constexpr int32_t Ph_X = 15, Ph_Y = 16;    // Xl and Y of a split profile
inline constexpr int32_t Ph_Xt = 15, Ph_Yt = 16;  // TOF
inline constexpr int32_t Ph_Shape1 = 17;
inline constexpr int32_t Ph_Extinc = 17;                            // TOF
inline constexpr int32_t Ph_Str1 = 18, Ph_Str2 = 19, Ph_Str3 = 20;  // strain-model coefficients to 32
inline constexpr int32_t Ph_LorStr = 33;
inline constexpr int32_t Ph_GauSiz = 34;
inline constexpr int32_t Ph_Z1 = 34;  // TOF
inline constexpr int32_t Ph_Asy2 = 35, Ph_Asy3 = 36, Ph_Asy4 = 37;
inline constexpr int32_t Ph_Beta0 = 35, Ph_Alph1 = 36, Ph_Beta1 = 37;  // TOF; 37 is Kappa for Npr 13
inline constexpr int32_t Ph_Shift1 = 38, Ph_Shift2 = 39, Ph_Shift3 = 40;
inline constexpr int32_t Ph_Chiral_Fraction = 39;
inline constexpr int32_t Ph_S_L = 41, Ph_D_L = 42;  // Npr 7 and 12; Shp1 and Shp2 otherwise
inline constexpr int32_t Ph_Shp1 = 41, Ph_Shp2 = 42;
inline constexpr int32_t Ph_Abs1 = 41, Ph_Abs2 = 42;          // TOF absorption
inline constexpr int32_t Ph_U2 = 43, Ph_V2 = 44, Ph_W2 = 45;  // for the second wavelength
inline constexpr int32_t Ph_Ur = 46, Ph_Vr = 47, Ph_Wr = 48, Ph_Etar0 = 49, Ph_Xr = 50;  // split right half
inline constexpr int32_t Ph_Gam2 = 46, Ph_Gam1 = 47, Ph_Gam0 = 48, Ph_LStr = 49, Ph_LSiz = 50;  // TOF
inline constexpr int32_t Ph_LorSiz = 51;  // the first size-model coefficient, to 59
inline constexpr int32_t Ph_Z0 = 51;      // TOF
inline constexpr int32_t Ph_Alph0t = 60, Ph_Beta0t = 61, Ph_Alph1t = 62, Ph_Beta1t = 63;  // TOF
inline constexpr int32_t Ph_Zero = 95, Ph_SyCos = 96, Ph_SySin = 97;
// Int: the scale factors Sc1..Sc24 lie in 1-5, 12, 20-34 and 36-38.
inline constexpr int32_t Ph_Sc1 = 1, Ph_Sc2 = 2, Ph_Sc3 = 3, Ph_Sc4 = 4, Ph_Sc5 = 5, Ph_Sc6 = 12;  // Int
inline constexpr int32_t Ph_Ext1 = 13, Ph_Ext2 = 14, Ph_Ext3 = 15, Ph_Ext4 = 16;                   // Int
inline constexpr int32_t Ph_Ext5 = 17, Ph_Ext6 = 18, Ph_Ext7 = 19;                                 // Int
inline constexpr int32_t Ph_Half_Lambda = 35;  // Int, x-Lambda/2

// ----------------------------------------------------------- pattern slots
// For constant wavelength, time of flight (TOF) and energy (E) patterns;
// Laue and single-crystal patterns use slots 1-100 in their own way.
inline constexpr int32_t Pat_Zero = 1;
inline constexpr int32_t Pat_SyCos = 2, Pat_SySin = 3;
inline constexpr int32_t Pat_Dtt1 = 2, Pat_Dtt2 = 3;  // TOF
inline constexpr int32_t Pat_StE1 = 2, Pat_StE2 = 3;  // E
inline constexpr int32_t Pat_Zerot = 4, Pat_Dtt1t = 5, Pat_Dtt2t = 6, Pat_X_Cross = 7,
                         Pat_Width = 8;  // TOF, E
inline constexpr int32_t Pat_Lambda = 9;
inline constexpr int32_t Pat_TwoThetaBank = 9;                    // TOF, E; held as 2 sin(theta) of the bank
inline constexpr int32_t Pat_P0 = 10, Pat_Cp = 11, Pat_Tau = 12;  // microabsorption
inline constexpr int32_t Pat_Ratio = 13;                          // of the second wavelength
// Background point or coefficient k in slot Pat_Bck_Base + k (14..290); a
// background read from a file has its factors a, b, c, d in 14..17.
inline constexpr int32_t Pat_Bck_Base = 13, Pat_Bck1 = 14;
inline constexpr int32_t Pat_Bck_A = 14, Pat_Bck_B = 15, Pat_Bck_C = 16, Pat_Bck_D = 17;
inline constexpr int32_t Pat_Add_Bck1 = 291;  // the first additional background profile, to 300
// Laue: absorption A, B, C, D of absorption model 1, or the six
// pseudo-spherical coefficients of model 2.
inline constexpr int32_t Pat_Abs_A = 13, Pat_Abs_B = 14, Pat_Abs_C = 15, Pat_Abs_D = 16;
inline constexpr int32_t Pat_Abs_Sph1 = 13, Pat_Abs_Sph2 = 14, Pat_Abs_Sph3 = 15;
inline constexpr int32_t Pat_Abs_Sph4 = 16, Pat_Abs_Sph5 = 17, Pat_Abs_Sph6 = 18;

// -------------------------------------------------------------- atom slots
// The crystal, magnetic, crystal+magnetic and modulated formats. Slots 6-11
// are named by the phase (Jbt, Isy, Hel): Cartesian moments, spherical
// ones, helix, basis-function coefficients C1..C6 or a user cone.
inline constexpr int32_t At_X = 1, At_Y = 2, At_Z = 3, At_Biso = 4, At_Occ = 5;
inline constexpr int32_t At_Rx = 6, At_Ry = 7, At_Rz = 8, At_Ix = 9, At_Iy = 10, At_Iz = 11;
inline constexpr int32_t At_Rm = 6, At_Rphi = 7, At_Rtheta = 8, At_Im = 9, At_Iphi = 10, At_Itheta = 11;
inline constexpr int32_t At_Mr = 6, At_Mi = 7, At_Chi = 8, At_Phi = 9, At_Theta = 10;  // helix (Hel 2)
inline constexpr int32_t At_C1 = 6;  // C1..C6 in 6-11, C7..C9 in 13-15 for a magnetic phase with Isy -2
// User cone (|Jbt| 5): moment, half-angle and phase; the first atom of the
// phase carries phi and theta of the cone axis.
inline constexpr int32_t At_Mom = 6, At_Phic = 7, At_Mom_Phase = 8, At_Cone_Phi = 9, At_Cone_Theta = 10;
inline constexpr int32_t At_MagPh = 12;  // magnetic phase
inline constexpr int32_t At_Beta11 = 13, At_Beta22 = 14, At_Beta33 = 15;
inline constexpr int32_t At_Beta12 = 16, At_Beta13 = 17, At_Beta23 = 18;
inline constexpr int32_t At_Ff1 = 19;  // form-factor values, or modulation lines of seven, to 64
// Rigid-body heads and member atoms (the first five as above).
inline constexpr int32_t At_Rb_P6 = 6, At_Rb_Theta = 7, At_Rb_Phi = 8;
inline constexpr int32_t At_Rb_Coord1 = 9, At_Rb_Coord2 = 10, At_Rb_Coord3 = 11;  // internal coordinates
inline constexpr int32_t At_Rb_X0 = 12, At_Rb_Y0 = 13, At_Rb_Z0 = 14, At_Rb_Chi = 15, At_Rb_Sat = 16;

}  // namespace qd
