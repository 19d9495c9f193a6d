// The IGOR text file of a pattern: the profile and tick waves, the
// excluded-region bars and the commands that draw them when it is loaded.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/profile_files.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::final_output {

// Drops the characters that could end a quoted IGOR string or split a command: quotes,
// backslashes, semicolons and control characters. The test uses the unsigned value, since a signed
// char above 127 would be negative and fall under 32; such bytes are kept.
std::string Igor_Text(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || c == ';' || u < 32 || u == 127) continue;
    out += c;
  }
  return out;
}

// Joins the names of phases 1 to nph with the two characters backslash and r, which IGOR shows as
// a line break. Each name is filtered first, so the only backslashes in the result are those of
// the breaks. Names are cut at 30 characters and the whole at 240: eight full names with seven
// breaks make 254, so the last loses 14.
std::string Igor_Phase_Names(int32_t nph) {
  std::string text;
  for (int32_t ph = 1; ph <= nph; ++ph) {
    if (ph > 1) text += "\\r";
    std::string name = Igor_Text(Phase(ph).Phase_Name);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    text += name.substr(0, 30);
  }
  if (text.size() > 240) text.resize(240);
  // A cut through a line break leaves its backslash before the closing
  // quote, which would escape the quote.
  if (!text.empty() && text.back() == '\\') text.pop_back();
  return text;
}

namespace {

constexpr int Unit = 17;

void Put(const std::string& text) { records::Write_Record(Unit, text); }
void Put(std::string_view format, std::initializer_list<records::Item> items) {
  records::Write_Formatted(Unit, format, items);
}

// Truncates toward zero and limits the value to the 32-bit range before the cast, which would be
// undefined outside it. NaN and infinity give 0.
int32_t Saturated(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483647.0, 2147483647.0));
}

}  // namespace

void Write_Igor_File(int32_t ip, int32_t nref, int32_t nph, int32_t np) {
  const Pcr_Pattern& pc = Pcr_Pat(ip);
  const Pattern_Params& pat = Pattern(ip);
  const bool observed = Fitted_Job(pc.JOBTYP);
  const bool tof = pc.JOBTYP < 0;
  // A negative phase count would turn into a huge size for the vector of tick lists, and the upper
  // limit bounds the phase numbers used below.
  nph = std::clamp(nph, 0, Max_Phases);
  np = std::max(np, 0);

  std::string date, time;
  console::Write_Date_Time(date, time);
  const std::string day = date.substr(6, 2) + "/" + date.substr(4, 2) + "/" + date.substr(0, 4);
  const std::string clock = time.substr(0, 2) + ":" + time.substr(2, 2) + ":" + time.substr(4, 4);

  float ymax = 0.0f, dmax = -99999.0f;
  for (int32_t i = 1; i <= np; ++i) {
    const float x = Arr.TXV(i, ip);
    // Only points within the plotted range set the vertical scale, though the waves below list
    // every point.
    if (x < pat.Thmin || x > pat.Thmax) continue;
    if (observed) {
      ymax = std::max(ymax, Arr.Y(i, ip));
      dmax = std::max(dmax, Arr.Y(i, ip) - Arr.YC(i, ip));
    }
    ymax = std::max(ymax, Arr.YC(i, ip));
  }
  // The layout below the pattern comes from one tick height f and a gap q of a quarter of it. With
  // ymax 3000, f is 100 and q 25: the ticks of phase 1 run from 0 to -100 and those of phase 2,
  // moved by -125, end at -225.
  const int64_t f = Saturated(ymax / 30.0f), q = f / 4;
  const int32_t tick = Saturated(static_cast<double>(-f));
  auto row_offset = [&](int32_t p) {
    return Saturated(-static_cast<double>(p - 1) * static_cast<double>(f + q));
  };
  // The lower end of the last tick row, to which the excluded-region bars are filled from zero:
  // -(2 * 100 + 25) = -225 for two phases in the example above.
  const int32_t bar = Saturated(-(static_cast<double>(nph) * f + static_cast<double>(nph - 1) * q));
  // Moves the difference curve so that its highest point lies one gap under the last tick row.
  // With dmax 400 and two phases the offset is -(400 + 250) = -650, which puts the top at -250.
  const int32_t diff_offset = Saturated(
      -std::trunc(dmax + static_cast<double>(nph) * static_cast<double>(f + q)));

  std::vector<std::vector<float>> ticks(static_cast<std::size_t>(nph));
  for (int32_t j = 1; j <= nref; ++j) {
    const int32_t ph = detail::Phase_Of_Word(Arr.IREFS(j, ip));
    // A reflection whose packed word names a phase outside 1 to nph is skipped, as it has no list
    // to go into.
    if (ph < 1 || ph > nph) continue;
    ticks[static_cast<std::size_t>(ph - 1)].push_back(Arr.REFS(j, 2, ip) + Pattern_Value(Pat_Zero, ip));
  }
  // Wave names take the whole phase number, so that phases 10 to 16 are
  // named as the others.
  auto wave = [](int32_t ph) { return "Phase" + std::to_string(ph); };
  auto tik = [](int32_t ph) { return "tik" + std::to_string(ph); };
  const std::string xname = tof ? "TOF" : "TwoTheta";

  Put("IGOR");
  if (observed) {
    Put("WAVES     " + xname + ",       Iobs,   Icalc,  Diff");
    Put("BEGIN");
    for (int32_t i = 1; i <= np; ++i)
      Put("(f12.3,3f12.2)", {Arr.TXV(i, ip), Arr.Y(i, ip), Arr.YC(i, ip), Arr.Y(i, ip) - Arr.YC(i, ip)});
  } else {
    Put("WAVES     " + xname + ",       Icalc");
    Put("BEGIN");
    for (int32_t i = 1; i <= np; ++i) Put("(f12.3,f12.2)", {Arr.TXV(i, ip), Arr.YC(i, ip)});
  }
  Put("END");
  for (int32_t ph = 1; ph <= nph; ++ph) {
    Put("WAVES     " + wave(ph) + ", " + tik(ph));
    Put("BEGIN");
    const std::vector<float>& list = ticks[static_cast<std::size_t>(ph - 1)];
    // A phase without reflections still gets its two waves, with one blank line as the body,
    // because the Append and Modify commands below name the waves of every phase.
    if (list.empty()) Put("");
    for (float x : list) Put("(f12.3,1x,i10)", {x, tick});
    Put("END");
  }
  const int32_t nex = std::clamp(pc.NEXCRG, 0, Max_Excluded);
  for (int32_t j = 1; j <= nex; ++j) {
    const std::string n = std::to_string(j);
    Put("WAVES Excrg" + n + ", excl" + n);
    Put("BEGIN");
    // The bar ends are clipped to the plotted range: a region from 10 to 20 in a pattern starting
    // at 15 is drawn from 15 to 20.
    Put("(f12.2,1x,i10)", {std::max(pat.Thmin, pat.Excl_Low[static_cast<std::size_t>(j - 1)]), bar});
    Put("(f12.2,1x,i10)", {std::min(pat.Thmax, pat.Excl_High[static_cast<std::size_t>(j - 1)]), bar});
    Put("END");
  }
  Put("X Silent 1");
  Put("X DefaultFont Times");
  if (observed) {
    Put("X Display Iobs, Icalc, Diff vs " + xname);
    Put("X Modify mode(Iobs)=2, rgb(Iobs)=(0,0,0), rgb(Diff)=(3800,44400,4000)");
    Put("(a,f8.2,a,f8.2)", {"X SetAxis bottom ", pat.Thmin, ", ", pat.Thmax});
    Put("X Modify lsize(Iobs)=2");
    Put("(a,i7,a)", {"X Modify offset(Diff)={0,", diff_offset, "}"});
  } else {
    Put("X Display Icalc vs " + xname);
  }
  Put("X Modify wbRGB=(48483,64909,65535), gbRGB=(64612,65535,49415)");
  Put("X Modify mirror(left)=2, mirror(bottom)=2");
  Put("X Modify gfSize=12");
  for (int32_t j = 1; j <= nex; ++j) {
    const std::string n = std::to_string(j);
    Put("X Append excl" + n + " vs Excrg" + n);
    Put("X Modify mode(excl" + n + ")=7, hbFill(excl" + n + ")=4");
    Put("X Modify rgb(excl" + n + ")=(6421,62320,64794)");
  }
  for (int32_t ph = 1; ph <= nph; ++ph) {
    Put("X Append " + tik(ph) + " vs " + wave(ph));
    Put("X Modify mode(" + tik(ph) + ")=1");
  }
  // Phase 1 needs no command, since its row offset is 0.
  for (int32_t ph = 2; ph <= nph; ++ph)
    Put("(a,i6,a)", {"X Modify offset(" + tik(ph) + ")={0,", row_offset(ph), "}"});

  std::string code = Igor_Text(Pcr.File_Names[0]);
  while (!code.empty() && code.back() == ' ') code.pop_back();
  const std::string names = Igor_Phase_Names(nph);
  const std::string box = "X TextBox /F=2/S=3/A=RT \"";
  if (observed) {
    const std::vector<std::string> chi = records::Write_Formatted(
        "(f7.2)", {Stats[static_cast<std::size_t>(ip - 1)].Chi2});
    Put(box + "Files: " + code + "\\rDate of fit: \\Z09 " + day + "/ " + clock + "\\Z12\\r" + names +
        "\\rChi2 = " + (chi.empty() ? std::string() : chi.front()) + "\"");
  } else if (Pcr.IDUM != 0) {
    Put(box + "File:" + code + "\\rPattern calculation: \\Z09 " + day + "/ " + clock +
        "\\Z12\\rRandomized with Poisson noise\\r" + names + "\"");
  } else {
    Put(box + "File:" + code + "   \\rPattern calculation: \\Z09 " + day + "/ " + clock + "\\Z12\\r" + names +
        "\"");
  }
  Put("X Label left \"\\Z14Intensity\"");
  // The size escape takes exactly two digits, so in \Z142-Theta the 14 is the size and the 2
  // belongs to the label.
  Put(tof ? "X Label bottom \"\\Z14 TOF(in micro-seconds)\""
          : "X Label bottom \"\\Z142-Theta (in degrees)\"");
  Put("X TileWindows/O=1/C");
  Put("X ShowInfo");
  std::string title = Pcr.Pcr_Title;
  // The prefix is removed before the filter and the trimming, so the test sees the title as it is
  // stored.
  if (title.compare(0, 4, "COMM") == 0) title = title.substr(4);
  title = Igor_Text(title);
  while (!title.empty() && title.back() == ' ') title.pop_back();
  Put("X | Title of data set: " + title);
  Put("X | Date of run: " + day + " / " + clock);
  Put("X Beep");
  Put("X Beep");
}

}  // namespace qd::final_output
