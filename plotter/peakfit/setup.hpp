#pragma once
// The parameter lists of the embedded fits, built from the starting values
// of the profile fit: constant wavelength (ratio, S_L, D_L, U, V, W, Z,
// Eta0, X, the background heights, then position, intensity, FWHM shift
// and eta shift of each peak in use) and time of flight (alpha, beta,
// Sig-2, Sig-1, Sig-0, eta, the background heights, then position,
// intensity and the sigma, alpha, beta and eta shifts of each peak in
// use). Peaks in use are numbered from 1 in table order; a parameter is
// refined when its code (the flag) is not 0.
namespace plotter::peakfit {

// Fill the names of the parameter list (every name blanked first).
void Set_CW_Param_Names(int nbac, int npeaks);
void Set_TOF_Param_Names(int nbac, int npeaks);

// Values, codes and names of the state's list from the profile fit, the
// background heights from the plot's background points; Ncyc from the
// fit's cycles. Returns the number of peaks in use.
int Build_CW_Parameters();
int Build_TOF_Parameters();

}  // namespace plotter::peakfit
