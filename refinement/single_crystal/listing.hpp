#pragma once
// The final listings and files of an integrated-intensity or flipping-ratio
// phase, written as the agreement pass meets its slots: the reflection
// listing, the worst reflections, the profile file in order of
// sin(theta)/lambda and the Fourier records.
#include <array>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

namespace qd::single_crystal::detail {

// What the agreement pass knows of one slot when it lists it.
struct Slot_Values {
  int32_t k = 0;  // the slot
  int32_t h = 0, kk = 0, l = 0, ivk = 0, cod = 0;
  float m = 0;  // multiplier (scale, or scale and domain population)
  float gcal = 0, gmag = 0, c2 = 0, sum = 0;
  float gobs = 0, sigma = 0, stl = 0, dsig = 0;
  std::string mark;  // " Excl" or five blanks
  std::array<std::complex<float>, 3> ms{}, miv{};
};

struct Profile_Record {
  float stl = 0, gobs = 0, gcal = 0, sigma = 0, dsig = 0;
  int32_t h = 0, k = 0, l = 0, ivk = 0;
  std::string text;
};

struct Final_Writer {
  int32_t ip = 0, ph = 0;
  float threshold = 0;  // 0.6 of the largest deviation of the last mode-0 call
  bool flipping = false, bad_open = false, prf_open = false, fourier = false, flip_file = false;
  int32_t ipow = 0;
  std::vector<Profile_Record> profile;
  // The multiplier of each slot of the current group (first member first).
  std::vector<std::pair<int32_t, float>> group;
};

// Opens the files and writes the headers of a mode-1 call.
void Start_Final(Final_Writer& w);
// A member of a group (a negative observation of data of powder or twin
// origin).
void List_Member(Final_Writer& w, const Slot_Values& v);
// A slot that closes an observation (observed or not).
void List_Observation(Final_Writer& w, const Slot_Values& v);
// The sorted profile file, the merges and the closing of the files.
void Finish_Final(Final_Writer& w);

}  // namespace qd::single_crystal::detail
