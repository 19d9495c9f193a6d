// redux run as a user runs it: thpp against cctbx's merge
// (tools/redux/make_fixtures.py), the same reflections in several layouts,
// the averaging rules on small lists, and the inputs it refuses.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/records/testing/spawn_in.hpp"
#include "platform/records/testing/spawn_program.hpp"

namespace {

namespace fs = std::filesystem;

// Runs the program on small jobs in a test folder and checks its exit status, screen text and
// output files. Most tests pass control lines and reflections to Reduce, which writes the inputs
// and starts the job, then read the averaged records back with Int_Records; the others call Put
// and Run themselves. Expected values are either literal or read from text tables in the folder,
// whose empty lines and lines starting with # are skipped. Files stay in the folder between the
// runs of one test, so an output must be read before the next run and removed before its absence
// is checked.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Blank lines are kept as empty strings, and a final newline adds no extra element: "a\n\nb\n"
// gives "a", "" and "b". Checks on the number of lines rely on this. Empty text, as Bytes returns
// for a file it cannot open, gives an empty list.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Reduce and Int_Records share fixed names (job.red, r.hkl, job.int), so a second Reduce in one
// test replaces the inputs of the first. A loop over cases has to finish its checks on one run
// before it starts the next.
class Redux_Test : public fixture::Program_Test {
 protected:
  // The tests read tables such as thpp_merged.txt from dir without copying them, so they rely on
  // the base class to put the test data there.
  Redux_Test() : Program_Test(QS_PROGRAM_PATH, QS_TEST_DATA) {}
  void Put(const std::string& name, const std::string& text) {
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the program starts. Binary mode keeps each byte as given, which the byte-order mark
    // and no-break space cases need.
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  // The control file job.red with the reflections in r.hkl; the exit status.
  int Reduce(const std::string& keys, const std::string& reflections, std::string& screen) {
    Put("job.red", "TITLE test\nINPFIL r.hkl\nOUTFIL job\n" + keys);
    Put("r.hkl", reflections);
    return Run({"job"}, screen);
  }
  // The data records of job.int (after its three header lines).
  std::vector<std::string> Int_Records(std::size_t header = 3) {
    // The header is three lines for most jobs, four for layout 8 and two with POWDER, so those
    // tests pass their own count.
    std::vector<std::string> l = Lines(Bytes(dir / "job.int"));
    // The size is tested first because an iterator moved past the end would be undefined. A
    // missing or short file gives no records, which the size checks of the callers then report.
    return l.size() > header ? std::vector<std::string>(l.begin() + static_cast<long>(header), l.end())
                             : std::vector<std::string>{};
  }
};

// The newline is added after formatting, so the record ends in one even if snprintf cuts it at 255
// characters. The values pass through C varargs unconverted: %d needs an int and %f a double,
// which is why callers write 1.0 * r.h or 0. for real fields.
std::string Line(const char* format, auto... values) {
  char buf[256];
  std::snprintf(buf, sizeof buf, format, values...);
  return std::string(buf) + "\n";
}

// A layout-4 record: number, integer indices, intensity, sigma, four angles.
std::string L4(int n, int h, int k, int l, double in, double sig, double tt) {
  // The widths fix the columns that the error messages name: 6 + 3 x 4 = 18 columns come before
  // the intensity, so it fills columns 19-28, sigma 29-38 and 2theta 39-46.
  return Line("%6d%4d%4d%4d%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f", n, h, k, l, in, sig, tt, 0.0, 0.0, 0.0);
}

using Key = std::tuple<int, int, int>;
// Picks one representative for the four equivalents of a monoclinic 2/m group with b unique: the
// largest tuple, compared index by index. (-1, 2, -3) has the equivalents (1, 2, 3), (1, -2, 3)
// and (-1, -2, -3), and gives (1, 2, 3). It is wrong for a group of another symmetry.
Key Canonical(int h, int k, int l) {
  return std::max({Key{h, k, l}, Key{-h, k, -l}, Key{-h, -k, -l}, Key{h, -k, l}});
}

// Reads the number after the first occurrence of the label; stod skips the blanks before it and
// stops at the first character that is no part of it. A missing label gives NAN, which fails each
// EXPECT_NEAR because no comparison with NAN holds.
double After(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? NAN : std::stod(text.substr(at + label.size()));
}

// Builds two maps with the same key, one from the reference table and one from the group lines of
// the listing, then compares them entry by entry before checking the totals on the screen.
TEST_F(Redux_Test, ThppMergesAsCctbx) {
  for (const char* f : {"thpp.red", "thpp.hkl"})
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/redux" / f, dir / f,
                  fs::copy_options::overwrite_existing);
  std::string screen;
  // An ASSERT, because after a failed run the checks below would only report missing files.
  ASSERT_EQ(Run({"thpp"}, screen), 0) << screen;
  struct Merged {
    double intensity, sigma;
    int n;
  };
  // Keyed by the indices just as the table writes them, while the listing's go through Canonical.
  // The table must therefore hold the representative that Canonical picks.
  std::map<Key, Merged> expected;
  // Starting values that no good run can match: if the table lost its "absent" or "r_int" line,
  // the checks at the end fail instead of passing on zeros.
  int absent = -1;
  double r_int = NAN, r_w = NAN;
  for (const std::string& l : Lines(Bytes(dir / "thpp_merged.txt"))) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream in(l);
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    // Lines with neither prefix are taken as reflections.
    if (l.rfind("absent", 0) == 0) {
      std::string w;
      in >> w >> absent;
    } else if (l.rfind("r_int", 0) == 0) {
      // This line holds two pairs of a word and a value; the words are read only to step over
      // them.
      std::string a, b;
      in >> a >> r_int >> b >> r_w;
    } else {
      int h, k, m;
      Merged e{};
      in >> h >> k >> m >> e.intensity >> e.n >> e.sigma;
      // The table gives the count between the intensity and sigma, unlike the order of the members
      // in Merged, so the fields are read by name and not by position.
      expected[Key{h, k, m}] = e;
    }
  }
  // The group lines of the listing: indices, NEqv, Ini, Fin, <I>, sigma.
  std::map<Key, Merged> found;
  for (const std::string& l : Lines(Bytes(dir / "thpp.out"))) {
    // The prefix is eight characters long, the same eight that substr cuts off below. Other lines
    // of the listing are passed over.
    if (l.rfind("   =>   ", 0) != 0) continue;
    std::istringstream in(l.substr(8));
    int h, k, m, ini, fin;
    Merged g{};
    in >> h >> k >> m >> g.n >> ini >> fin >> g.intensity >> g.sigma;
    // emplace refuses a key that is already there, so this fails when the program lists two groups
    // that are equivalent in 2/m and should have been one.
    EXPECT_TRUE(found.emplace(Canonical(h, k, m), g).second) << l;
  }
  // With unique keys and equal sizes, finding each expected key below proves that the two maps
  // hold the same reflections, with none left over in the listing.
  ASSERT_EQ(found.size(), expected.size());
  for (const auto& [key, e] : expected) {
    const auto it = found.find(key);
    // An ASSERT, since the lines below dereference the iterator.
    ASSERT_NE(it, found.end()) << std::get<0>(key) << " " << std::get<1>(key) << " " << std::get<2>(key);
    EXPECT_EQ(it->second.n, e.n);
    // The allowance has a fixed part and a part that grows with the intensity: at 1000 it is
    // 0.0006 + 0.002 = 0.0026. The fixed part alone would be too strict for strong reflections
    // written with few digits.
    EXPECT_NEAR(it->second.intensity, e.intensity, 6e-4 + 2e-6 * e.intensity);
    EXPECT_NEAR(it->second.sigma, e.sigma, 6e-4 + 2e-6 * e.sigma);
  }
  EXPECT_EQ(static_cast<int>(After(screen, " => Number of rejected (absences) reflections: ")), absent);
  // The rejection file must hold one line for each absence, so the count on the screen is checked
  // against the records themselves.
  EXPECT_EQ(Lines(Bytes(dir / "thpp.rej")).size(), static_cast<std::size_t>(absent));
  EXPECT_NEAR(After(screen, " => R-internal for equivalent reflections (%): "), r_int, 0.006);
  EXPECT_NEAR(After(screen, " => R-weighted for equivalent reflections (%): "), r_w, 0.006);
  // The closing prompt is part of a run that ends well; the refused runs further down must not
  // show it.
  EXPECT_NE(screen.find("  => Press <cr> to finish ...."), std::string::npos);
}

// Reflections of a monoclinic cell, some with equivalents, in every layout
// that reads indices and intensities alone: one intensity file.
TEST_F(Redux_Test, LayoutsOfTheSameReflectionsGiveOneIntensityFile) {
  struct R {
    int h, k, l;
    double in, sig;
  };
  // Nine measurements that form five groups in 2/m: two of 1 0 1, two of 0 2 0, three of 1 1 2,
  // and 2 1 0 and 0 0 2 alone. The five is the count looked for on the screen below.
  const std::vector<R> refl = {{1, 0, 1, 120.5, 3.5},  {-1, 0, -1, 118.0, 3.0}, {0, 2, 0, 55.25, 2.0},
                               {0, -2, 0, 57.0, 2.5},  {1, 1, 2, 310.0, 9.0},   {-1, -1, -2, 300.0, 8.0},
                               {1, -1, 2, 305.0, 8.5}, {2, 1, 0, 12.75, 1.5},   {0, 0, 2, 80.0, 4.0}};
  const std::string keys = "CELL 5.1 6.2 7.3 90 101.5 90\nSPGR P 1 2/m 1\nWAVE 0.84\n";
  std::map<int, std::string> files;
  // Layouts 2, 7 and 8 are left to the PbSO4 test, which runs all ten.
  for (int t : {0, 1, 3, 4, 5, 6, 9}) {
    // Layout 3 opens with a title, the record format and a line of numbers. The format has to
    // agree with the widths of the Line call for layout 3 below, because the program reads the
    // records by it.
    std::string f = t == 3 ? "title\n(3i4,2f14.4,i5,4f8.2)\n0.84 0 0\n" : "";
    int n = 1;
    for (const R& r : refl) {
      // The angle differs for each reflection (11, 12, 13 and so on) and even between equivalents,
      // so a layout that grouped by the file's angle would give other groups than layout 0, which
      // has no angle.
      const double a = 10.0 + n;
      if (t == 0) f += Line("%4d%4d%4d%8.2f%8.2f", r.h, r.k, r.l, r.in, r.sig);
      if (t == 1) f += Line("%d %d %d %.2f %.2f", r.h, r.k, r.l, r.in, r.sig);
      if (t == 3)
        f += Line("%4d%4d%4d%14.4f%14.4f%5d%8.2f%8.2f%8.2f%8.2f", r.h, r.k, r.l, r.in, r.sig, 1, a, 0., 0.,
                  0.);
      if (t == 4) f += L4(n, r.h, r.k, r.l, r.in, r.sig, a);
      if (t == 5)
        f += Line("%6d%8.3f%8.3f%8.3f%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f", n, 1.0 * r.h, 1.0 * r.k, 1.0 * r.l,
                  r.in, r.sig, a, 0., 0., 0.);
      if (t == 6)
        f += Line("%4d%6.2f%6.2f%6.2f%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f", n, 1.0 * r.h, 1.0 * r.k, 1.0 * r.l,
                  r.in, r.sig, a, 0., 0., 0.);
      if (t == 9)
        f += Line("%6d%10.4f%10.4f%10.4f%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f", n, 1.0 * r.h, 1.0 * r.k, 1.0 * r.l,
                  r.in, r.sig, a, 0., 0., 0.);
      ++n;
    }
    std::string screen;
    ASSERT_EQ(Reduce(keys + "HKL_T " + std::to_string(t) + "\n", f, screen), 0) << t << screen;
    // The 45 columns compared are three indices of 4, an intensity and a sigma of 14 each and a
    // number of 5. The angles start after them, so they may differ between layouts.
    std::string records;
    // The 2theta column comes from the cell in every layout here; the
    // second to fourth angles are those of the head.
    for (const std::string& l : Int_Records()) records += l.substr(0, 45) + "\n";
    files[t] = records;
    // Checked for each layout, so that files which agree with one another but hold wrong groups do
    // not pass.
    EXPECT_NE(screen.find("valid independent   reflections:          5"), std::string::npos) << t << screen;
  }
  for (const auto& [t, text] : files) EXPECT_EQ(text, files[0]) << "layout " << t;
  // Weights of 1/sigma² for 310 (9), 300 (8) and 305 (8.5) are 0.01235, 0.01563 and 0.01384; their
  // weighted mean is 304.6078. Equality between layouts alone would not show a wrong average.
  EXPECT_NE(files[0].find("   1   1   2      304.6078"), std::string::npos) << files[0];
}

// A reflection written wrongly (a value that is no number, a decimal comma)
// stops the run naming its line in every kind of layout, free or in
// columns, never ending the list there; closing text after the list, or a
// blank line, still ends it.
TEST_F(Redux_Test, AReflectionWrittenWronglyIsNoEndOfTheList) {
  const std::string keys = "CELL 5 5 7 90 90 90\nSPGR P 4/m\nWAVE 1.0\n";
  // Three reflections that are not equivalent in intensity or place: a shorter list is refused for
  // its length, which would hide the message under test.
  const std::string four = L4(1, 1, 0, 0, 100, 1, 10) + L4(2, 0, 1, 0, 90, 1, 10) + L4(3, 0, 0, 1, 80, 1, 10);
  std::string bad_four = four;
  // The new text has ten characters like the old one, so sigma and the angles stay in their
  // columns and only the intensity is wrong. "     90.00" occurs in the second record only; if it
  // were not found, replace would throw.
  bad_four.replace(bad_four.find("     90.00"), 10, "       abc");
  std::string comma_four = four;
  comma_four.replace(comma_four.find("     90.00"), 10, "      90,5");
  // A blank between the digits of a field: a number one column wide of its
  // field, no number.
  std::string blank_four = four;
  // Also ten characters. Read leniently this would pass as 9 or as 90, so the whole field must be
  // refused.
  blank_four.replace(blank_four.find("     90.00"), 10, "     9 0.0");
  // The intensity is field 4 in layout 1 but field 5 in layout 4, whose records start with a
  // number of their own. The two rows with status 0 show the other side of the rule: words after
  // the last reflection, or a blank line and then text, end the list quietly.
  const struct {
    int layout;
    std::string reflections;
    int status;
    std::string said;
  } cases[] = {
      {1, "1 0 0 100 1\n0 1 0 9,5 1\n0 0 1 80 1\n", 1, "r.hkl, line 2: the reflection holds a decimal comma"},
      {1, "1 0 0 100 1\n0 1 0 abc 1\n0 0 1 80 1\n", 1,
       "r.hkl, line 2: field 4 of the reflection, 'abc', is not a number"},
      {1, "1 0 0 100 1\n0 1 0 90 1\n0 0 1 80 ?\n", 1,
       "r.hkl, line 3: field 5 of the reflection, '?', is not a number"},
      {1, "1 0 0 100 1\n0 1 0 90 1\n0 0 1 80 1\nend of the list\n", 0, "Program finished O.K."},
      {4, bad_four, 1, "r.hkl, line 2: columns 19-28 (field 5 of the reflection), 'abc', are not a number"},
      {4, comma_four, 1, "r.hkl, line 2: the reflection holds a decimal comma"},
      {4, blank_four, 1,
       "r.hkl, line 2: columns 19-28 (field 5 of the reflection), '9 0.0', are not a number"},
      {4, four + "\n" + "closing text\n", 0, "Program finished O.K."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("layout " + std::to_string(c.layout) + ": " + c.reflections);
    std::string screen;
    EXPECT_EQ(Reduce(keys + "HKL_T " + std::to_string(c.layout) + "\n", c.reflections, screen), c.status);
    EXPECT_NE(screen.find(c.said), std::string::npos) << screen;
  }
}

// The answers of a run without a control file, typed as a user may: a
// propagation vector, a matrix or a layout code that is not wholly numbers
// stops the run with the reason, never read as other numbers.
TEST_F(Redux_Test, AnswersOfNumbersAreReadAsTyped) {
  // The answers follow the order of the questions: propagation vector, matrix, layout code. A row
  // aimed at a later question answers "n" to those before it, so "n\nn\n?\n" reaches the layout
  // code.
  const struct {
    std::string answers;
    std::string said;
  } cases[] = {
      {"y\n0,5 0 0\n",
       "Error reading the propagation vector: the answer: '0,5' is written with a decimal comma"},
      {"y\n0 abc 0\n", "Error reading the propagation vector: field 2 of the answer, 'abc', is not a number"},
      {"n\ny\n1 0 0 0 1 0 0 0 nan\n",
       "Error reading the transformation matrix: field 9 of the answer, 'nan'"},
      {"n\nn\n1,5\n", "Error reading the layout code: the answer: '1,5' is written with a decimal comma"},
      {"n\nn\n?\n", "Error reading the layout code: field 1 of the answer, '?', is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    // The first two lines answer the names of the reflection file and of the output; the answers
    // of the case come after them.
    Put("keys.txt", "r.hkl\njob\n" + c.answers);
    const int st = fixture::Spawn_In(dir, {QS_PROGRAM_PATH}, (dir / "keys.txt").string(),
                                     (dir / "screen.txt").string());
    // The value is a raw wait status. WEXITSTATUS means something only when WIFEXITED holds, so a
    // run killed by a signal fails here even if its bits look like a 1.
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1);
    EXPECT_NE(Bytes(dir / "screen.txt").find(c.said), std::string::npos) << Bytes(dir / "screen.txt");
  }
}

// Every equivalent of PbSO4's F2 with noise (tools/redux/make_fixtures.py),
// written in each of the ten layouts: each merges to the list numpy's
// weighted means give.
TEST_F(Redux_Test, NoisyPbso4MergesToOneListInEveryLayout) {
  // One measured reflection; the table gives its fields in this same order.
  struct M {
    int h, k, l;
    double in, sig;
  };
  std::vector<M> meas;
  for (const std::string& l : Lines(Bytes(dir / "pbso4_unmerged.txt"))) {
    if (l.empty() || l[0] == '#') continue;
    M m{};
    std::istringstream(l) >> m.h >> m.k >> m.l >> m.in >> m.sig;
    meas.push_back(m);
  }
  struct Merged {
    double in, sig;
    int n;
  };
  std::map<Key, Merged> expected;
  for (const std::string& l : Lines(Bytes(dir / "pbso4_merged.txt"))) {
    if (l.empty() || l[0] == '#') continue;
    int h, k, m;
    Merged e{};
    // As in the thpp table, the count stands between the intensity and sigma, while the unmerged
    // table has no count.
    std::istringstream(l) >> h >> k >> m >> e.in >> e.n >> e.sig;
    expected[Key{h, k, m}] = e;
  }
  // Fixed sizes guard against a missing or shortened table: with both maps empty, the comparisons
  // below would have nothing to compare and would pass.
  ASSERT_EQ(meas.size(), 3646u);
  ASSERT_EQ(expected.size(), 536u);
  for (int t = 0; t <= 9; ++t) {
    SCOPED_TRACE("layout " + std::to_string(t));
    // Layouts 3 and 7 carry three lines of heading, the second being the format of their records.
    // Each format must match the widths of its case below; in layout 7 the third line also gives
    // the wavelength.
    std::string f = t == 3   ? "PbSO4\n(3i4,2f14.4,i5,4f8.2)\n0.8 0 0\n"
                    : t == 7 ? "SXD list\n(3i4,f12.2,f10.2,i5,f10.4,f10.3,2f10.4)\n 0.8 wavelength\n"
                             : "";
    int n = 1;
    for (const M& m : meas) {
      // The layouts with real indices print them with %f, which needs doubles; the integer layouts
      // use m.h, m.k and m.l directly.
      const double h = m.h, k = m.k, l = m.l;
      switch (t) {
        case 0: f += Line("%4d%4d%4d%8.2f%8.2f", m.h, m.k, m.l, m.in, m.sig); break;
        case 1: f += Line("%d %d %d %.2f %.2f", m.h, m.k, m.l, m.in, m.sig); break;
        // Layout 2 takes two lines for each reflection. The second holds plain words here, so the
        // test fails if the program tries to read it as a reflection.
        case 2:
          f += Line("%6d%7.3f%7.3f%7.3f%10.2f%10.2f%8.2f%8.2f%8.2f", n, h, k, l, m.in, m.sig, 1.0, 2.0, 3.0);
          f += "  second line of the reflection\n";
          break;
        case 3:
          f += Line("%4d%4d%4d%14.4f%14.4f%5d%8.2f%8.2f%8.2f%8.2f", m.h, m.k, m.l, m.in, m.sig, 1, 0., 0., 0.,
                    0.);
          break;
        case 4: f += L4(n, m.h, m.k, m.l, m.in, m.sig, 0.0); break;
        case 5:
          f += Line("%6d%8.3f%8.3f%8.3f%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f", n, h, k, l, m.in, m.sig, 0., 0., 0.,
                    0.);
          break;
        case 6:
          f += Line("%4d%6.2f%6.2f%6.2f%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f", n, h, k, l, m.in, m.sig, 0., 0., 0.,
                    0.);
          break;
        // Here each record carries its own wavelength, 0.8 for all of them, so that equivalents
        // are not kept apart by it.
        case 7:
          f += Line("%4d%4d%4d%12.2f%10.2f%5d%10.4f%10.3f%10.4f%10.4f", m.h, m.k, m.l, m.in, m.sig, 1, 0.8,
                    0., 0., 0.);
          break;
        // The intensity and sigma come last in this layout, after three further real fields. Its
        // intensity file also has one more header line, which the call of Int_Records below allows
        // for.
        case 8:
          f += Line("%8d%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f%10.2f%10.2f", n, h, k, l, 0., 30., 10., m.in, m.sig);
          break;
        case 9:
          f += Line("%6d%10.4f%10.4f%10.4f%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f", n, h, k, l, m.in, m.sig, 0., 0.,
                    0., 0.);
          break;
      }
      ++n;
    }
    std::string screen;
    ASSERT_EQ(
        Reduce("CELL 8.482 5.398 6.959 90 90 90\nSPGR P n m a\nWAVE 0.8\nHKL_T " + std::to_string(t) + "\n",
               f, screen),
        0)
        << screen;
    std::map<Key, double> found;
    for (const std::string& r : Int_Records(t == 8 ? 4 : 3)) {
      int h, k, m;
      double in, sig;
      std::istringstream(r) >> h >> k >> m >> in >> sig;
      // In Pnma, with Friedel's law, all sign changes of the indices are equivalent, so absolute
      // values give one key for a group. A second record with the same key means that a group was
      // split.
      const auto [it, fresh] = found.emplace(Key{std::abs(h), std::abs(k), std::abs(m)}, in);
      EXPECT_TRUE(fresh) << r;
    }
    // The sizes must agree before the loop below, because found[key] creates an entry of 0 for a
    // key that is not there.
    ASSERT_EQ(found.size(), expected.size());
    for (const auto& [key, e] : expected)
      EXPECT_NEAR(found[key], e.in, 0.006) << std::get<0>(key) << std::get<1>(key) << std::get<2>(key);
    // The measurements hold no reflection that the space group forbids, so a count other than 0
    // means that a layout misread some indices.
    EXPECT_NE(screen.find("rejected (absences) reflections:          0"), std::string::npos);
  }
}

#ifdef QS_QD2K
// The reduced noisy PbSO4 equivalents refine in qd2k (the example's control
// file, from its moved start) to the model's coordinates within three
// standard deviations.
TEST_F(Redux_Test, ReducedPbso4RefinesInQd2k) {
  // Writes the measurements in layout 4, reduces them, and hands the resulting job.int to the
  // refinement with an edited copy of the example's control file. A fault in either program, or in
  // the file they share, shows up in the coordinates.
  std::string f;
  int n = 1;
  for (const std::string& l : Lines(Bytes(dir / "pbso4_unmerged.txt"))) {
    if (l.empty() || l[0] == '#') continue;
    int h, k, m;
    double in, sig;
    std::istringstream(l) >> h >> k >> m >> in >> sig;
    f += L4(n++, h, k, m, in, sig, 0.0);
  }
  std::string screen;
  ASSERT_EQ(Reduce("CELL 8.482 5.398 6.959 90 90 90\nSPGR P n m a\nWAVE 0.8\nHKL_T 4\n", f, screen), 0)
      << screen;
  const fs::path example = fs::path(QS_SOURCE_DIR) / "examples/pbso4_sxtal";
  std::string pcr = Bytes(example / "pbso4_sxtal.pcr");
  const std::size_t at = pcr.find("\n 15  0.10");
  // Stops here if the example no longer has this line, since replace with npos would throw.
  ASSERT_NE(at, std::string::npos);
  pcr.replace(at, 11, "\n 30  0.01");
  // A folder of its own keeps the files called job.* of the refinement apart from those of the
  // reduction. The data file has to share the base name with job.pcr.
  const fs::path run = dir / "refine";
  fs::create_directories(run);
  std::ofstream(run / "job.pcr", std::ios::binary) << pcr;
  fs::copy_file(dir / "job.int", run / "job.int");
  std::string out;
  ASSERT_EQ(fixture::Run_Program(run, {QS_QD2K, "job"}, out), 0) << out;
  // Maps each parameter name to its value and standard deviation. A name that is printed more than
  // once keeps its last values, since each assignment replaces the one before.
  std::map<std::string, std::pair<double, double>> got;
  for (const std::string& line : Lines(Bytes(run / "job.out"))) {
    // Only a line with both marks holds a refined value. The name and value follow the first colon
    // after the first mark, and the deviation follows the second mark, which is five characters
    // long.
    const std::size_t p = line.find("->  Parameter number"), pm = line.find("( +/-");
    if (p == std::string::npos || pm == std::string::npos) continue;
    std::istringstream w(line.substr(line.find(':', p) + 1));
    std::string name;
    double v = 0;
    w >> name >> v;
    got[name] = {v, std::stod(line.substr(pm + 5))};
  }
  int coordinates = 0;
  for (const std::string& l :
       Lines(Bytes(fs::path(QS_SOURCE_DIR) / "programs/qd2k/tests/data/pbso4_sxtal_expected.txt"))) {
    std::istringstream w(l);
    std::string tag, name;
    double model = 0;
    // Takes the "param" lines whose name has an underscore as its second character; other
    // parameters of the table are left out.
    if (!(w >> tag >> name >> model) || tag != "param" || name.size() < 2 || name[1] != '_') continue;
    ASSERT_TRUE(got.count(name)) << name;
    const auto [v, s] = got[name];
    // A deviation of zero would mean that the parameter was not refined, and the bound of three
    // deviations below would be zero too.
    EXPECT_GT(s, 0.0) << name;
    EXPECT_LE(std::abs(v - model), 3.0 * s) << name << " " << v << " +/- " << s;
    ++coordinates;
  }
  // Without this count the test would pass if the name filter matched nothing.
  EXPECT_EQ(coordinates, 11);
}
#endif

// The averaging rules on lists of layout 4, whose 2theta keys are the
// file's own (no cell, no wavelength).
TEST_F(Redux_Test, AveragingRules) {
  // The expected texts are compared as prefixes. One that runs on to the angle, as in "    1
  // 10.00", also checks the 2theta of the group; one that stops after sigma leaves the rest of the
  // record open.
  struct Case {
    const char* name;
    std::string keys, reflections;
    std::vector<std::string> expected;  // the data records of the intensity file, from column 1 to 45
  };
  // In P -1 the only equivalent of h k l is -h -k -l, so each case can choose exactly which
  // records may be averaged.
  const std::string p1 = "SPGR P -1\nHKL_T 4\n";
  // Two lone reflections far from the others in angle. They bring the short lists to the three
  // reflections that the program asks for, and come out unchanged except in the scale case.
  const std::string pad = L4(90, 3, 3, 3, 50, 5, 40) + L4(91, 3, 3, 4, 50, 5, 41);
  // The mean has weights 1/sigma²: 100 (1) and 200 (2) weigh 0.8 and 0.2 and give 120. The sigma
  // is the weighted spread about that mean, sqrt(0.8 x 20² + 0.2 x 80²) = 40, not the measured
  // error. With STATI it comes from the sigmas instead: 3 and 4 give sqrt(9 + 16) / 2 = 2.5. SCALE
  // 2 doubles both, so 120 and 20 become 240 and 40.
  const std::vector<Case> cases = {
      {"equal sigmas",
       p1,
       L4(1, 1, 0, 0, 100, 5, 10) + L4(2, -1, 0, 0, 140, 5, 10.1) + pad,
       {"   1   0   0      120.0000       20.0000    1   10.00", "   3   3   3       50.0000        5.0000",
        "   3   3   4       50.0000        5.0000"}},
      {"weights 0.8 and 0.2",
       p1,
       L4(1, 1, 0, 0, 100, 1, 10) + L4(2, -1, 0, 0, 200, 2, 10.1) + pad,
       {"   1   0   0      120.0000       40.0000    1   10.00", "   3   3   3       50.0000        5.0000",
        "   3   3   4       50.0000        5.0000"}},
      {"keys 0.21 apart",
       p1,
       L4(1, 1, 0, 0, 100, 5, 10) + L4(2, -1, 0, 0, 140, 5, 10.21) + pad,
       {"   1   0   0      100.0000        5.0000    1   10.00", "   1   0   0      140.0000        5.0000",
        "   3   3   3       50.0000        5.0000", "   3   3   4       50.0000        5.0000"}},
      {"an odd one between",
       p1,
       L4(1, 1, 0, 0, 100, 5, 10) + L4(2, 0, 1, 0, 999, 5, 10.05) + L4(3, -1, 0, 0, 140, 5, 10.1) + pad,
       {"   1   0   0      120.0000       20.0000    1   10.00", "   0   1   0      999.0000        5.0000",
        "   3   3   3       50.0000        5.0000", "   3   3   4       50.0000        5.0000"}},
      {"no Friedel law",
       "SPGR P 1\nNFRDL\nHKL_T 4\n",
       L4(1, 1, 0, 0, 100, 5, 10) + L4(2, -1, 0, 0, 140, 5, 10.1) + pad,
       {"   1   0   0      100.0000        5.0000    1   10.00", "  -1   0   0      140.0000        5.0000",
        "   3   3   3       50.0000        5.0000", "   3   3   4       50.0000        5.0000"}},
      {"statistical sigmas",
       p1 + "STATI\n",
       L4(1, 1, 0, 0, 100, 3, 10) + L4(2, -1, 0, 0, 140, 4, 10.1) + pad,
       {"   1   0   0      114.4000        2.5000    1   10.00", "   3   3   3       50.0000        5.0000",
        "   3   3   4       50.0000        5.0000"}},
      {"scale",
       p1 + "SCALE 2\n",
       L4(1, 1, 0, 0, 100, 5, 10) + L4(2, -1, 0, 0, 140, 5, 10.1) + pad,
       {"   1   0   0      240.0000       40.0000    1   10.00", "   3   3   3      100.0000       10.0000",
        "   3   3   4      100.0000       10.0000"}},
      {"absences of P 21/c",
       "SPGR P 1 21/c 1\nHKL_T 4\n",
       L4(1, 0, 1, 0, 100, 5, 10) + L4(2, 1, 0, 1, 140, 5, 11) + L4(3, 0, 2, 0, 10, 1, 12) + pad,
       {"   0   2   0       10.0000        1.0000    1   12.00", "   3   3   3       50.0000        5.0000",
        "   3   3   4       50.0000        5.0000"}},
  };
  // The cases also fix which records may meet. Equivalents 0.1 apart in 2theta are averaged and
  // those 0.21 apart are not; a different reflection between two equivalents does not part them.
  // In P 21/c, 0 1 0 (k odd) and 1 0 1 (l odd) are absent, so 0 2 0 is the first record left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string screen;
    ASSERT_EQ(Reduce(c.keys, c.reflections, screen), 0) << screen;
    const std::vector<std::string> got = Int_Records();
    // An ASSERT, because the loop below uses one index for both lists.
    ASSERT_EQ(got.size(), c.expected.size()) << Bytes(dir / "job.int");
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(got[i].substr(0, c.expected[i].size()), c.expected[i]);
  }
}

// The pair 100 and 140 averages to 120 with a spread of 20. The same data run without and with
// WARN, so the mark can come only from that keyword; the third reflection brings the list to the
// length needed.
TEST_F(Redux_Test, DubiousMarkFollowsWarn) {
  const std::string refl = L4(1, 1, 0, 0, 100, 5, 10) + L4(2, -1, 0, 0, 140, 5, 10.1) +
                           L4(3, 2, 0, 0, 5, 1, 20);
  for (const auto& [warn, dubious] : {std::pair{"", false}, std::pair{"WARN 0.1\n", true}}) {
    std::string screen;
    ASSERT_EQ(Reduce(std::string("SPGR P -1\nHKL_T 4\n") + warn, refl, screen), 0) << screen;
    // The averaged pair has the lowest angle and so stands in the first record.
    const std::string first = Int_Records()[0];
    EXPECT_EQ(first.find(" <- Dubious reflection") != std::string::npos, dubious) << first;
  }
}

// Two heads whose wavelengths are 0.15 apart (so neither takes the other)
// both find the member between them: it is averaged once, into the first.
TEST_F(Redux_Test, AMemberBelongsToOneGroup) {
  // The seventh field is the wavelength, the one that decides the groups here: 1.00, 1.15 and 1.08
  // for the three equivalents.
  const char* rec = "%4d%4d%4d%12.2f%10.2f%5d%10.4f%10.3f%10.4f%10.4f";
  std::string f = "SXD list\n(3i4,f12.2,f10.2,i5,f10.4,f10.3,2f10.4)\n 1.0 wavelength line\n";
  f += Line(rec, 1, 0, 0, 100.0, 5.0, 1, 1.00, 30.0, 0.1, 0.2);
  f += Line(rec, -1, 0, 0, 200.0, 5.0, 1, 1.15, 31.0, 0.1, 0.2);
  f += Line(rec, 1, 0, 0, 150.0, 5.0, 1, 1.08, 32.0, 0.1, 0.2);
  f += Line(rec, 2, 0, 0, 10.0, 1.0, 1, 1.00, 60.0, 0.1, 0.2);
  std::string screen;
  ASSERT_EQ(Reduce("CELL 5 5 5 90 90 90\nSPGR P -1\nHKL_T 7\n", f, screen), 0) << screen;
  // Two observations, not three: the head at 1.00 and the member at 1.08. The member is nearer to
  // the second head (0.07 against 0.08), yet the first one keeps it.
  EXPECT_NE(screen.find("obs. with equival.  reflections:          2"), std::string::npos) << screen;
  const std::vector<std::string> rec_lines = Int_Records();
  ASSERT_EQ(rec_lines.size(), 3u) << Bytes(dir / "job.int");
  // (100 + 150) / 2 = 125 with a spread of 25. If the member were counted again in the second
  // group, that record would show 175 and not its own 200 with sigma 5.
  EXPECT_EQ(rec_lines[0].substr(0, 34), "   1   0   0      125.00     25.00");
  EXPECT_EQ(rec_lines[1].substr(0, 34), "  -1   0   0      200.00      5.00");
}

TEST_F(Redux_Test, TwinDomainsAndAbsentDomain) {
  // A twofold about c* in a tetragonal-looking cell: domain 2 has (-k, h, l);
  // in the twin group I 4/m the domain indices with h+k+l odd are absent.
  const std::string keys =
      "CELL 5 5 7 90 90 90\nSPGR P 4/m\nWAVE 1.0\nHKL_T 0\nTWIN\nTWIN_nam twofold\nTWIN_typ 1\n"
      "TWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 0 -1 0 1 0 0 0 0 1\nTWIN_spg I 4/m\nTWIN_end\n";
  // One reflection for each outcome: 1 1 0 and 1 0 1 have h+k+l even and stay, while 1 0 0 is odd
  // in both domains.
  const std::string refl = Line("%4d%4d%4d%8.2f%8.2f", 1, 1, 0, 50.0, 2.0) +
                           Line("%4d%4d%4d%8.2f%8.2f", 1, 0, 0, 40.0, 2.0) +
                           Line("%4d%4d%4d%8.2f%8.2f", 1, 0, 1, 30.0, 2.0);
  std::string screen;
  ASSERT_EQ(Reduce(keys, refl, screen), 0) << screen;
  const std::vector<std::string> r = Int_Records();
  // 1 0 0 is absent in both domains of I 4/m: rejected. The others give
  // their second domain first (intensity -1), then the first.
  ASSERT_EQ(r.size(), 4u) << Bytes(dir / "job.int");
  // The second matrix turns 1 0 1 into (-k, h, l) = 0 1 1. This reflection comes before 1 1 0,
  // although the file has them the other way round, because its 2theta is smaller: 1/d² is 0.060
  // against 0.080 with a = 5 and c = 7.
  EXPECT_EQ(r[0].substr(0, 35), std::string("   0   1   1       -1.0000        0.0000    2").substr(0, 35));
  EXPECT_EQ(r[1].substr(0, 45), "   1   0   1       30.0000        2.0000    1");
  // 1 1 0 becomes -1 1 0 in domain 2. The intensity of -1 marks a record that shares its
  // measurement with the one that follows.
  EXPECT_EQ(r[2].substr(0, 45), "  -1   1   0       -1.0000        0.0000    2");
  EXPECT_EQ(r[3].substr(0, 45), "   1   1   0       50.0000        2.0000    1");
  // 1 0 0 becomes 0 1 0 in domain 2, whose sum of 1 is odd.
  EXPECT_NE(Bytes(dir / "job.rej").find("Domain:  2    ->   0.00  1.00  0.00 Forbidden in I 4/m"),
            std::string::npos)
      << Bytes(dir / "job.rej");
  // A reflection lost in both domains counts once, not once per domain.
  EXPECT_NE(screen.find("Number of domain rejected reflections    :          1"), std::string::npos)
      << screen;
}

TEST_F(Redux_Test, SatellitesOfAPropagationVector) {
  // k = (0, 0, 1/2) in P -1: one arm, k equivalent to -k.
  std::string refl;
  // Two Friedel mates of one satellite, a second satellite 0 1 3/2 = (0 1 1) + k, and the main
  // reflection 1 0 0. The indices are real numbers, written with %g, and the job has no HKL_T
  // line, so the default layout has to read them.
  for (const auto& [h, k, l, in] : {std::tuple{1., 0., 0.5, 100.}, std::tuple{-1., 0., -0.5, 110.},
                                    std::tuple{0., 1., 1.5, 40.}, std::tuple{1., 0., 0., 70.}})
    refl += Line("%g %g %g %g 2.0", h, k, l, in);
  std::string screen;
  ASSERT_EQ(Reduce("CELL 5 6 7 90 90 90\nSPGR P -1\nWAVE 1\nKVEC 0 0 0.5\n", refl, screen), 0) << screen;
  const std::vector<std::string> r = Int_Records();
  // After the usual header come the number of vectors and one line for the single arm, then three
  // averaged records: four reflections, of which two merge.
  ASSERT_EQ(r.size(), 5u) << Bytes(dir / "job.int");
  EXPECT_EQ(r[0], "     1  ! Number of Propagation vectors (star_k)");
  EXPECT_EQ(r[1], "   1    0.0000    0.0000    0.5000");
  // 1 0 1/2 and -1 0 -1/2 = (-1 0 -1) + k: one group of arm 1 with h - k = 1 0 0.
  EXPECT_NE(Bytes(dir / "job.int").find("   1   0   0    1      105.0000"), std::string::npos)
      << Bytes(dir / "job.int");
  // The number after the indices is the arm. It is 0 for a main reflection, which must not be
  // averaged with the satellite that has the same whole indices, 1 0 0.
  EXPECT_NE(Bytes(dir / "job.int").find("   1   0   0    0       70.0000"), std::string::npos);
}

// The star of k of several groups as the intensity file lists it equals
// numpy's distinct k R modulo the lattice (tools/redux/make_fixtures.py).
TEST_F(Redux_Test, StarOfThePropagationVectorAsNumpy) {
  int cases = 0;
  for (const std::string& line : Lines(Bytes(dir / "kvec_stars.txt"))) {
    if (line.empty() || line[0] == '#') continue;
    // A line of the table has three parts between bars: the symbol, the vector, and the arms
    // separated by semicolons.
    const std::size_t a = line.find('|'), b = line.find('|', a + 1);
    const std::string symbol = line.substr(0, a), k = line.substr(a + 1, b - a - 1);
    SCOPED_TRACE(symbol + " k = " + k);
    std::vector<std::array<double, 3>> expected;
    std::istringstream arms(line.substr(b + 1));
    for (std::string arm; std::getline(arms, arm, ';');) {
      std::array<double, 3> v{};
      std::istringstream(arm) >> v[0] >> v[1] >> v[2];
      expected.push_back(v);
    }
    std::string screen;
    // The three reflections only make the list long enough; what is tested is the star that the
    // program writes before the records.
    ASSERT_EQ(
        Reduce("SPGR " + symbol + "\nHKL_T 4\nKVEC " + k + "\n",
               L4(1, 1, 0, 0, 10, 1, 10) + L4(2, 0, 1, 0, 10, 1, 11) + L4(3, 0, 0, 1, 10, 1, 12), screen),
        0)
        << screen;
    const std::vector<std::string> r = Int_Records();
    // The count line and one line for each arm must be there, so the records have to outnumber the
    // arms before r[1 + i] is read.
    ASSERT_GT(r.size(), expected.size());
    // stoi reads the leading number and ignores the text after it on this line.
    EXPECT_EQ(std::stoi(r[0]), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
      std::istringstream w(r[1 + i]);
      int n = 0;
      std::array<double, 3> v{};
      w >> n >> v[0] >> v[1] >> v[2];
      bool found = false;
      for (const auto& e : expected) {
        bool same = true;
        // Two arms are the same when each component differs by a whole number: 0.5 and -0.5 differ
        // by 1, and 1 - round(1) = 0. The limit of 2e-4 leaves room for the four decimals of the
        // file, where 1/3 is written 0.3333.
        for (int j = 0; j < 3; ++j) same = same && std::abs(v[j] - e[j] - std::round(v[j] - e[j])) < 2e-4;
        found = found || same;
      }
      EXPECT_TRUE(found) << r[1 + i];
    }
    ++cases;
  }
  // A table that was missing or cut short would otherwise pass with fewer groups checked.
  EXPECT_EQ(cases, 6);
}

// A twin law of three domains (identity, a twofold about [110], a
// sub-lattice matrix) with the twin group I 4/m: the domain records of each
// reflection as numpy's P.h and cctbx's absences give them.
TEST_F(Redux_Test, TwinDomainRecordsAsNumpyAndCctbx) {
  std::string refl;
  std::vector<std::pair<std::string, std::string>> expected;
  int n = 1;
  for (const std::string& line : Lines(Bytes(dir / "twin_domains.txt"))) {
    if (line.empty() || line[0] == '#') continue;
    // Before the bar stand the measured indices, after it either the word "rejected" or the domain
    // records separated by semicolons.
    const std::size_t bar = line.find('|');
    int h, k, l;
    std::istringstream(line.substr(0, bar)) >> h >> k >> l;
    // The angles rise by 5 with each line, so the output keeps the order of the table and no two
    // reflections come near enough to be averaged.
    refl += L4(n, h, k, l, 100 + n, 1, 5.0 * n);
    expected.emplace_back(line.substr(0, bar), line.substr(bar + 1));
    ++n;
  }
  const std::string keys =
      "SPGR P 4/m\nHKL_T 4\nTWIN\nTWIN_nam three\nTWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\n"
      "TWIN_mat 0 1 0 1 0 0 0 0 -1\nTWIN_mat 0.5 0.5 0 -0.5 0.5 0 0 0 1\nTWIN_spg I 4/m\nTWIN_end\n";
  std::string screen;
  ASSERT_EQ(Reduce(keys, refl, screen), 0) << screen;
  std::vector<std::string> records = Int_Records();
  // Runs through all records of the file across the reflections. Each expected domain takes the
  // next record, so one record too many or too few shifts the rest and shows at once.
  std::size_t at = 0;
  int rejected = 0;
  for (const auto& [h, text] : expected) {
    SCOPED_TRACE(h);
    // A rejected reflection must leave no record, so the position in the file does not move.
    if (text == "rejected") {
      ++rejected;
      continue;
    }
    std::istringstream parts(text);
    for (std::string want; std::getline(parts, want, ';');) {
      ASSERT_LT(at, records.size());
      std::istringstream w(records[at++]);
      int a, b, c, dom;
      double in, sig;
      w >> a >> b >> c >> in >> sig >> dom;
      // The indices and the domain number are joined by single blanks to match the text of the
      // table; the intensity and sigma are read only to reach the domain.
      std::ostringstream got;
      got << a << " " << b << " " << c << " " << dom;
      EXPECT_EQ(got.str(), want) << records[at - 1];
    }
  }
  // No record may be left over once each expected one has been matched.
  EXPECT_EQ(at, records.size());
  EXPECT_NE(screen.find("Number of domain rejected reflections    :          " + std::to_string(rejected)),
            std::string::npos);
}

// Each type of twin law lists its description whole in the listing, the
// type with the longest text (4, domains by axis and angle) to its last line.
TEST_F(Redux_Test, EveryTwinTypeListsItsDescription) {
  std::string refl;
  for (int h = 1; h <= 3; ++h)
    for (int l = 0; l <= 2; ++l) refl += Line("%4d%4d%4d%8.2f%8.2f", h, 1, l, 50.0 + h + l, 2.0);
  // Each row holds a phrase from near the start of the description and one from its end, so a text
  // that is cut off fails on the second. Type 4 takes an axis and an angle with TWIN_rot where the
  // others take a matrix for each domain.
  const struct {
    int type;
    std::string items, first, last;
  } cases[] = {
      {1, "TWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 0 -1 0 1 0 0 0 0 1\n", "obtained from the input (h,k,l)",
       "The new indices are (hkl)n."},
      {2, "TWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 0 -1 0 1 0 0 0 0 1\n", "given w.r.t. the super-lattice",
       "direct cell to the parent sub-lattice."},
      {3, "TWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 0 1 0 -1 0 0 0 0 1\n", "correspond to the first domain",
       "of each cell parameter a, b, c. Only the direction is needed."},
      {4, "TWIN_rot 0 0 1 180.0\n", "obtained by a rotation matrix", "contribute to the total intensity."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("TWIN_typ " + std::to_string(c.type));
    const std::string keys =
        "CELL 5 5 7 90 90 90\nSPGR P 4/m\nWAVE 1.0\nHKL_T 0\nTWIN\nTWIN_nam two domains\n"
        "TWIN_typ " +
        std::to_string(c.type) + "\n" + c.items + "TWIN_end\n";
    std::string screen;
    EXPECT_EQ(Reduce(keys, refl, screen), 0) << screen;
    const std::string out = Bytes(dir / "job.out");
    EXPECT_NE(out.find("TWIN_typ=" + std::to_string(c.type)), std::string::npos) << out;
    EXPECT_NE(out.find(c.first), std::string::npos) << out;
    EXPECT_NE(out.find(c.last), std::string::npos) << out;
  }
}

TEST_F(Redux_Test, PowderAmplitudes) {
  std::string screen;
  ASSERT_EQ(Reduce("SPGR P -1\nHKL_T 4\nPOWDER\n",
                   L4(1, 1, 0, 0, 100, 10, 10) + L4(2, 0, 1, 0, 4, 1, 11) + L4(3, 0, 0, 1, 1, 1, 12), screen),
            0)
      << screen;
  // With POWDER the intensity file has two header lines, not three.
  const std::vector<std::string> r = Int_Records(2);
  ASSERT_EQ(r.size(), 3u);
  // Amplitudes replace intensities: F = sqrt(100) = 10, and its sigma is 10 / (2 x 10) = 0.5.
  EXPECT_EQ(r[0], "   1   0   0     2       10.0000        0.5000");
}

// What redux refuses: the message names the file, the line and the field.
TEST_F(Redux_Test, RefusedInputs) {
  struct Case {
    const char* name;
    std::string keys, reflections, message;
  };
  // A good list for the cases whose fault lies in the control file, so that the reflections cannot
  // be the reason for the refusal.
  const std::string three = L4(1, 1, 0, 0, 100, 5, 10) + L4(2, 0, 1, 0, 10, 1, 11) +
                            L4(3, 0, 0, 1, 10, 1, 12);
  std::string mats;
  for (int i = 0; i < 25; ++i) mats += "TWIN_mat 1 0 0 0 1 0 0 0 1\n";
  // Line numbers count from 4 for the first line of keys. Several rows guard against a value being
  // half read: '0.4' must not become layout 0, EPSILON must not pass as EPSIL, and 5 5 x must not
  // leave a cell with a gap. In "singular domain matrix" the first two rows of the matrix are
  // equal, so its determinant is 0.
  const std::vector<Case> cases = {
      {"output code with a separator", "SPGR P 1\nHKL_T 4\n", three,
       "line 3, OUTFIL: the output code sub/job"},
      {"unreadable cell", "CELL 5 5 x 90 90 90\nHKL_T 4\n", three,
       " => File job.red, line 4: field 3 of CELL, 'x', is not a number\n 'CELL 5 5 x 90 90 90'\n ----------^"},
      {"cell of minus infinity", "CELL 5 5 5 90 -inf 90\nHKL_T 4\n", three,
       " => File job.red, line 4: field 5 of CELL, '-inf', is not a number"},
      {"EPSILON in full", "EPSILON 0.02\nHKL_T 4\n", three,
       " => File job.red, line 4: field 1 of EPSIL, 'ON', is not a number"},
      {"unreadable propagation vector", "KVEC 0 0\n", three, " => Error reading the propagation vector"},
      {"missing cell", "SPGR P 1\n", three, " => UNIT CELL not GIVEN! Modify your input file."},
      {"missing wavelength", "CELL 5 5 5 90 90 90\nHKL_T 0\n", three,
       " => WAVELENGTH not GIVEN! Modify your input file."},
      {"two reflections", "SPGR P 1\nHKL_T 4\n", L4(1, 1, 0, 0, 1, 1, 1) + L4(2, 0, 1, 0, 1, 1, 2),
       " => The number of reflections is TOO LOW! ... there is a problem!"},
      {"unknown space group", "SPGR Q 7 7\nHKL_T 4\n", three,
       "line 4, SPGR: the space-group symbol \"Q 7 7\""},
      {"format of layout 3 that does not parse", "HKL_T 3\n", "t\n(3i4,2f14.4,i5,4f8.2\n1.0\n",
       "File r.hkl, line 2: the record format (3i4,2f14.4,i5,4f8.2 does not parse"},
      {"format of layout 3 short of items", "HKL_T 3\n", "t\n(3i4,2f14.4,i5)\n1.0\n",
       "File r.hkl, line 2: the record format (3i4,2f14.4,i5) has 6 data fields, 10 are read"},
      {"format of layout 7 with a text field", "CELL 5 5 5 90 90 90\nHKL_T 7\n",
       "t\n(3i4,a12,f10.2,i5,f10.4,f10.3,2f10.4)\n1\n", "gives item 4 (a real) a field of the wrong kind"},
      {"layout 5 without decimal points", "HKL_T 5\n", "     1   1   1   1\n",
       "File r.hkl, line 1: the indices' field width"},
      {"25 twin domains", "TWIN\nTWIN_typ 1\n" + mats, three, "line 30: more than 24 twin domains"},
      {"singular domain matrix",
       "SPGR P 1\nHKL_T 4\nTWIN\nTWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 1 0 0 1 0 0 0 0 1\nTWIN_end\n",
       three, "The matrix of twin domain 2 is singular"},
      {"twin block with a faulty item", "SPGR P 1\nHKL_T 4\nTWIN\nTWIN_typ 1\nTWIN_mat 1 0 0\nTWIN_end\n",
       three, "the twin-law block was not read to its end"},
      {"DOMAIN with one arm", "SPGR P 1\nHKL_T 4\nKVEC 0 0 0.3\nDOMAIN\n", three,
       "DOMAIN with the propagation vector of a single arm not equivalent to -k"},
      {"POWDER of negative intensities", "SPGR P 1\nHKL_T 4\nSCALE -1\nPOWDER\n", three,
       "has an averaged intensity of"},
      // A decimal comma reads as two numbers: more than the cell takes.
      {"cell with decimal commas", "CELL 6,9196 14,5749 9,7248 90 90,637 90\nHKL_T 4\n", three,
       " => File job.red, line 4: CELL takes 6 values and the line holds more (numbers are written with a "
       "decimal point, not a comma)\n 'CELL 6,9196 14,5749 9,7248 90 90,637 90'\n ------^"},
      {"propagation vector with decimal commas", "SPGR P 1\nHKL_T 4\nKVEC 0,5 0 0\n", three,
       " => File job.red, line 6: KVEC takes 3 values and the line holds more"},
      // A layout code is a whole number within 32 bits; a cell value no
      // cell holds is named.
      {"layout code with a fraction", "HKL_T 0.4\n", three,
       " => File job.red, line 4: field 1 of HKL_T, '0.4', is not a number\n 'HKL_T 0.4'\n -------^"},
      {"layout code past 32 bits", "HKL_T 99999999999\n", three,
       " => File job.red, line 4: field 1 of HKL_T, '99999999999', is not a number"},
      {"cell angle past any cell", "CELL 5 5 5 90 90 99999999999\nHKL_T 4\n", three,
       " => File job.red, line 4, CELL: Bad cell parameters: impossible cell angles: value 6 (gamma), "
       "'99999999999', is no angle between 0 and 180"},
      {"misspelt keyword", "SPGR P 1\nHKL_T 4\nWAVE 0.7\nDOMANI\n", three,
       " => File job.red, line 7: unknown keyword DOMANI (DOMAIN?)"},
      {"misspelt OUTFIL", "SPGR P 1\nHKL_T 4\n", three,
       " => File job.red, line 3: unknown keyword OUTFLI (OUTFIL?)"},
      // A no-break space after a keyword shows as a blank: the keyword is
      // refused naming the character, never passed over.
      {"no-break space after CELL", "SPGR P 1\nCELL\xC2\xA0 5 5 5 90 90 90\nHKL_T 4\nWAVE 0.7\n", three,
       " => File job.red, line 5: unknown keyword CELL followed by U+00A0 (a no-break space), where a blank "
       "must stand"},
      {"no-break space after WAVE",
       "SPGR P 1\nCELL 5 5 5 90 90 90\nHKL_T 4\nWAVE\xC2\xA0"
       "0.7\n",
       three, " => File job.red, line 7: unknown keyword WAVE followed by U+00A0 (a no-break space)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string keys = c.keys;
    std::string screen;
    // Two cases need a faulty third line, which keys cannot reach. They are recognised by their
    // names, so renaming a case means changing the text here too.
    const bool sub = std::string(c.name) == "output code with a separator";
    const bool misspelt = std::string(c.name) == "misspelt OUTFIL";
    Put("job.red", std::string("TITLE t\nINPFIL r.hkl\n") +
                       (sub        ? "OUTFIL sub/job\n"
                        : misspelt ? "OUTFLI job\n"
                                   : "OUTFIL job\n") +
                       keys);
    Put("r.hkl", c.reflections);
    // Removed before each run, so that the check on leftovers below speaks of this run alone.
    // remove does not complain when the file is not there.
    fs::remove(dir / "job.int");
    fs::remove(dir / "job.rej");
    EXPECT_EQ(Run({"job"}, screen), 1);
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    // A refused run ends without waiting for a key.
    EXPECT_EQ(screen.find("Press <cr>"), std::string::npos);
    // No reflection file is left that looks like a result.
    EXPECT_FALSE(fs::exists(dir / "job.int") || fs::exists(dir / "job.rej"));
  }
  // The control file named with its extension.
  {
    Put("job.red", "TITLE t\nINPFIL r.hkl\nOUTFIL job\nSPGR P 1\nCELL 5 5 5 90 90 90\nHKL_T 4\n");
    // This list stays in place for the remaining runs of the test, which rewrite only job.red.
    Put("r.hkl", three);
    std::string screen;
    EXPECT_EQ(Run({"job.red"}, screen), 0) << screen;
    EXPECT_TRUE(fs::exists(dir / "job.int"));
  }
  // Lines 2 and 3 whose keyword was replaced are refused, not read as the
  // names of the files (lower case is a keyword still).
  for (const auto& [text, message] : std::vector<std::pair<std::string, std::string>>{
           {"TITLE t\nINPFIL r.hkl\n-2147483648 job\nSPGR P 1\nCELL 5 5 5 90 90 90\nHKL_T 4\n",
            "File job.red, line 3: the line must begin with OUTFIL, not: -2147483648 job"},
           {"TITLE t\nFILE   r.hkl\nOUTFIL job\n",
            "File job.red, line 2: the line must begin with INPFIL, not: FILE"},
           {"TITLE t\ninpfil r.hkl\noutfil job\nSPGR P 1\nCELL 5 5 5 90 90 90\nHKL_T 4\n", ""}}) {
    SCOPED_TRACE(text);
    Put("job.red", text);
    fs::remove(dir / "job.int");
    std::string screen;
    // An empty message marks the row that must succeed. The search on the next line then passes by
    // itself, because an empty text is found in any string.
    EXPECT_EQ(Run({"job"}, screen), message.empty() ? 0 : 1) << screen;
    EXPECT_NE(screen.find(message), std::string::npos) << screen;
    // This is the name that would result if the first six characters of "-2147483648 job" were
    // dropped unread, as if they were the keyword OUTFIL.
    EXPECT_FALSE(fs::exists(dir / "83648 job.int"));
    EXPECT_EQ(fs::exists(dir / "job.int"), message.empty());
  }
  // A byte-order mark at the start is no part of the title, and a tab
  // separates as a blank does.
  {
    Put("job.red", "TITLE t\nINPFIL r.hkl\nOUTFIL job\nSPGR P 1\nCELL 5 5 5 90 90 90\nHKL_T 4\n");
    std::string screen;
    ASSERT_EQ(Run({"job"}, screen), 0) << screen;
    const std::string plain = Bytes(dir / "job.int");
    // The same job with a byte-order mark and with tabs between words and before CELL. The plain
    // run's file was read beforehand, since this run writes to the same name.
    Put("job.red",
        "\xEF\xBB\xBFTITLE t\nINPFIL\tr.hkl\nOUTFIL job\nSPGR\tP 1\n\tCELL\t5 5 5\t90 90 90\nHKL_T 4\n");
    ASSERT_EQ(Run({"job"}, screen), 0) << screen;
    // Compared byte for byte, so a mark carried into the output or a value shifted by a tab would
    // show.
    EXPECT_EQ(Bytes(dir / "job.int"), plain);
  }
  std::string screen;
  // The file name in the message has the extension that the program adds to a bare job name.
  EXPECT_EQ(Run({"nojob"}, screen), 1);
  EXPECT_NE(screen.find(" => File: nojob.red not found!"), std::string::npos) << screen;
  EXPECT_FALSE(fs::exists(dir / "job.out") && fs::exists(dir / "nojob.out"));
}

}  // namespace
