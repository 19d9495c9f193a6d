#include "nanopair/pdf/writers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <span>
#include <thread>

#include "nanopair/job/fatal.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/export/vesta.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/threads/pool.hpp"

namespace nanopair::pdf {

namespace {

using vdl::Trim;
using vdl::Trimmed;

std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

float At(const std::vector<float>& v, std::size_t i) { return i < v.size() ? v[i] : 0.0f; }

// The label of kind k, blank for a kind without one.
const std::string& Kind_Label_Of(const Pair_Kinds& kinds, int32_t k) {
  static const std::string none;
  return U(k) < kinds.Kind_Label.size() ? kinds.Kind_Label[U(k)] : none;
}

// The kinds whose histograms and distance lines are formed at once.
constexpr int32_t Kinds_Per_Batch = 4096;

// The digits of 0 to 99, two a number.
constexpr std::string_view Digit_Pairs =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// v right-aligned in the width of field (digits of an integer not
// negative), two digits at a time; the digits that do not fit are left
// out.
void Put_Digits(uint64_t v, std::span<char> field) {
  std::size_t at = field.size();
  for (; v >= 100 && at >= 2; v /= 100) {
    const std::size_t d = 2 * static_cast<std::size_t>(v % 100);
    field[--at] = Digit_Pairs[d + 1];
    field[--at] = Digit_Pairs[d];
  }
  if (at == 0) return;
  do {
    field[--at] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0 && at > 0);
}

// v in "f12.6": a value not negative, below 99999 and not halfway between
// two sixth decimals, so that the nearest integer of v 10^6 (exact in
// double) holds its digits.
void Put_Fixed(float v, std::span<char, 12> field) {
  // v 10^6 is exact in double and below 2^37, so adding a half is exact and
  // truncating it rounds halves up, as the nearest integer does.
  // NOLINTNEXTLINE(bugprone-incorrect-roundings)
  const auto n = static_cast<uint64_t>(static_cast<double>(v) * 1.0e6 + 0.5);
  // The six decimals two at a time, each pair in its place.
  const auto decimals = static_cast<uint32_t>(n % 1000000);
  const auto put_pair = [&field](std::size_t at, uint32_t pair) {
    field[at] = Digit_Pairs[2 * pair];
    field[at + 1] = Digit_Pairs[2 * pair + 1];
  };
  put_pair(6, decimals / 10000);
  put_pair(8, decimals / 100 % 100);
  put_pair(10, decimals % 100);
  field[5] = '.';
  Put_Digits(n / 1000000, field.first<5>());
}

// A value that "f12.6" writes as printf would: not negative, below 99999,
// not halfway between two sixth decimals.
bool Plain_Fixed(float v) {
  if (!(v >= 0.0f && v < 99999.0f)) return false;
  // A value halfway at the sixth decimal is an odd multiple of 1/128; v 128
  // is exact and below 2^24, where every whole float is an integer.
  const float q = v * 128.0f;
  const auto whole = static_cast<int64_t>(q);
  return !(static_cast<float>(whole) == q && (whole & 1) != 0);
}

// The head of a kind's block, each record ended by a line end: its title,
// "(t3,a,t11,2f12.6,t36,f12.6)" of the label, weights and amplitude (the
// label from column 3, its characters from column 11 on overwritten by the
// weights) and the title of the distances; false for an empty label or one
// of more than 32 characters, or a number that needs the rules of the
// formatted records.
bool Kind_Head(const std::string& label, const std::array<float, 2>& w, float amp, std::string& out) {
  if (label.empty() || label.size() > 32) return false;
  for (const float v : {w[0], w[1], amp})
    if (!Plain_Fixed(v)) return false;
  std::array<char, 47> line;
  line.fill(' ');
  std::copy_n(label.begin(), std::min<std::size_t>(label.size(), 8), line.begin() + 2);
  Put_Fixed(w[0], std::span(line).subspan<10, 12>());
  Put_Fixed(w[1], std::span(line).subspan<22, 12>());
  Put_Fixed(amp, std::span(line).subspan<35, 12>());
  out += "# Label      bi          bj           amp\n";
  out.append(line.data(), line.size());
  out += "\n#   Num   Rij         fwhm        mult\n";
  return true;
}

// The records "(i6,t7,2f12.6,t32,i5)" of a kind's distances appended to
// out, each ended by a line end, for numbers within their fields
// (distances and widths not negative, none halfway between two sixth
// decimals); false, out as it was, when a number needs the rules of the
// formatted records.
bool Distance_Lines(const Pair_Histogram& h, std::string& out) {
  constexpr std::size_t width = 37;
  const int32_t n = h.Distance_Count();
  if (n > 999999) return false;
  const std::size_t start = out.size();
  out.resize(start + width * U(n), ' ');
  // Each line set in place in the text, the blanks first.
  char* line = out.data() + start;
  for (int32_t j = 0; j < n; ++j, line += width) {
    const float r = h.Distance[U(j)], w = h.Fwhm[U(j)];
    const int32_t m = h.Multiplicity[U(j)];
    if (m < 0 || m > 99999 || !Plain_Fixed(r) || !Plain_Fixed(w)) {
      out.resize(start);
      return false;
    }
    const std::span<char, width> l(line, width);
    Put_Digits(U(j + 1), l.first<6>());
    Put_Fixed(r, l.subspan<6, 12>());
    Put_Fixed(w, l.subspan<18, 12>());
    Put_Digits(U(m), l.subspan<31, 5>());
    line[36] = '\n';
  }
  return true;
}

// The points of a curve written in the format, a record each, their
// records formed on the pool a chunk of points at a time and written in
// order; items(i) gives the values of point i.
constexpr int32_t Points_Per_Record_Chunk = 256;

template <typename Items>
void Write_Point_Records(int32_t unit, int32_t points, std::string_view format, const Items& items) {
  namespace th = vdl::threads;
  std::vector<std::string> text(U(th::Chunk_Count(points, Points_Per_Record_Chunk)));
  th::For_Chunks(static_cast<int32_t>(text.size()), [&](int32_t c) {
    const th::Chunk_Range r = th::Chunk_Of(c, points, Points_Per_Record_Chunk);
    for (int32_t i = r.first; i < r.last; ++i) {
      const auto values = items(U(i));
      for (const std::string& record : records::Write_Formatted_Records(format, values, nullptr, false))
        text[U(c)].append(record).push_back('\n');
    }
  });
  for (const std::string& t : text)
    if (!t.empty()) records::Write_Record(unit, std::string_view(t).substr(0, t.size() - 1));
}

}  // namespace

int32_t Open_Result_File(const std::string& name, const std::string& failure, bool stream) {
  const int32_t unit = vdl::strings::Get_Free_Unit();
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (stream) {
    o.access = records::Open_Access::Stream;
    o.form = records::Open_Form::Unformatted;
  }
  if (unit < 0) job::Stop_With_Message(failure);
  if (records::Open(unit, name, o) != records::Ok)
    job::Stop_With_Message(failure + " (" + records::Open_Failure_Reason() + ")");
  return unit;
}

namespace {

// The records of a formatted write appended to out, each ended by a line
// end, as the unit would take them.
void Append_Records(std::string& out, std::string_view format, std::initializer_list<records::Item> items) {
  for (const std::string& record : records::Write_Formatted_Records(
           format, std::span<const records::Item>(items.begin(), items.size()), nullptr, false))
    out.append(record).push_back('\n');
}

// The texts written one after the other on the stream unit, their bytes
// set on the pool a chunk of texts at a time: the status of the write.
constexpr int32_t Texts_Per_Copy = 64;

[[nodiscard]] int Write_Texts(int32_t unit, std::span<const std::string> texts) {
  namespace th = vdl::threads;
  std::vector<std::size_t> at(texts.size() + 1, 0);
  for (std::size_t t = 0; t < texts.size(); ++t) at[t + 1] = at[t] + texts[t].size();
  if (at.back() == 0) return records::Ok;
  const int32_t n = static_cast<int32_t>(texts.size());
  return records::Write_Bytes_Filled(unit, at.back(), [&](std::span<std::byte> out) {
    th::For_Chunks(th::Chunk_Count(n, Texts_Per_Copy), [&](int32_t c) {
      const th::Chunk_Range r = th::Chunk_Of(c, n, Texts_Per_Copy);
      for (int32_t t = r.first; t < r.last; ++t)
        std::memcpy(out.data() + at[U(t)], texts[U(t)].data(), texts[U(t)].size());
    });
  });
}

// The block of kind k of the pairs file appended to out, each record ended
// by a line end: its head and distances, written directly where printf
// writes them as the records do, through the formatted records otherwise.
void Kind_Block(const Pair_Kinds& kinds, int32_t k, const Pair_Histogram& h, std::string& out) {
  const std::array<float, 2> w = U(k) < kinds.Kind_Weights.size() ? kinds.Kind_Weights[U(k)]
                                                                  : std::array<float, 2>{};
  const std::string& label = Kind_Label_Of(kinds, k);
  const float amp = At(kinds.Kind_Amp, U(k));
  if (!Kind_Head(label, w, amp, out)) {
    out += "# Label      bi          bj           amp\n";
    Append_Records(out, "(t3,a,t11,2f12.6,t36,f12.6)", {label, w[0], w[1], amp});
    out += "#   Num   Rij         fwhm        mult\n";
  }
  if (Distance_Lines(h, out)) return;
  for (int32_t j = 0; j < h.Distance_Count(); ++j)
    Append_Records(out, "(i6,t7,2f12.6,t32,i5)",
                   {j + 1, h.Distance[U(j)], h.Fwhm[U(j)], h.Multiplicity[U(j)]});
}

// The kinds of a chunk of the count lines of the pairs file, and the
// chunks whose lines are written at once.
constexpr int32_t Kinds_Per_Count_Chunk = 1024;
constexpr int32_t Count_Chunks_Per_Write = 64;

// The bytes of a kind's count line with its line end, whatever its count.
constexpr std::size_t Count_Field_Bytes = 14;
std::size_t Count_Line_Bytes(const std::string& label) { return Count_Field_Bytes + label.size() + 1; }

// The count line of a kind, "(i8,6x,a)" of its number of distances and its
// label, ended by a line end.
void Append_Count_Line(std::string& out, int32_t count, const std::string& label) {
  if (count < 0 || count > 99999999) {
    Append_Records(out, "(i8,6x,a)", {count, label});
    return;
  }
  std::array<char, Count_Field_Bytes> head;
  head.fill(' ');
  Put_Digits(U(count), std::span(head).first<8>());
  out.append(head.data(), head.size()).append(label).push_back('\n');
}

// The count lines of kinds first to last - 1 (0-based), formed on the pool
// a chunk of kinds at a time, one text a chunk.
std::vector<std::string> Count_Lines(const Pair_Kinds& kinds, std::span<const int32_t> counts, int32_t first,
                                     int32_t last) {
  namespace th = vdl::threads;
  const int32_t n = last - first;
  std::vector<std::string> text(U(th::Chunk_Count(n, Kinds_Per_Count_Chunk)));
  th::For_Chunks(static_cast<int32_t>(text.size()), [&](int32_t c) {
    const th::Chunk_Range r = th::Chunk_Of(c, n, Kinds_Per_Count_Chunk);
    for (int32_t k = first + r.first; k < first + r.last; ++k)
      Append_Count_Line(text[U(c)], counts[U(k)], Kind_Label_Of(kinds, k));
  });
  return text;
}

std::size_t Bytes_Of(std::span<const std::string> texts) {
  std::size_t n = 0;
  for (const std::string& t : texts) n += t.size();
  return n;
}

// A batch of kinds of the pair file: the number of distances and the
// largest multiplicity of each, and the text of their blocks, a chunk of
// kinds a text.
struct Kind_Batch {
  int32_t first = 0;
  std::vector<int32_t> counts;
  std::vector<int32_t> most;
  std::vector<std::string> blocks;
  bool formed = true;
  std::string message;
};

// The kinds of a chunk of a batch's blocks.
constexpr int32_t Kinds_Per_Block_Chunk = 64;

// The histograms of kinds first on (a batch, or those left) formed on the
// pool a chunk of kinds at a time, and with blocks the chunk's text formed
// at once; a chunk's histograms are kept only while its text is formed.
void Form_Batch(const Pair_Kinds& kinds, const Pair_Histograms& histograms, int32_t first, bool blocks,
                Kind_Batch& b) {
  namespace th = vdl::threads;
  const int32_t last = std::min(histograms.Kind_Count(), first + Kinds_Per_Batch);
  const int32_t n = std::max(last - first, 0);
  const int32_t chunks = th::Chunk_Count(n, Kinds_Per_Block_Chunk);
  b.first = first;
  b.message.clear();
  b.formed = static_cast<bool>(histograms.Form);
  if (!b.formed) return;
  b.counts.assign(U(n), 0);
  b.most.assign(U(n), 0);
  b.blocks.resize(blocks ? U(chunks) : 0);
  std::vector<std::string> failed(U(chunks));
  std::vector<char> ok(U(chunks), 1);
  th::For_Chunks(chunks, [&](int32_t c) {
    const th::Chunk_Range r = th::Chunk_Of(c, n, Kinds_Per_Block_Chunk);
    // Each thread's histograms keep their room from chunk to chunk.
    thread_local std::vector<Pair_Histogram> formed;
    if (!histograms.Form(first + r.first, first + r.last, formed, failed[U(c)]) ||
        formed.size() != U(r.last - r.first)) {
      ok[U(c)] = 0;
      return;
    }
    if (blocks) b.blocks[U(c)].clear();
    for (int32_t j = r.first; j < r.last; ++j) {
      const Pair_Histogram& h = formed[U(j - r.first)];
      b.counts[U(j)] = h.Distance_Count();
      for (const int32_t m : h.Multiplicity) b.most[U(j)] = std::max(b.most[U(j)], m);
      if (blocks) Kind_Block(kinds, first + j, h, b.blocks[U(c)]);
    }
  });
  for (int32_t c = 0; c < chunks && b.formed; ++c)
    if (!ok[U(c)]) {
      b.formed = false;
      b.message = failed[U(c)];
    }
}

}  // namespace

void Write_Pairs_List(const job::PDF_Phase& phase, const Pair_Kinds& kinds, const Pair_Histograms& histograms,
                      std::string_view name) {
  const std::string file = Trimmed(name, Trim::Both);
  const int32_t u = Open_Result_File(
      file,
      "Error opening the file: " + file + " ... Check if the file is already opened in another process!",
      true);
  const int32_t k_count = histograms.Kind_Count();
  const auto fail = [&](const std::string& message) {
    records::Close(u, true);  // no pair file rather than part of one
    job::Stop_With_Message(message.empty() ? "The pair histograms of " + file + " cannot be formed"
                                           : message);
  };
  // A failed write (a full disk, a limit on the file's size): the old file
  // stays, and the stop says why the records could not write it.
  const auto write_failed = [&] {
    records::Close(u);
    job::Stop_With_Message("Error writing the file: " + file);
  };
  std::vector<int32_t> counts(U(std::max(k_count, 0)), 0);
  int32_t most_multiplicity = 0;
  const auto keep_counts = [&](const Kind_Batch& b) {
    if (!b.formed) fail(b.message);
    for (std::size_t j = 0; j < b.counts.size(); ++j) {
      counts[U(b.first) + j] = b.counts[j];
      most_multiplicity = std::max(most_multiplicity, b.most[j]);
    }
  };
  const auto bytes = [](const std::string& t) { return std::as_bytes(std::span(t.data(), t.size())); };
  // The text of the records, written as bytes on a stream: the head, and
  // the count lines of the kinds formed on the pool a group of chunks at a
  // time. The count lines have one width whatever the counts, so their
  // room is left (only its last line end written) and they are written
  // there once the blocks have given their counts; where the stream cannot
  // be written at a position, the counts are formed before any line.
  std::vector<std::string> text(1);
  text[0] = "# List of generated pairs for given compound of formula: " + phase.Formula + "\n";
  Append_Records(text[0], "(a,i5)", {"# Number of different kind of pairs: ", k_count});
  text[0] += "# Number of distances for each kind: \n";
  // The bytes of the count lines, a write of them at a time: a line's
  // width is its label's and the count field's, whatever the count.
  const int32_t per_write = Kinds_Per_Count_Chunk * Count_Chunks_Per_Write;
  std::vector<std::size_t> count_bytes;
  std::size_t room = 0;
  for (int32_t first = 0; first < k_count; first += per_write) {
    std::size_t bytes_of_write = 0;
    for (int32_t k = first; k < std::min(k_count, first + per_write); ++k)
      bytes_of_write += Count_Line_Bytes(Kind_Label_Of(kinds, k));
    count_bytes.push_back(bytes_of_write);
    room += bytes_of_write;
  }
  // Every byte of the file has its room taken before it is written, the
  // head and the count lines here and each batch of blocks below, so that
  // no block is left for the rename over an old file to place.
  if (records::Take_Room(u, text[0].size() + room) != records::Ok || Write_Texts(u, text) != records::Ok)
    write_failed();
  const int64_t counts_at = records::Stream_Position(u);
  Kind_Batch batches[2];
  if (counts_at == 0)
    for (int32_t first = 0; first < k_count; first += Kinds_Per_Batch) {
      Form_Batch(kinds, histograms, first, false, batches[0]);
      keep_counts(batches[0]);
    }
  if (counts_at == 0) {
    for (int32_t first = 0; first < k_count; first += per_write) {
      text = Count_Lines(kinds, counts, first, std::min(k_count, first + per_write));
      if (Write_Texts(u, text) != records::Ok) write_failed();
    }
  } else {
    // The room of the count lines is left, their last line end written
    // where it belongs.
    if (room > 0 && records::Write_Bytes_At(u, counts_at + static_cast<int64_t>(room) - 1,
                                            bytes(std::string(1, '\n'))) != records::Ok)
      write_failed();
  }
  // The blocks, batch after batch: on more than one thread the next batch
  // is formed on the pool, from a thread of its own, while this one writes
  // the last.
  const int32_t n_batches = vdl::threads::Chunk_Count(k_count, Kinds_Per_Batch);
  const bool overlap = vdl::threads::Thread_Count() > 1;
  if (n_batches > 0) Form_Batch(kinds, histograms, 0, true, batches[0]);
  for (int32_t b = 0; b < n_batches; ++b) {
    Kind_Batch& done = batches[b % 2];
    Kind_Batch& next = batches[(b + 1) % 2];
    keep_counts(done);
    const bool more = b + 1 < n_batches;
    std::thread former;
    if (more && overlap)
      former = std::thread([&] { Form_Batch(kinds, histograms, (b + 1) * Kinds_Per_Batch, true, next); });
    int written = records::Take_Room(u, Bytes_Of(done.blocks));
    for (const std::string& t : done.blocks)
      if (written == records::Ok) written = records::Write_Bytes(u, bytes(t));
    if (former.joinable()) former.join();
    if (written != records::Ok) write_failed();
    if (more && !overlap) Form_Batch(kinds, histograms, (b + 1) * Kinds_Per_Batch, true, next);
  }
  if (counts_at != 0) {
    int64_t at = counts_at;
    for (int32_t first = 0, w = 0; first < k_count; first += per_write, ++w) {
      text = Count_Lines(kinds, counts, first, std::min(k_count, first + per_write));
      std::string lines;
      lines.reserve(Bytes_Of(text));
      for (const std::string& t : text) lines += t;
      if (lines.size() != count_bytes[U(w)]) fail("The count lines of " + file + " changed their width");
      if (records::Write_Bytes_At(u, at, bytes(lines)) != records::Ok) write_failed();
      at += static_cast<int64_t>(lines.size());
    }
  }
  records::Close(u);
  // The layout of the file stays that of its readers: a number too large
  // for its field is written as asterisks, and said so here.
  int64_t most_distances = 0;
  for (const int32_t d : counts) most_distances = std::max<int64_t>(most_distances, d);
  const struct {
    const char* what;
    int64_t value, limit;
  } fields[] = {{"the number of pair kinds", k_count, 99999},
                {"the number of distances of a kind", most_distances, 99999999},
                {"the number of a distance", most_distances, 999999},
                {"the multiplicity of a distance", most_multiplicity, 99999}};
  for (const auto& f : fields)
    if (f.value > f.limit)
      job::Screen(" => Warning! In the pairs file " + file + " " + f.what + " (up to " +
                  std::to_string(f.value) + ") does not fit its field of " +
                  std::to_string(std::to_string(f.limit).size()) + " digits: written as asterisks");
}

void Write_Gcalc_File(const job::PDF_Pattern& pattern, std::string_view name) {
  const std::string file = Trimmed(name, Trim::Both);
  const int32_t u = Open_Result_File(file, "Error opening the file: " + file);
  records::Write_Record(u, "XYDATA");
  records::Write_Record(u, "TITLE Calculated PDF(r) for ''");
  records::Write_Record(u, "Scattering variable: Distance");
  records::Write_Record(u, "# R           Gcalc(R)");
  records::Write_Formatted(u, "(a,i6)", {"NPOINTS: ", pattern.Npts});
  records::Write_Record(u, "Legend_X    Distance");
  records::Write_Record(u, "Legend_Y      G(R)");
  Write_Point_Records(u, pattern.Npts, "(t3,f12.5,t13,2f13.6)", [&](std::size_t i) {
    return std::array<records::Item, 3>{At(pattern.X, i), At(pattern.Ycalc, i), At(pattern.Sigma, i)};
  });
  records::Close(u);
}

void Write_PDF_Prf(const job::Job_State& job, const job::PDF_Pattern& pattern, std::string_view name) {
  std::string file = Trimmed(name, Trim::Both);
  if (file.find(".prf") == std::string::npos) file += ".prf";
  const int32_t u = Open_Result_File(file, "Error opening the file: " + file);
  records::Write_Record(u, "Title: Observed-Calculated PDF(r) for " + Trimmed(pattern.Pdf_File, Trim::Both));
  records::Write_Record(u, "# R           Gobs(R)       Sigma(Gobs)    Gcalc(R)");
  for (const job::PDF_Phase& ph : job.Phases)
    records::Write_Record(u, "Pairs file for phase '" + Trimmed(ph.Title, Trim::Both) +
                                 "' : " + Trimmed(ph.Pair_File, Trim::Both));
  records::Write_Formatted(u, "(a,i6)", {"NPOINTS: ", pattern.Npts});
  records::Write_Record(u, "Legend_X    Distance(Angstroms)");
  records::Write_Record(u, "Legend_Y      G(R)");
  Write_Point_Records(u, pattern.Npts, "(t3,f10.5,t12,3f12.6)", [&](std::size_t i) {
    return std::array<records::Item, 4>{At(pattern.X, i), At(pattern.Yobs, i), At(pattern.Sigma, i),
                                        At(pattern.Ycalc, i)};
  });
  records::Close(u);
}

std::vector<std::string> Nanopair_Vesta_Lines(const job::Job_State& job, std::string_view code) {
  vdl::exports::Vesta_Scene scene;
  const std::string name = Trimmed(code, Trim::Trailing);
  scene.title = job.Phases.empty() ? std::string() : Trimmed(job.Phases[0].Title, Trim::Trailing);
  scene.structure_file = name + ".cif";
  for (const std::string& line : job.Qst_Lines) {
    const std::string up = vdl::strings::Upper_Copy(line);
    const std::size_t at = up.find("BOX");
    if (at == std::string::npos) continue;
    scene.box = Trimmed(line.substr(at + 3), Trim::Trailing);
    break;
  }
  std::vector<std::string> centres;
  std::vector<std::string> firsts;
  for (const std::string& line : job.Qst_Lines) {
    const std::string up = vdl::strings::Upper_Copy(line);
    if (const std::size_t c = up.find("CONN"); c != std::string::npos) {
      std::string rest = Trimmed(line.substr(c + 4), Trim::Both);
      std::size_t b = rest.find(' ');
      const std::string first = vdl::Padded(vdl::Fit(rest.substr(0, b), 2), 2);
      rest = b == std::string::npos ? std::string() : Trimmed(rest.substr(b), Trim::Both);
      b = rest.find(' ');
      const std::string second = b == std::string::npos ? rest + " " : rest.substr(0, b + 1);
      const std::string remainder = b == std::string::npos ? std::string() : rest.substr(b + 1);
      scene.bonds.push_back({first + "  " + second + "  " + remainder, false});
      firsts.push_back(Trimmed(first, Trim::Trailing));
    } else if (const std::size_t p = up.find("POLY"); p != std::string::npos) {
      centres.push_back(vdl::Fit(Trimmed(line.substr(p + 4), Trim::Both), 2));
      scene.polyhedra = true;
    }
  }
  for (std::size_t i = 0; i < scene.bonds.size(); ++i)
    for (const std::string& c : centres)
      if (firsts[i].substr(0, firsts[i].find(' ')) == Trimmed(c, Trim::Trailing))
        scene.bonds[i].polyhedron = true;
  return vdl::exports::Vesta_Scene_Lines(scene);
}

void Write_Nanopair_Vesta(const job::Job_State& job, std::string_view code) {
  const std::string file = Trimmed(code, Trim::Trailing) + ".vesta";
  const int32_t u = Open_Result_File(file, "Error opening the file: " + file);
  for (const std::string& line : Nanopair_Vesta_Lines(job, code)) records::Write_Record(u, line);
  records::Close(u);
}

void Write_Nanopair_Banner(std::optional<int32_t> unit) {
  const std::vector<std::string> lines = {
      "",
      "",
      "                      ------ PROGRAM: Nanopair  ------",
      "                    ---- Version 0.7 October 2016 ----",
      "    **********************************************************************",
      "    *       Refinement of PDF patterns from *.VDF and *.GR  files        *",
      "    *              with Restraints on distances and angles               *",
      "    **********************************************************************",
      "                (Pair-distribution functions of molecules and nanocrystals)",
      ""};
  for (const std::string& l : lines) {
    if (unit)
      records::Write_Record(*unit, l);
    else
      job::Screen(l);
  }
}

}  // namespace nanopair::pdf
