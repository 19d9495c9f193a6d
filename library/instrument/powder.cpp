// Readers of the powder instruments' runs and their entry point by
// instrument code.
#include <algorithm>
#include <string>

#include "vdl/common/text.hpp"
#include "vdl/instrument/internal.hpp"
#include "vdl/instrument/numor.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::instrument {

using detail::F;
using detail::I;
using detail::Run_File;

namespace {

// Turns the run files of the powder instruments into Powder_Numor records. Each reader clears the
// record and the error state, loads the file, checks that it fits the instrument, and then reads
// blocks by number into shared buffers. F(k) and I(k) take value k of the last real or integer
// block, counted from 1, and give 0 for a value the block lacks; what is needed must be copied out
// before the next read of that kind. Failures are reported through the shared error state, and an
// early return leaves the fields set so far. Read_Powder_Numor_File chooses the reader by
// instrument code.
constexpr std::size_t Short_Buffer = 80;
// Used for the A2 text of PWP, which is searched for several labelled fields; the other readers
// ask for 80 characters.
constexpr std::size_t Long_Buffer = 1024;

// Clearing the error state matters as much as clearing the record: the block reads report success
// as "no error set", so an old error would make the first of them fail.
void Reset(Powder_Numor& num) {
  num = Powder_Numor{};
  Init_Err_Instrm_Data();
}

// Fills n_frames' array element (row, column), both 1-based, when it lies
// within the array.
void Put(Numor_Array& a, std::int64_t row, std::int64_t column, float value) {
  // Values outside the array are dropped silently, so a reader can pass on more values than the
  // array has rows.
  if (row < 1 || column < 1 || row > a.rows || column > a.columns) return;
  a.at(static_cast<std::int32_t>(row - 1), static_cast<std::int32_t>(column - 1)) = value;
}

// Header fields from A block 1 and the run number from R block 1.
bool Read_Header(const Run_File& run, Powder_Numor& num, bool upper_instrument = false) {
  // Needs the blocks located. The PWN reader alone asks for the instrument code in upper case.
  return detail::Read_Run_Header(run, num.numor, num.instrument, num.header, upper_instrument);
}

// The A2 text without trailing blanks cut to 32 characters, when it gave
// something.
bool Read_Plain_Title(const Run_File& run, Powder_Numor& num) {
  std::int32_t n_chars = 0;
  std::string text;
  // False means a read error. A missing or empty A2 block still gives true and leaves the title
  // unchanged.
  if (!detail::Read_A(run, 2, n_chars, text, Short_Buffer)) return false;
  if (n_chars > 0) num.title = Fit(text, Numor_Title_Length);
  return true;
}

// The start of a one-shot run (PWL, PWP): blocks located, the record reset
// to one 2theta frame, the header read.
bool Start_One_Shot(const Run_File& run, Powder_Numor& num) {
  Locate_Numor_Blocks(run.lines, run.nlines);
  // Clears the record once more, so the scan type, the frame count and the header must be set
  // after it.
  Init_Powder_Numor(num);
  num.scan_type = "2theta";
  num.n_frames = 1;
  return Read_Header(run, num);
}

}  // namespace

void Read_Numor_PWK(std::string_view file_name, Powder_Numor& num) {
  constexpr std::string_view wrong = "This numor does not correspond with PWK Format";
  Reset(num);
  Run_File run;
  if (!detail::Load_Run_File(file_name, " Problems trying to read the Numor for PWK Instrument in file ",
                             run))
    return;
  // The number of blocks of each type must match exactly before a block is read.
  if (Block_Counts != std::array<std::int32_t, Block_Types>{1, 2, 1, 1, 2, 0, 0}) {
    Set_Err_Instrm_Data(wrong);
    return;
  }
  Locate_Numor_Blocks(run.lines, run.nlines);
  if (!Read_Header(run, num)) return;
  // The block counts alone do not settle it, since one of the PWL layouts has the same ones. The
  // code may be in either case and may stand anywhere in the instrument name.
  if (num.instrument.empty() || strings::Upper_Copy(num.instrument).find("PWK") == std::string::npos) {
    Set_Err_Instrm_Data(wrong);
    return;
  }
  if (!Read_Plain_Title(run, num)) return;
  if (!detail::Read_Block(run, Block_I, 1)) return;
  // Without this block the sizes stay as the reset left them.
  if (Block_Int_Count > 0) {
    num.principal_angle = I(4);
    num.n_angles = I(5);
    num.n_frames = I(7);
    num.n_pixels = I(24);
  }
  if (!detail::Read_Block(run, Block_F, 1)) return;
  if (Block_Real_Count > 0) {
    num.scan_type = "2theta";
    num.wavelength = F(18);
    for (int k = 0; k < 5; ++k) num.conditions[static_cast<std::size_t>(k)] = F(46 + k);
  }
  // Header-only reading stops before the arrays are allocated.
  if (Numor_Header_Only) return;
  if (!detail::Allocate_Frames(run, num, 2)) return;
  if (!detail::Read_Block(run, Block_I, 2)) return;
  if (Block_Int_Count == 0) return;
  // Length of one frame's record in integer block 2, which holds the frames one after another.
  // With 2 angles and 400 pixels it is 404, so frame 2 has base 404 and its counts are I(409) to
  // I(808). The 64-bit type keeps the products below from overflowing.
  const std::int64_t record = std::int64_t{num.n_pixels} + num.n_angles + 2;
  if (Block_Int_Count != std::int64_t{num.n_frames} * record) {
    Set_Err_Instrm_Data("Counts problems in Numor format for PWK Instrument");
    return;
  }
  for (std::int64_t j = 1; j <= num.n_frames; ++j) {
    const std::int64_t base = (j - 1) * record;  // v(i) is I(base + i)
    // The record has the monitor first and the time second; the table has them the other way
    // round, time in row 1 and monitor in row 2, and the sums below rely on that. A stored time of
    // 5000 becomes 5.
    Put(num.frame_table, 1, j, static_cast<float>(I(base + 2)) * 0.001f);
    Put(num.frame_table, 2, j, static_cast<float>(I(base + 1)));
    Put(num.frame_table, 3, j, static_cast<float>(I(base + 3)) * 0.001f);
    for (std::int64_t i = 1; i <= num.n_pixels; ++i)
      Put(num.counts, i, j, static_cast<float>(I(base + 4 + i)));
  }
  // The time is the total over the frames and the monitor their mean: times 10, 10, 20 and
  // monitors 100, 200, 300 give 40 and 200.
  float time = 0, monitor = 0;
  for (std::int32_t j = 0; j < num.frame_table.columns; ++j) {
    time += num.frame_table.at(0, j);
    monitor += num.frame_table.at(1, j);
  }
  num.time = time;
  // The test avoids a division by zero when the run declares no frames.
  if (num.n_frames > 0) num.monitor = monitor / static_cast<float>(num.n_frames);
}

void Read_Numor_PWL(std::string_view file_name, Powder_Numor& num) {
  Reset(num);
  Run_File run;
  if (!detail::Load_Run_File(file_name, " Problems trying to read the Numor for PWL Instrument in file ",
                             run))
    return;
  using Counts = std::array<std::int32_t, Block_Types>;
  // The block counts tell where the counts are: layout 1 has them alone in integer block 2, layout
  // 2 has them there after three leading values, and layout 3 has them in real block 2.
  int layout = 0;
  if (Block_Counts == Counts{1, 2, 1, 2, 2, 0, 0})
    layout = 1;
  else if (Block_Counts == Counts{1, 2, 1, 1, 2, 0, 0})
    layout = 2;
  else if (Block_Counts == Counts{1, 2, 1, 2, 1, 0, 0})
    layout = 3;
  if (layout == 0) {
    Set_Err_Instrm_Data("This numor does not correspond with PWL Format");
    return;
  }
  if (!Start_One_Shot(run, num)) return;
  // Depends on the run number, so it must follow the header: 102576 gives 0.2 and 102577 gives
  // 0.1.
  num.scan[1] = num.numor < 102577 ? 0.2f : 0.1f;
  if (!Read_Plain_Title(run, num)) return;
  if (!detail::Read_Block(run, Block_I, 1)) return;
  if (Block_Int_Count > 0) {
    if (layout == 1) {
      num.principal_angle = I(4);
      num.n_angles = I(5);
      num.angle_calc_type = I(9);
      num.n_pixels = I(24);
      for (int k = 0; k < 7; ++k) num.acq_flags[static_cast<std::size_t>(k)] = I(25 + k);
    } else {
      // Layouts 2 and 3 take no pixel count here; it follows later from the size of the block with
      // the counts.
      num.acq_flags[0] = I(8);
    }
  }
  if (!detail::Read_Block(run, Block_F, 1)) return;
  if (Block_Real_Count > 0) {
    // In layout 3 the monitor, the time and the scan value already stand in this block, and the
    // conditions start at value 15 instead of 46. The wavelength is value 18 in all layouts.
    if (layout == 3) {
      num.monitor = F(1);
      num.time = F(2);
      num.scan[0] = F(3);
      for (int k = 0; k < 3; ++k) num.conditions[static_cast<std::size_t>(k)] = F(15 + k);
    } else {
      const int n_conditions = layout == 1 ? 5 : 3;
      for (int k = 0; k < n_conditions; ++k) num.conditions[static_cast<std::size_t>(k)] = F(46 + k);
      if (layout == 1) num.scan[0] = F(7);
    }
    num.wavelength = F(18);
  }
  if (layout == 1) {
    const std::int64_t rows = std::int64_t{num.n_angles} + 4;
    // Both sizes come from the file, so they are held against its length before memory is taken:
    // the limit is ten values per line, or 10000 for 1000 lines.
    if (!detail::Check_Size(run, num.n_pixels, 1) || !detail::Check_Size(run, rows, 1)) return;
    Allocate_Numor_Array(num.counts, num.n_pixels, 1);
    Allocate_Numor_Array(num.frame_table, static_cast<std::int32_t>(std::max<std::int64_t>(rows, 0)), 1);
    num.monitor = 0;
    num.time = 0;
    if (!detail::Read_Block(run, Block_F, 2)) return;
    // An absent block reads as empty without an error, so the emptiness is tested here.
    if (Block_Real_Count < 1) {
      Set_Err_Instrm_Data("Problem reading Time, Monitor, Counts, Angles parameters in Numor:" +
                          detail::Six_Digits(num.numor));
      return;
    }
    Put(num.frame_table, 1, 1, F(1) * 0.001f);
    Put(num.frame_table, 2, 1, F(2));
    Put(num.frame_table, 3, 1, F(3));
    // Values from the fourth on are scaled by 0.001 like the first, while the second and third are
    // kept as they are. With 1 angle the table has 5 rows, and values beyond F(5) are dropped by
    // Put.
    for (std::int64_t k = 1; 3 + k <= Block_Real_Count; ++k)
      Put(num.frame_table, 3 + k, 1, F(3 + k) * 0.001f);
    // Taken back from the table; the row tests cover a negative angle count, which can leave the
    // table with no rows.
    num.time = num.frame_table.rows > 0 ? num.frame_table.at(0, 0) : 0.0f;
    num.monitor = num.frame_table.rows > 1 ? num.frame_table.at(1, 0) : 0.0f;
    // Header-only reading can stop only here, because time and monitor come from real block 2. The
    // counts array is then allocated but all zero.
    if (Numor_Header_Only) return;
    if (!detail::Read_Block(run, Block_I, 2)) return;
    if (Block_Int_Count != num.n_pixels) {
      Set_Err_Instrm_Data("Problem reading Counts in Numor:" + detail::Six_Digits(num.numor));
      return;
    }
    for (std::int64_t k = 1; k <= num.n_pixels; ++k) Put(num.counts, k, 1, static_cast<float>(I(k)));
  } else if (layout == 2) {
    Release_Numor_Array(num.counts);
    if (!detail::Read_Block(run, Block_I, 2)) return;
    const std::int32_t c = Block_Int_Count;
    if (c > 0) {
      // The first three values are monitor, time and scan value, so a block of 1603 integers holds
      // 1600 counts, starting at I(4).
      num.n_pixels = c - 3;
      num.monitor = static_cast<float>(I(1));
      num.time = static_cast<float>(I(2)) * 0.001f;
      num.scan[0] = static_cast<float>(I(3)) * 0.001f;
      if (!Numor_Header_Only && c - 3 >= 1) {
        Allocate_Numor_Array(num.counts, c - 3, 1);
        for (std::int64_t k = 1; k <= c - 3; ++k) Put(num.counts, k, 1, static_cast<float>(I(3 + k)));
      }
    }
  } else {
    Release_Numor_Array(num.counts);
    if (!detail::Read_Block(run, Block_F, 2)) return;
    // Here the whole block is counts, so its size is the number of pixels.
    const std::int32_t c = Block_Real_Count;
    if (c > 0) {
      num.n_pixels = c;
      if (!Numor_Header_Only) {
        Allocate_Numor_Array(num.counts, c, 1);
        for (std::int64_t k = 1; k <= c; ++k) Put(num.counts, k, 1, F(k));
      }
    }
  }
}

void Read_Numor_PWM(std::string_view file_name, Powder_Numor& num) {
  constexpr std::string_view wrong = "This numor does not correspond to PWM Format";
  Reset(num);
  Run_File run;
  // Checks the instrument code in the first A block and locates the blocks, but does not compare
  // block counts. A block the run lacks shows up below as an empty one.
  if (!detail::Open_Named_Run(file_name, "PWM",
                              " Problems trying to read the Numor for PWM Instrument in file ", wrong, run))
    return;
  if (!Read_Header(run, num)) return;
  std::int32_t n_chars = 0;
  std::string text;
  if (!detail::Read_A(run, 2, n_chars, text, Short_Buffer)) return;
  if (n_chars > 0) {
    // The A2 line has fixed columns: the title in 1 to 60, the scan type in 73 to 80.
    num.title = Fit(Used(detail::Columns(text, 1, 60)), Numor_Title_Length);
    num.scan_type = Fit(detail::Columns(text, 73, 80), Numor_Scan_Type_Length);
  }
  if (!detail::Read_Block(run, Block_I, 1)) return;
  if (Block_Int_Count > 0) {
    // The frame loop depends on this step, as no other statement of this reader sets the numbers
    // of frames, angles and pixels.
    detail::Store_Scan_Integers(num);
  }
  if (!detail::Read_Block(run, Block_F, 1)) return;
  if (Block_Real_Count > 0) {
    num.wavelength = F(18);
    for (int k = 0; k < 3; ++k) num.scan[static_cast<std::size_t>(k)] = F(36 + k);
    for (int k = 0; k < 5; ++k) num.conditions[static_cast<std::size_t>(k)] = F(46 + k);
  }
  // A run that declares no frames holds no data: refuse it rather than
  // return an empty run as read.
  if (num.n_frames < 1) {
    Set_Err_Instrm_Data("No frames in Numor:" + detail::Six_Digits(num.numor));
    return;
  }
  // Values expected in each frame's real block: time, monitor, one more value and the angles, so 5
  // for 2 angles.
  const std::int64_t rows = std::int64_t{num.n_angles} + 3;
  if (!detail::Allocate_Frames(run, num, 3)) return;
  num.time = 0;
  num.monitor = 0;
  // Block 1 of each type holds the run's parameters, so frame j is in real block j + 1 and integer
  // block j + 1.
  for (std::int32_t j = 1; j <= num.n_frames; ++j) {
    if (!detail::Read_Block(run, Block_F, j + 1)) return;
    // Must match exactly; a missing block counts 0 values and is refused here too.
    if (Block_Real_Count != rows) {
      Set_Err_Instrm_Data("Problem reading Time, Monitor, Counts, Angles parameters in Frame: " +
                          std::to_string(j) + " Numor:" + detail::Six_Digits(num.numor));
      return;
    }
    Put(num.frame_table, 1, j, F(1) * 0.001f);
    Put(num.frame_table, 2, j, F(2));
    Put(num.frame_table, 3, j, F(3));
    for (std::int64_t k = 1; k <= num.n_angles; ++k) Put(num.frame_table, 3 + k, j, F(3 + k) * 0.001f);
    num.time += num.frame_table.at(0, j - 1);
    num.monitor += num.frame_table.at(1, j - 1);
    // Header-only reading ends after the real block of frame 1, so time and monitor are then those
    // of the first frame, not the total and the mean.
    if (Numor_Header_Only) return;
    if (!detail::Read_Block(run, Block_I, j + 1)) return;
    if (Block_Int_Count != num.n_pixels) {
      Set_Err_Instrm_Data("Problem reading Counts in Frame: " + std::to_string(j));
      return;
    }
    for (std::int64_t k = 1; k <= num.n_pixels; ++k) Put(num.counts, k, j, static_cast<float>(I(k)));
  }
  // The monitor becomes a mean while the time stays a total. A run with no frames was refused
  // above, so the divisor is at least 1.
  num.monitor /= static_cast<float>(num.n_frames);
}

void Read_Numor_PWN(std::string_view file_name, Powder_Numor& num) {
  Reset(num);
  Run_File run;
  if (!detail::Open_Named_Run(file_name, "PWN",
                              " Problems trying to read the Numor for PWN Instrument in file ",
                              "This numor does not correspond with PWN Format", run))
    return;
  // The sizes are fixed, not read from the file: nine blocks of 64 counts. The arrays exist,
  // filled with zeros, even when only the header is read.
  num.n_frames = 9;
  num.n_pixels = 64;
  Allocate_Numor_Array(num.counts, 64, 9);
  Allocate_Numor_Array(num.frame_table, 9, 9);
  if (!Read_Header(run, num, true)) return;
  std::int32_t n_chars = 0;
  std::string text;
  if (!detail::Read_A(run, 2, n_chars, text, Short_Buffer)) return;
  if (n_chars > 0) {
    num.scan_type = "2Theta";
    // Index counts from 1 and gives 0 when the label is not found. The search minds case, so
    // "Title" does not match inside "Subtitle".
    const std::int64_t t = detail::Index(text, "Title");
    const std::int64_t u = detail::Index(text, "Subtitle");
    if (t >= 1) {
      // Cuts out what lies between the two labels. For "Title: Ni Subtitle:" t is 1 and u is 11,
      // so columns 6 to 10 give ": Ni", and the title is what follows the colon. Without
      // "Subtitle" the range is empty and no title is set.
      const std::string part(Used(detail::Left_Adjusted(detail::Columns(text, t + 5, u - 1))));
      const auto colon = part.find(':');
      if (colon != std::string::npos)
        num.title = Fit(detail::Columns(part, static_cast<std::int64_t>(colon) + 2, 80), Numor_Title_Length);
    }
  }
  if (!detail::Read_Block(run, Block_F, 1)) return;
  if (Block_Real_Count > 0) {
    num.monitor = F(1);
    num.time = F(2);
    num.wavelength = F(5);
    num.scan[0] = F(12);
    // Time goes to row 1 and monitor to row 2, as in the other readers, although the block has
    // them in the opposite order. Only column 1 of the table is filled; the other eight stay zero.
    Put(num.frame_table, 1, 1, F(2));
    Put(num.frame_table, 2, 1, F(1));
    Put(num.frame_table, 3, 1, F(11));
    // The further values of the block fill the rows that remain.
    for (std::int64_t k = 4; k <= 9; ++k) Put(num.frame_table, k, 1, F(27 + k));
  }
  if (!detail::Read_Block(run, Block_F, 2)) return;
  if (Block_Real_Count > 0) {
    // The block holds these three in the reverse of the record's order.
    num.conditions[2] = F(1);
    num.conditions[1] = F(2);
    num.conditions[0] = F(3);
  }
  if (Numor_Header_Only) return;
  // Integer block b belongs to detector b and fills column b of the counts.
  for (std::int32_t b = 1; b <= 9; ++b) {
    if (!detail::Read_Block(run, Block_I, b)) return;
    if (Block_Int_Count != 64) {
      Set_Err_Instrm_Data("Problem reading Counts for Detector " + std::to_string(b) + " for PWN Instrument");
      return;
    }
    for (std::int64_t k = 1; k <= 64; ++k) Put(num.counts, k, b, static_cast<float>(I(k)));
  }
}

void Read_Numor_PWP(std::string_view file_name, Powder_Numor& num) {
  Reset(num);
  Run_File run;
  // Also checks the block counts, so the six real blocks and the J block read below are known to
  // be declared.
  if (!detail::Load_PWP_Run_File(file_name, run)) return;
  if (!Start_One_Shot(run, num)) return;
  std::int32_t n_chars = 0;
  std::string text;
  if (!detail::Read_A(run, 2, n_chars, text, Long_Buffer)) return;
  if (n_chars > 0) {
    const std::int64_t p = detail::Index(text, "Title :");
    const std::int64_t q = detail::Index(text, "Local");
    // The label has 7 characters, so the text starts at p + 7; it ends two columns before "Local".
    // With p = 1 and q = 20 the title is columns 8 to 18.
    if (p >= 1) num.title = Fit(detail::Columns(text, p + 7, q - 2), Numor_Title_Length);
    // The blanks are part of the label, which is 20 characters long, hence r + 20 below. The
    // sample text is put before the title found above with "--" between, so this step must come
    // second.
    const std::int64_t r = detail::Index(text, "SAMPLE             :");
    const std::int64_t e = detail::Index(text, "Experimentalist");
    if (r >= 1)
      num.title = Fit(std::string(Used(detail::Columns(text, r + 20, e - 2))) + "--" + num.title,
                      Numor_Title_Length);
  }
  if (!detail::Read_Block(run, Block_F, 1)) return;
  if (Block_Real_Count > 0) num.wavelength = F(4);
  // The values of blocks 2 to 4 are not used; reading them makes a run with a malformed block
  // fail.
  for (std::int32_t j = 2; j <= 4; ++j)
    if (!detail::Read_Block(run, Block_F, j)) return;
  if (!detail::Read_Block(run, Block_F, 5)) return;
  if (Block_Real_Count > 0) {
    num.monitor = F(51);
    num.time = F(52);
  }
  if (!detail::Read_Block(run, Block_F, 6)) return;
  if (Block_Real_Count > 0) {
    for (int k = 0; k < 3; ++k) num.conditions[static_cast<std::size_t>(k)] = F(2 + k);
    num.scan[0] = F(5);
  }
  // The pixel count comes from the J block, so header-only reading leaves it unset.
  if (Numor_Header_Only) return;
  if (!detail::Read_Block(run, Block_J, 1)) return;
  const std::int32_t n = Block_Int_Count;
  num.n_pixels = n;
  if (n >= 1) {
    // Divides a range of 160 by the number of counts: 1600 counts give 0.1. The test above keeps n
    // = 0 out of the division.
    num.scan[1] = 160.0f / static_cast<float>(n);
    Allocate_Numor_Array(num.counts, n, 1);
    for (std::int64_t k = 1; k <= n; ++k) Put(num.counts, k, 1, static_cast<float>(I(k)));
  }
}

void Read_Powder_Numor_File(std::string_view file_name, std::string_view instrument, Powder_Numor& num,
                            std::optional<bool> header_only) {
  // Clears the record before a reader is chosen, so old values do not depend on the choice for
  // being removed.
  Reset(num);
  // Paths are taken whole; the run's own name follows the last separator.
  const std::string path(Used(file_name));
  // For "/data/012345" the last separator is at 5, so the run's name starts at 6; without a
  // separator it starts at 0.
  const auto slash = path.rfind('/');
  // Pairs each code with its reader; a new powder instrument needs an entry here to be reached
  // through this function.
  static constexpr detail::Coded_Reader<Powder_Numor> readers[] = {{"PWK", Read_Numor_PWK},
                                                                   {"PWL", Read_Numor_PWL},
                                                                   {"PWM", Read_Numor_PWM},
                                                                   {"PWN", Read_Numor_PWN},
                                                                   {"PWP", Read_Numor_PWP}};
  detail::Read_By_Code<Powder_Numor>(
      file_name, instrument, num, header_only.value_or(false), readers,
      " Not Implemented for the Powder Instrument name: ", slash == std::string::npos ? 0 : slash + 1);
}

}  // namespace vdl::instrument
