#pragma once
// Work shared by the files of this module: the order by sin(theta)/lambda
// and the grouping of equivalent observations of the two merges, and the
// end of the integrated-intensity reads.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/intensities/merge.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::intensities::detail {

// The permutation (0-based positions) that orders s increasingly, with the
// sorting routine's order among equal values.
std::vector<std::size_t> Order_By_S(std::span<const float> s);

// Groups n observations already in order of s: j joins the group opened by
// i while |s(i) - s(j)| is not above 1e-5 and equivalent(i, j) holds (both
// 1-based). member(i) and group(g) write the listing lines as each member
// joins and each group closes.
void Group_And_Average(std::span<const float> fobs, std::span<const float> sigma, std::span<const float> s,
                       const std::function<bool(int32_t, int32_t)>& equivalent,
                       const std::function<void(int32_t)>& member,
                       const std::function<void(const Merge_Group&)>& group, std::vector<Merge_Group>& groups,
                       Merge_Stats& stats);

// Orders recs (records with a field s) by s with Order_By_S and returns
// their observations, sigmas and s in that order.
template <class Rec>
void Sort_By_S(std::vector<Rec>& recs, std::vector<float>& fobs, std::vector<float>& sigma,
               std::vector<float>& s) {
  s.clear();
  for (const Rec& r : recs) s.push_back(r.s);
  const std::vector<std::size_t> order = Order_By_S(s);
  std::vector<Rec> sorted(recs.size());
  for (std::size_t i = 0; i < recs.size(); ++i) sorted[i] = recs[order[i]];
  recs.swap(sorted);
  fobs.clear();
  sigma.clear();
  s.clear();
  for (const Rec& r : recs) {
    fobs.push_back(r.fobs);
    sigma.push_back(r.sigma);
    s.push_back(r.s);
  }
}

// The six summary lines of a data-reduction listing.
void Write_Summary(int32_t unit, const Merge_Stats& st);

// One formatted record as text, its lines (a "/" in the format gives more)
// joined by newlines; Write_Lines writes such a text to a unit line by line.
std::string Line(std::string_view format, std::initializer_list<records::Item> items);
void Write_Lines(int32_t unit, const std::string& lines);

// 1 for a crystal-and-magnetic (or modulated, or Shubnikov) phase whose
// space-group text carries "Mag" in its first eight columns.
int32_t Mag_Tag(const Phase_Control& ph);

// A crystal and magnetic phase (|Jbt| 10) given by its magnetic space
// group (Isy 2): its Laue reflections are those of the group.
bool Magnetic_Group_Phase(const Phase_Control& ph);

// The end of a read of F^2 data in rows top down to bottom: SumF of the
// observed rows (split by IHKL), then Finish_Mean_Variance.
void Finish_F2_Sums(int32_t pattern, int32_t top, int32_t bottom, float rmub, float var_sum, bool kv,
                    Int_Phase_Data& d);
// The mean variance from the sum of the observed variances, and the sums of
// weighted squares divided by it for the pattern's unit weights (IWGT 1).
void Finish_Mean_Variance(int32_t pattern, float var_sum, bool kv, Int_Phase_Data& d);
// The statistics and weighting lines of the listing after a read.
void List_Int_Statistics(int32_t pattern, float rmub, const Int_Phase_Data& d);

// Records the pending warning of an extinction correction fixed to 1 (a
// reflection beyond the limiting sphere).
void Warn_Extinction(const float (&hkl)[3]);

// What the correction of one Laue observation leaves to be done beside its
// values. On the threads of the observation pass Calc_Laue_Correction notes
// it here (Laue_Noted set to the observation's notes) instead of doing it,
// and Give_Laue_Notes does it afterwards in the order of the observations:
// the extinction warning, the spectrum's message of a wavelength beyond its
// knots and the floor put under a negative Ext1.
struct Laue_Notes {
  bool extinction_warning = false;
  bool spectrum_outside = false;
  bool ext1_floor = false;
};
inline thread_local Laue_Notes* Laue_Noted = nullptr;
struct Scoped_Laue_Notes {
  Laue_Notes* before;
  explicit Scoped_Laue_Notes(Laue_Notes* notes) : before(Laue_Noted) { Laue_Noted = notes; }
  ~Scoped_Laue_Notes() { Laue_Noted = before; }
  Scoped_Laue_Notes(const Scoped_Laue_Notes&) = delete;
  Scoped_Laue_Notes& operator=(const Scoped_Laue_Notes&) = delete;
};
void Give_Laue_Notes(int32_t ip, int32_t iph, const Laue_Notes& notes, const float (&hkl)[3]);

// Scale of a slot of scale code c: the domain fraction times the overall
// scale for a phase with domains, else the phase slot of the code.
float Slot_Scale(int32_t ip, int32_t d, int32_t code, std::span<const float> fractions);
// Domain fractions 0 .. 24 of a phase with domains (the last the
// complement of the others); zeros without domains.
std::array<float, 25> Domain_Fractions(int32_t ip, int32_t d);

// The final listings and files of a phase of a Laue pattern, written as the
// agreement pass meets the slots.
struct Laue_Final_Writer;
Laue_Final_Writer* Start_Laue_Final(int32_t ip, int32_t d, float threshold);
void Laue_Final_Partner(Laue_Final_Writer& w, int32_t a, int32_t c, float ic, float im);
void Laue_Final_Closing(Laue_Final_Writer& w, int32_t a, int32_t c, float ic, float im, float b, float r,
                        bool included, int32_t group_first);
void Laue_Final_Plot_File(Laue_Final_Writer& w);
void Laue_Final_Merges(Laue_Final_Writer& w);
void Finish_Laue_Final(Laue_Final_Writer* w);  // the correction file; releases w

// Shows the text in the stop box and ends the run.
[[noreturn]] void Stop_Box(std::string_view text);

// The lines of a text (a message quoting a line with a caret under a field)
// printed one by one.
void Print_Lines(std::string_view text);

}  // namespace qd::intensities::detail
