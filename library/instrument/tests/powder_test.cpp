/*
 * Checks the reading of powder runs, for sound files and for damaged ones. Sound runs are compared
 * field by field with the expected values in numors.json, through Expect_Run and its helpers for
 * reals and arrays. Damaged runs are made in scratch directories by cutting, doubling or altering
 * lines, and must end with Err_Instrm_Data set or, in the few cases named, read as something the
 * test can tell. The error flag and message are globals, so they are looked at right after each
 * read.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>

#include "fixture.hpp"
#include "vdl/instrument/numor.hpp"

namespace {

using namespace vdl::instrument;
using fixture::Json;

void Expect_Real(double got, double want, const std::string& what) {
  EXPECT_NEAR(got, want, 1e-6 * std::max(1.0, std::abs(want))) << what;
}

// The array holds the JSON's columns (one list per column), or is not
// allocated where the JSON gives null.
void Expect_Array(const Numor_Array& a, const Json& want, const std::string& what) {
  if (want.kind == Json::Null) {
    EXPECT_FALSE(a.allocated) << what;
    return;
  }
  // A failed ASSERT returns from this helper only; the caller goes on to its next check.
  ASSERT_TRUE(a.allocated) << what;
  ASSERT_EQ(static_cast<std::size_t>(a.columns), want.items.size()) << what;
  for (std::int32_t j = 0; j < a.columns; ++j) {
    // The outer list is indexed by column and the inner one by row, both from 0, while the failure
    // messages count from 1.
    const Json& column = want[static_cast<std::size_t>(j)];
    ASSERT_EQ(static_cast<std::size_t>(a.rows), column.items.size()) << what << " column " << j + 1;
    for (std::int32_t i = 0; i < a.rows; ++i)
      Expect_Real(a.at(i, j), column[static_cast<std::size_t>(i)].number,
                  what + "(" + std::to_string(i + 1) + "," + std::to_string(j + 1) + ")");
  }
}

// Whole numbers, flags and texts must match exactly; only the real values go through the tolerance
// of Expect_Real. The name is there to tell the runs apart in a failure message.
void Expect_Run(const Powder_Numor& n, const Json& e, const std::string& name) {
  EXPECT_EQ(n.numor, e["numor"].number) << name;
  EXPECT_EQ(n.instrument, e["instrument"].text) << name;
  EXPECT_EQ(n.header, e["header"].text) << name;
  EXPECT_EQ(n.title, e["title"].text) << name;
  EXPECT_EQ(n.scan_type, e["scan_type"].text) << name;
  EXPECT_EQ(n.principal_angle, e["principal_angle"].number) << name;
  EXPECT_EQ(n.angle_calc_type, e["angle_calc_type"].number) << name;
  EXPECT_EQ(n.n_pixels, e["n_pixels"].number) << name;
  EXPECT_EQ(n.n_frames, e["n_frames"].number) << name;
  EXPECT_EQ(n.n_angles, e["n_angles"].number) << name;
  Expect_Real(n.monitor, e["monitor"].number, name + " monitor");
  Expect_Real(n.time, e["time"].number, name + " time");
  Expect_Real(n.wavelength, e["wavelength"].number, name + " wavelength");
  for (std::size_t k = 0; k < 3; ++k) Expect_Real(n.scan[k], e["scan"][k].number, name + " scan");
  for (std::size_t k = 0; k < 5; ++k)
    Expect_Real(n.conditions[k], e["conditions"][k].number, name + " conditions");
  for (std::size_t k = 0; k < 11; ++k)
    EXPECT_EQ(n.acq_flags[k], e["acq_flags"][k].number) << name << " flag " << k;
  Expect_Array(n.frame_table, e["frame_table"], name + " frame_table");
  Expect_Array(n.counts, e["counts"], name + " counts");
}

struct Run_Case {
  const char* file;
  const char* instrument;
};
// Some names are in lower case and one has a leading blank, so the table also checks that the
// instrument name is accepted in these forms. The cut-run test below searches for both "PWL" and
// "pwl" for the same reason.
constexpr Run_Case Runs[] = {{"pwk.dat", "PWK"},  {"pwl1.dat", "pwl"}, {"pwl2.dat", " PWL"},
                             {"pwl3.dat", "PWL"}, {"pwm.dat", "PWM"},  {"pwn.dat", "pwn"},
                             {"pwp.dat", "PWP"}};

TEST(PowderNumors, EveryInstrumentReadsTheValuesWritten) {
  const Json expected = fixture::Load_Json("numors.json");
  for (const auto& c : Runs) {
    Powder_Numor num;
    Read_Powder_Numor_File(fixture::Data(c.file), c.instrument, num);
    // Without this stop, a failed read would produce a long list of mismatches that hide the
    // message.
    ASSERT_FALSE(Err_Instrm_Data) << c.file << ": " << Err_Instrm_Data_Mess;
    Expect_Run(num, expected[c.file], c.file);
  }
}

TEST(PowderNumors, HeaderOnlyReads) {
  Powder_Numor num;
  // PWM: both arrays allocated, the time and monitor of frame 1.
  Read_Powder_Numor_File(fixture::Data("pwm.dat"), "PWM", num, true);
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  // The switch for header-only reading is a global too. It must be off again after the call, or
  // the next full read would skip its counts.
  EXPECT_FALSE(Numor_Header_Only);
  EXPECT_EQ(num.counts.rows * num.counts.columns, 15);
  // The array has its 15 places, but the counts were not read, so this element is still zero.
  EXPECT_EQ(num.counts.at(1, 0), 0.0f);
  EXPECT_FLOAT_EQ(num.time, 1.0f);
  EXPECT_FLOAT_EQ(num.monitor, 2000.0f);
  // PWP: no pixels, no step.
  Read_Powder_Numor_File(fixture::Data("pwp.dat"), "PWP", num, true);
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  EXPECT_EQ(num.n_pixels, 0);
  EXPECT_EQ(num.scan[1], 0.0f);
  EXPECT_FALSE(num.counts.allocated);
}

TEST(PowderNumors, EntryPointRefusals) {
  Powder_Numor num;
  struct Case {
    std::string file, instrument, message;
  };
  // Most cases pair a sound file of one instrument with the name of another, which must be noticed
  // from the content. The others check the messages: the file ending in .Z is refused as
  // compressed, "PWM1  " loses its trailing blanks, and "pwk" is reported in upper case.
  const Case cases[] = {
      {"/data/KLX/pwk/001234.Z", "PWK",
       " Numor file is compressed. Please uncompress the numor before to use this routine"},
      {fixture::Data("pwm.dat"), "PWM1  ", " Not Implemented for the Powder Instrument name: PWM1"},
      {fixture::Data("missing.dat"), "pwk",
       " Problems trying to read the Numor for PWK Instrument in file " + fixture::Data("missing.dat")},
      {fixture::Data("pwm.dat"), "PWK", "This numor does not correspond with PWK Format"},
      {fixture::Data("pwk.dat"), "PWN", "This numor does not correspond with PWN Format"},
      {fixture::Data("pwk.dat"), "PWM", "This numor does not correspond to PWM Format"},
      {fixture::Data("pwk.dat"), "PWP",
       "This numor: " + fixture::Data("pwk.dat") + " does not correspond with PWP Format"},
      {fixture::Data("pwm.dat"), "PWL", "This numor does not correspond with PWL Format"},
  };
  for (const auto& c : cases) {
    Read_Powder_Numor_File(c.file, c.instrument, num);
    EXPECT_TRUE(Err_Instrm_Data) << c.file << " " << c.instrument;
    EXPECT_EQ(Err_Instrm_Data_Mess, c.message.substr(0, 150));
  }
  // Blank names read nothing and report nothing.
  Read_Powder_Numor_File("", "PWK", num);
  EXPECT_FALSE(Err_Instrm_Data);
}

TEST(PowderNumors, FolderWithBlanksAndLowerCaseZIsReadWhole) {
  // The folder name holds blanks, quotes and other characters that a shell would interpret, so the
  // read succeeds only if the path is used as it stands.
  const auto dir = fixture::Scratch("folders") / "run data; $(x) 'q'";
  std::filesystem::create_directories(dir);
  // The ending is a lower-case z on a plain text file, which must be read like any other, unlike
  // the capital Z that is refused as compressed.
  const auto file = dir / "001234.z";
  std::filesystem::copy_file(fixture::Data("pwk.dat"), file);
  Powder_Numor num;
  Read_Powder_Numor_File(file.string(), "pwk", num);
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  EXPECT_EQ(num.numor, 1234);
  // dir is the inner folder, so its parent, the scratch directory, is what has to be removed.
  std::filesystem::remove_all(dir.parent_path());
}

TEST(PowderNumors, HostileRunsFailWithTheErrorSet) {
  struct Case {
    const char* file;
    const char* instrument;
  };
  const Case cases[] = {{"pwk_huge.dat", "PWK"},
                        {"pwk_count.dat", "PWK"},
                        {"pwk_text.dat", "PWK"},
                        {"pwk_short.dat", "PWK"},
                        {"pwm_huge.dat", "PWM"}};
  for (const auto& c : cases) {
    for (const bool header_only : {false, true}) {
      Powder_Numor num;
      Read_Powder_Numor_File(fixture::Data(c.file), c.instrument, num, header_only);
      // The read above has still been made in the skipped cases, so it must at least return; only
      // the checks are left out.
      if (header_only && std::string(c.file) == "pwk_huge.dat") continue;  // no counts read in a header
      if (header_only && std::string(c.file) == "pwk_short.dat") continue;
      EXPECT_TRUE(Err_Instrm_Data) << c.file << (header_only ? " header" : "");
      // The size of the array must not follow a huge count announced in the file, even when the
      // read fails.
      EXPECT_LE(num.counts.values.size(), 100000u) << c.file;
    }
  }
}

TEST(PowderNumors, EveryCutRunFailsOrReadsAnotherLayout) {
  const auto dir = fixture::Scratch("cuts");
  const Json expected = fixture::Load_Json("numors.json");
  for (const auto& c : Runs) {
    const auto lines = fixture::Lines_Of(fixture::Data(c.file));
    // The cuts run from one line up to all but the last, so the complete file is not among them.
    for (std::size_t n = 1; n < lines.size(); ++n) {
      const auto file = dir / c.file;
      fixture::Write_Lines(file, lines, n);
      Powder_Numor num;
      Read_Powder_Numor_File(file.string(), c.instrument, num);
      // A PWL run cut before its last block is a run of another layout.
      if (!Err_Instrm_Data) {
        // The expression is true when the name contains neither spelling of PWL. Requiring it to
        // be false means that only a PWL run may be read without an error after a cut.
        EXPECT_EQ(std::string(c.instrument).find("PWL") == std::string::npos &&
                      std::string(c.instrument).find("pwl") == std::string::npos,
                  false)
            << c.file << " cut to " << n << " lines reads without error";
        // Even then the pixel count must differ from that of the whole run, so the cut cannot pass
        // for the original.
        EXPECT_NE(num.n_pixels, expected[c.file]["n_pixels"].number) << c.file << " " << n;
      }
    }
  }
  std::filesystem::remove_all(dir);
}

// Exact equality is right even for the real values, because both runs come from the same reader
// and unchanged text gives identical numbers.
bool Same_Run(const Powder_Numor& a, const Powder_Numor& b) {
  return a.numor == b.numor && a.title == b.title && a.header == b.header && a.n_frames == b.n_frames &&
         a.n_pixels == b.n_pixels && a.wavelength == b.wavelength && a.counts.values == b.counts.values &&
         a.frame_table.values == b.frame_table.values;
}

// Every line of a run of the fixtures and of the example's runs changed as
// a file is mistyped: a blank line before it, the line given twice, or a
// fraction after its last number. The blocks read by count never take the
// change for a value: the read fails naming the changed line or the one it
// pushed down, or, in a block the reader does not use, reads the same run. A blank line before a marker ends
// the block before it, and is passed over; the marker lines themselves are not changed.
TEST(PowderNumors, EveryLineBlankTwiceOrWithAFractionIsRefusedNamingIt) {
  const auto dir = fixture::Scratch("changed_lines");
  const std::string files[] = {fixture::Data("pwk.dat"),
                               std::string(QS_SOURCE_DIR) + "/examples/runfetch/data/000501"};
  for (const std::string& file : files) {
    const auto lines = fixture::Lines_Of(file);
    ASSERT_GT(lines.size(), 20u) << file;
    Powder_Numor clean;
    Read_Powder_Numor_File(file, "PWK", clean);
    ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
    // A marker line starts with a capital letter repeated at least ten times. A line made of that
    // letter alone also counts, since find_first_not_of then returns npos, which is larger than
    // 10.
    auto marker = [&](std::size_t k) {
      return k < lines.size() && lines[k].size() >= 10 && lines[k].find_first_not_of(lines[k][0]) >= 10 &&
             std::isupper(static_cast<unsigned char>(lines[k][0]));
    };
    // The first line, at index 0, is left unchanged.
    for (std::size_t k = 1; k < lines.size(); ++k) {
      if (marker(k)) continue;
      // A line with letters is not numeric here, and that includes numbers written with an
      // exponent.
      const bool numbers = lines[k].find_first_not_of(" 0123456789.-") == std::string::npos;
      for (const char* change : {"blank", "twice", "fraction"}) {
        const std::string what = std::string(change);
        if (what == "fraction" && !numbers) continue;
        auto changed = lines;
        // The new line takes index k and the old one moves to k + 1, so the reader may stumble
        // over either.
        if (what == "blank") changed.insert(changed.begin() + static_cast<std::ptrdiff_t>(k), "");
        if (what == "twice") changed.insert(changed.begin() + static_cast<std::ptrdiff_t>(k), lines[k]);
        // A last number 25 becomes 25.4, and 1.5 becomes 1.5.4, which is no number at all.
        if (what == "fraction") changed[k] += ".4";
        SCOPED_TRACE(file + " line " + std::to_string(k + 1) + " " + what);
        fixture::Write_Lines(dir / "run.dat", changed, changed.size());
        Powder_Numor num;
        Read_Powder_Numor_File((dir / "run.dat").string(), "PWK", num);
        if (!Err_Instrm_Data) {
          // A line of a block the reader takes nothing from (the S block).
          EXPECT_TRUE(Same_Run(num, clean)) << "read as another run";
          continue;
        }
        const std::regex named("line (" + std::to_string(k + 1) + "|" + std::to_string(k + 2) + ")(?![0-9])");
        EXPECT_TRUE(std::regex_search(Err_Instrm_Data_Mess, named)) << Err_Instrm_Data_Mess;
      }
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(PowderNumors, PwlStepFollowsTheRunNumberAndBlockReaderFailuresEndTheRead) {
  const auto dir = fixture::Scratch("pwl");
  auto lines = fixture::Lines_Of(fixture::Data("pwl1.dat"));
  Powder_Numor num;
  Read_Powder_Numor_File(fixture::Data("pwl1.dat"), "PWL", num);
  // The two PWL runs are expected to differ in step, 0.2 here and 0.1 for the next file.
  EXPECT_FLOAT_EQ(num.scan[1], 0.2f);
  Read_Powder_Numor_File(fixture::Data("pwl2.dat"), "PWL", num);
  EXPECT_FLOAT_EQ(num.scan[1], 0.1f);
  // A text count in R block 1 that runs past the block: the read stops there.
  lines[2] = "  102576       5       7";
  fixture::Write_Lines(dir / "r.dat", lines, lines.size());
  Read_Powder_Numor_File((dir / "r.dat").string(), "PWL", num);
  EXPECT_TRUE(Err_Instrm_Data);
  // rfind with position 0 yields 0 only if the message starts with this text, so whatever follows
  // is left open.
  EXPECT_EQ(Err_Instrm_Data_Mess.rfind("  Impossible to read a line for this block! line 3, field 2", 0), 0u)
      << Err_Instrm_Data_Mess;
  // The title is still empty, so the read really ended at the faulty block and did not carry on
  // with the later ones.
  EXPECT_TRUE(num.title.empty());
  // A no-break space after the instrument's code, which shows as a blank,
  // would make the code one of no instrument: named with its line.
  lines = fixture::Lines_Of(fixture::Data("pwl1.dat"));
  // The two bytes C2 A0 are the UTF-8 form of U+00A0. The hex escape ends at the letter j because
  // that is no hex digit; a letter from a to f in its place would be taken into the escape.
  lines[5] = "PWL\xC2\xA0jsmith    lc 12-Mar-26 10:15";
  fixture::Write_Lines(dir / "nbsp.dat", lines, lines.size());
  Read_Powder_Numor_File((dir / "nbsp.dat").string(), "PWL", num);
  EXPECT_TRUE(Err_Instrm_Data);
  EXPECT_EQ(
      Err_Instrm_Data_Mess,
      " line 6, columns 1-4: the instrument code 'PWL' is followed by U+00A0 (a no-break space), where a "
      "blank must stand");
  std::filesystem::remove_all(dir);
}

}  // namespace
