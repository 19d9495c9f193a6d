#pragma once
// The steps the two embedded fits share: taking the points of the range,
// the residuals of a model for the least squares, the minimisation with
// its "continue?" question, the outcome shown, the calculated curve with
// the plot's layout and the fitted peaks as reflections, and the final
// parameter lines of the Info Window.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "plotter/profiles/profiles.hpp"
#include "vdl/least_squares/minpack.hpp"
#include "vdl/least_squares/state.hpp"

namespace plotter::peakfit::detail {

// The model at fit point i (from 1) of abscissa x, with the derivatives.
using Model = void (*)(int i, float x, float& y, vdl::least_squares::LSQ_State& state, bool derivatives);

// The points of profile with X_Init < x < X_Fin and a positive variance
// (without variances, the counts are their own) into the fit arrays; their
// indices in the profile.
std::vector<std::size_t> Take_Points(const profiles::Plot_Profile& profile);

// The least-squares user routine on a working copy of the state; best is
// the lowest Chi2 printed so far by this fit.
void Residuals(Model model, float& best, std::int32_t m, std::int32_t n, std::span<const float> free,
               std::span<float> fvec, vdl::least_squares::Matrix<float>& fjac, std::int32_t request);

// LM_Der over the fit arrays, called again while the user asks to go on.
float Minimise(Model model, float& best, std::string& message);

// The message box of the outcome and its two lines on the standard output.
void Show_Outcome(const std::string& message, float chi2);

// The fit proper, its listing open on unit: the points taken (their
// count and those left out listed), refused when fewer than the refined
// parameters (false, the reason listed and shown, the listing closed);
// else minimised, the outcome shown, the final parameters printed by
// final_lines, and the listing ended with Chi2 and the least-squares
// report and closed.
bool Run_Least_Squares(const profiles::Plot_Profile& profile, int unit, Model model, float& best,
                       void (*final_lines)(), std::vector<std::size_t>& taken, float& chi2);

// ycalc of the profile (the fit's inside the range, y outside), the plot's
// layout and the npk peak positions (parameter first + stride k, from 0)
// as reflections of profile file 1; returns the upper plot limit.
float Show_Fit(profiles::Plot_Profile& profile, const std::vector<std::size_t>& taken, int npk, int first,
               int stride);

// The table of the fit: per point of the profile, x, the observed and the
// calculated counts, then the counts of each of the curves profiles 2,
// 3, ... ("(F12.4,17F12.2)"). False when it could not be written (said).
bool Write_Obs_Calc(const std::string& name, const profiles::Plot_Profile& profile, int curves);

// Whether a file of the fit ("peak-fit file x.pik") was written; when not,
// the box names the file and why, and the session is marked as one that
// ends 1.
bool Said_Written(const std::string& file, bool written, const std::string& reason);

// The fitted peaks' positions and integrated intensities with their
// standard deviations, one line a peak (parameters first + stride k): the
// integrated-intensity file of the set-up's "Create .IPC File". False
// when it could not be written (said).
bool Write_Peak_Intensities(const std::string& name, const std::string& title, int npk, int first,
                            int stride);

// The value(sigma) text of parameter k (from 0), right-adjusted in width
// when width > 0.
std::string Value_Sigma(std::size_t k, float scale = 1.0f, std::size_t width = 0);

// The background at x on the broken line through the background points,
// whose heights are the parameters from first (from 0) on: the segment's
// parameter lo and its weight t on lo + 1 (a point outside the points takes
// the first segment's heights over their whole span); nbac points of the
// fit.
float Broken_Line(float x, int nbac, std::size_t first, const std::vector<float>& values, std::size_t& lo,
                  float& t);

// The number of fit peaks in use.
int Peaks_In_Use();

// The refined background heights (parameters from first on) and peaks
// (per_peak parameters each: position, intensity, width shift, then the
// alpha and beta shifts for 6, and the eta shift) back into the set-up.
void Write_Back(int first, int per_peak);

// The opening lines of a listing: the program's banner and the title.
void Listing_Banner(int unit, const std::string& program, const std::string& title);

// The head of the final parameters in the Info Window; marks that a fit
// has run.
void Print_Final_Head();

// Lines of the final parameters: the background block and the peaks' block
// (heads given) with the intensities scaled to at most 10000.
void Print_Background_Block(int first);
void Print_Peak_Block(int first, int per_peak, const char* head);

}  // namespace plotter::peakfit::detail
