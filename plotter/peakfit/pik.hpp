#pragma once
// The peak-fit input file (.pik, also read as .new): the starting values
// of a constant-wavelength or time-of-flight fit, told apart by the header
// under the title ("Ang_init" for constant wavelength). The reader fills
// the plot state's profile fit, its background points and the count of
// selected peaks, and the fits' least-squares conditions; the writers write
// the refined parameter list of a finished fit, so that the file starts the
// next one.
//
// A peak of the table that took no part in the fit is written from the
// table, its line ending in an in-use mark 0 after its flags; the reader
// takes that mark when present (1 otherwise).
#include <string>
#include <vector>

namespace plotter::peakfit {

inline constexpr int Max_Pik_Background = 120;

// Reads the file: true when read; false with the reason in message (shown
// by the caller). Values read before a failing line stay stored.
bool Read_Pik_File(const std::string& file_name, std::string& message);

// The names the writers use for a fitted profile's file name.
std::string Pik_Name_CW(const std::string& file_name);
std::string Pik_Name_TOF(const std::string& file_name);
// The lines of the two variants from the present state, each value read
// back with every digit it holds (wider than its columns when they cannot
// hold them); a value not finite is named in *refused (else empty).
std::vector<std::string> Pik_Lines_CW(float chi2, const std::string& title, std::string* refused = nullptr);
std::vector<std::string> Pik_Lines_TOF(float chi2, const std::string& title, std::string* refused = nullptr);
// Write the file; the name written, blank when it could not be (a value
// not finite writes nothing).
std::string Write_Pik_File_CW(float chi2, const std::string& file_name, const std::string& title);
std::string Write_Pik_File_TOF(float chi2, const std::string& file_name, const std::string& title);

}  // namespace plotter::peakfit
