#pragma once
// The present x-space of the profile list: every profile is drawn against
// one abscissa. A profile added to the list is accepted, or refused with the
// reason; making an x-space present sets the axis titles and the X-space
// menu.
#include <optional>
#include <string>
#include <string_view>

#include "plotter/profiles/profiles.hpp"

namespace plotter::xspace {

// Accepts the profile just appended into the present x-space (true), or
// refuses it with the reason in message (the caller drops it). The first
// profile makes its scattering variable present; a 2theta or time-of-flight
// profile joining a derived x-space is converted into it, its wavelength
// (or dtt1) asked for when it has none.
bool Check_Xspace_Merge(profiles::Plot_Profile& profile, profiles::Plot_Profile_File& file,
                        std::string& message);
// A pair distribution G(R) joins the plot on the plot's scale: the PRF
// files of the pair-distribution programs hold G(R) x 1000, the other
// files G(R). thousandfold says whether the profile's values are x 1000;
// when the plot shows the other scale they are multiplied or divided by
// 1000 (so are its limits). True when the plot shows G(R) x 1000 after it
// (a first profile of the plot sets it).
bool Take_Gr_Scale(profiles::Plot_Profile& profile, bool thousandfold);
// Makes an x-space present: its name in the plot state, the axis titles
// (x_legend, when given, for the x title) and the X-space menu's marks and
// enabled items. prf: the caller loads a profile file.
void Set_Present_Xspace(std::string_view xspace, bool prf = false,
                        std::optional<std::string> x_legend = std::nullopt,
                        std::optional<std::string> y_legend = std::nullopt);
// The first conversion constant (the wavelength, dtt1) is positive; else
// false with the reason naming the file.
bool Check_Lambda_Positive(const profiles::Plot_Profile& profile, const profiles::Plot_Profile_File& file,
                           std::string& message);
bool Check_Dtt1_Positive(const profiles::Plot_Profile& profile, const profiles::Plot_Profile_File& file,
                         std::string& message);

}  // namespace plotter::xspace
