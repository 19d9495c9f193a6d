// The named parameters of a run: the reader of PWP runs and the listing.
#include <string>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/instrument/internal.hpp"
#include "vdl/instrument/numor.hpp"

namespace vdl::instrument {

namespace {

// Fills a Numor_Info record from a PWP run and prints such a record as a listing. The reader takes
// the run's blocks in a fixed sequence, and each read puts its result in shared Block_ buffers, so
// a section is copied out before the next block is read. A failed read ends the work with the
// shared error state set and the record filled only as far as it got. The listing works from the
// record alone and chooses its sections by the instrument code.
constexpr std::size_t Name_Length = 40;
constexpr std::size_t Value_Length = 80;

// Entries "name: value" separated by TABs; the text after the last TAB is
// not an entry (it has no TAB closing it).
void Tab_Entries(std::string text, Numor_Info_Section& info) {
  // Each pass cuts one entry off the front: "T: 5\tP: 2\trest" gives the two entries "T: 5" and
  // "P: 2".
  for (auto tab = text.find('\t'); tab != std::string::npos; tab = text.find('\t')) {
    const std::string entry = text.substr(0, tab);
    text = text.substr(tab + 1);
    const auto colon = entry.find(':');
    // An entry without a colon gets an empty name and is kept whole as the value, so names and
    // texts stay matched by index.
    info.names.push_back(colon == std::string::npos ? std::string()
                                                    : Fit(entry.substr(0, colon), Name_Length));
    // colon counts from 0 and Columns from 1, hence + 2 for the character after the colon: in "T:
    // 5" colon is 1 and the value starts at column 3, blank included.
    info.texts.push_back(
        colon == std::string::npos
            ? Fit(entry, Value_Length)
            : Fit(detail::Columns(entry, static_cast<std::int64_t>(colon) + 2, 80), Value_Length));
  }
  info.n = static_cast<std::int32_t>(info.names.size());
}

// Copies real block j with its names. A failed read or an empty block leaves the section as it
// was.
void Real_Section(const detail::Run_File& run, std::int32_t j, Numor_Info_Section& section) {
  if (!detail::Read_Block(run, Block_F, j) || Block_Real_Count < 1) return;
  section.n = Block_Real_Count;
  section.reals.assign(Block_Reals.begin(), Block_Reals.begin() + Block_Real_Count);
  section.names.assign(static_cast<std::size_t>(Block_Real_Count), std::string());
  std::size_t k = 0;
  // Block_Text[0] is skipped; each later line holds five names of 16 columns. The seventh name (k
  // = 6) comes from t = 2, c = 1, columns 17 to 32. Values without a name keep an empty one, which
  // the listing passes over.
  for (std::size_t t = 1; t < Block_Text.size(); ++t)
    for (std::int64_t c = 0; c < 5; ++c, ++k)
      if (k < section.names.size())
        section.names[k] = Fit(detail::Columns(Block_Text[t], 16 * c + 1, 16 * c + 16), 16);
}

}  // namespace

void Read_Numor_Info_PWP(std::string_view file_name, Numor_Info& info_rec) {
  info_rec = Numor_Info{};
  Init_Err_Instrm_Data();
  detail::Run_File run;
  if (!detail::Load_PWP_Run_File(file_name, run)) return;
  // Loading only counts the blocks. The reads below look up each block's start line, so the blocks
  // must be located first.
  Locate_Numor_Blocks(run.lines, run.nlines);
  if (!detail::Read_R(run, info_rec.numor)) return;
  std::int32_t n_chars = 0;
  std::string text;
  if (!detail::Read_A(run, 1, n_chars, text, 1024)) return;
  if (n_chars > 0) {
    info_rec.instrument = Fit(detail::Columns(text, 1, 4), 4);
    info_rec.exp_name = Fit(detail::Columns(text, 5, 14), 10);
    info_rec.date = Fit(detail::Columns(text, 15, 32), 20);
  }
  if (!detail::Read_A(run, 2, n_chars, text, 1024)) return;
  // A text of up to 80 characters is taken whole as the name, with empty texts for the other three
  // entries; a longer one is split at its TABs.
  if (n_chars >= 1 && n_chars <= 80) {
    info_rec.info.n = 4;
    info_rec.info.names = {"Name", "Local Contact", "Experimentalist", "Proposal Number"};
    info_rec.info.texts = {Fit(text, Value_Length), "", "", ""};
    info_rec.header_text = Fit(text, Value_Length);
  } else if (n_chars > 80) {
    Tab_Entries(text, info_rec.info);
  }
  // The order is that of the real blocks: block j fills sections[j - 1], so a reordering would put
  // values under the wrong heading.
  Numor_Info_Section* sections[] = {&info_rec.optics,       &info_rec.mono_motors, &info_rec.diff_motors,
                                    &info_rec.detector_das, &info_rec.daq_params,  &info_rec.sample_status};
  for (std::int32_t j = 1; j <= 6; ++j) Real_Section(run, j, *sections[j - 1]);
  if (!detail::Read_Block(run, Block_J, 1)) return;
  if (Block_Int_Count > 0) {
    info_rec.counts_info.n = Block_Int_Count;
    info_rec.counts_info.ints.assign(Block_Ints.begin(), Block_Ints.begin() + Block_Int_Count);
    info_rec.counts_info.names = {" N. of Counts"};
  }
}

// Without a unit the lines go to unit 6. An instrument code other than exactly "PWP" or "PWL" gets
// only the part down to the sample information.
void Write_Numor_Info(const Numor_Info& info_rec, std::optional<std::int32_t> unit) {
  const int u = unit.value_or(6);
  const auto out = [u](const std::string& line) { records::Write_Record(u, line); };
  out("#### Numor Information ####");
  out("Numor: " + detail::Six_Digits(info_rec.numor));
  out(Padded("Instrument: " + info_rec.instrument, 49) + "Date: " + info_rec.date);
  out("Experimental Name: " + info_rec.exp_name);
  out(" ");
  out("#---- Sample Information ----#");
  for (std::size_t k = 0; k < info_rec.info.names.size(); ++k)
    out(info_rec.info.names[k] + ": " +
        (k < info_rec.info.texts.size() ? info_rec.info.texts[k] : std::string()));
  out(" ");
  // Stops at the shorter of names and values, and leaves out values whose name is empty.
  const auto reals = [&](const char* heading, const Numor_Info_Section& s, const char* format) {
    out(heading);
    for (std::size_t k = 0; k < s.names.size() && k < s.reals.size(); ++k)
      if (!s.names[k].empty()) out(s.names[k] + ": " + records::Formatted_Text(format, {s.reals[k]}));
    out(" ");
  };
  const std::string& code = info_rec.instrument;
  if (code == "PWP") {
    reals("#---- Diffractometer Optics and Reactor Parameters ----#", info_rec.optics, "(e15.8)");
    reals("#---- Monochromator Motor Parameters ----#", info_rec.mono_motors, "(e15.8)");
    reals("#---- Diffractometer Motor Parameters ----#", info_rec.diff_motors, "(e15.8)");
    reals("#---- Detector and DAS Parameters ----#", info_rec.detector_das, "(e15.8)");
    reals("#---- Data Acquisition Parameters ----#", info_rec.daq_params, "(e15.8)");
    reals("#---- Sample Status ----#", info_rec.sample_status, "(e15.8)");
    out("#---- Counts Information ----#");
    // A run without counts lists the count 0 under the usual name.
    const auto& c = info_rec.counts_info;
    out((c.names.empty() ? std::string(" N. of Counts") : c.names[0]) + ": " +
        records::Formatted_Text("(i8)", {c.n}));
    out(" ");
  } else if (code == "PWL") {
    out("#---- Data Acquisition Flags ----#");
    const auto& f = info_rec.daq_flags;
    for (std::size_t k = 0; k < f.names.size() && k < f.ints.size(); ++k)
      if (!f.names[k].empty()) out(f.names[k] + ": " + records::Formatted_Text("(i6)", {f.ints[k]}));
    out(" ");
    reals("#---- Data Acquisition Parameters ----#", info_rec.daq_params, "(e15.4)");
    out("#---- Counts Information ----#");
    // Entries the record lacks are left out.
    const auto& c = info_rec.counts_info;
    // Factors by position: a second value of 120000 is listed as 2 and a third value of 5000 as 5.
    const double scale[] = {1.0, 1.0 / 60000.0, 0.001};
    for (std::size_t k = 0; k < 3 && k < c.names.size() && k < c.ints.size(); ++k)
      out(c.names[k] + ": " + records::Formatted_Text("(e15.4)", {static_cast<float>(c.ints[k] * scale[k])}));
    out(" ");
  }
}

}  // namespace vdl::instrument
