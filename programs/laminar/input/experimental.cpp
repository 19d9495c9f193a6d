// The EXPERIMENTAL section: the observed pattern or streak files, the
// excluded regions and the background (interpolated points, Chebyshev
// coefficients or scaled background patterns) with their codes.
#include <string>
#include <vector>

#include "laminar/input/input.hpp"
#include "laminar/input/lines.hpp"
#include "platform/records/records.hpp"

namespace laminar::input {
namespace {

using records::Target;

// Binds one target to each of the n floats at values, so the array needs room for n, and one
// Read_Numbers call settles the whole line.
bool Read_Vector(const std::string& text, float* values, int32_t n) {
  std::vector<Target> targets;
  for (int32_t k = 0; k < n; ++k) targets.emplace_back(values[k]);
  return Read_Numbers(text, targets);
}

void Say(const std::string& text) { records::Write_Formatted(6, "(A)", {text}); }

// Right-aligned to three places: 7 gives two blanks and "7", while 1000 keeps its four digits.
std::string I3(int32_t k) {
  std::string s = std::to_string(k);
  return s.size() < 3 ? std::string(3 - s.size(), ' ') + s : s;
}

// The next line after i that does not begin with "!" (blank lines count);
// 0 past the section.
int32_t Next_Uncommented(int32_t i, const Section_Range& r) {
  // i and j are line numbers counted from 1, hence the j - 1 into Input_Lines. For the same reason
  // 0 can stand for "none".
  for (int32_t j = i + 1; j <= r.last; ++j)
    if (Left_Trim(Input_Lines[j - 1]).rfind('!', 0) != 0) return j;
  return 0;
}

}  // namespace

// Walks the section by keyword; a branch that takes further lines moves i past them. Values go to
// gen_values and their codes to the same slots of gen_codes: slot 0 is the scale factor, the
// Chebyshev coefficients start at Gen_Fixed, and the pattern scales follow them. The first failure
// ends the reading through Fail.
bool Read_Experimental_Section() {
  auto& m = model;
  auto& g = m.gen_values;
  auto& gc = m.gen_codes;
  m.bgr_patterns = m.bgr_interpolation = m.bgr_chebyshev = false;
  // These record which instructions were met; only the test after the loop looks at them, so the
  // keywords may come in nearly any order.
  bool file = false, format = false, expstreak = false, bgrinter = false, bgrcheb = false, bgrnum = false,
       bgrpatt = false;
  int32_t n_patt = 0;
  const Section_Range r = Section(7);
  Keyword_Line kl;
  for (int32_t i = r.first; i <= r.last; ++i) {
    if (!Split_Keyword(Input_Lines[i - 1], kl)) continue;
    if (!Takes(Section_Keywords("EXPERIMENTAL"), kl.key)) continue;
    const std::string& k = kl.key;
    if (k == "FILE") {
      if (!Read_Numbers(kl.rest_raw, {Target(m.obs_file, 20), Target(m.scale_factor), Target(gc[0])}))
        return Fail("ERROR reading file instruction" + At_Line(i));
      g[0] = m.scale_factor;
      file = true;
    } else if (k == "EXCLUDED_REGIONS") {
      int32_t n = 0;
      if (!Read_Numbers(kl.rest, {Target(n)}))
        return Fail("ERROR reading number of excluded region" + At_Line(i));
      // Checked before n sizes the arrays and sets how many lines are consumed.
      if (n < 1 || n > Max_Excluded)
        return Fail("ERROR: the number of excluded regions must be 1 to " + std::to_string(Max_Excluded) +
                    At_Line(i));
      m.n_excluded = n;
      m.excl_low.assign(n, 0.0f), m.excl_high.assign(n, 0.0f);
      for (int32_t e = 0; e < n; ++e) {
        const int32_t line = i + 1 + e;
        // The range test comes first, so a section that ends early is refused before a line beyond
        // it is read.
        if (line > r.last ||
            !Read_Numbers(Input_Lines[line - 1], {Target(m.excl_low[e]), Target(m.excl_high[e])}))
          return Fail("ERROR reading the excluded region number " + I3(e + 1) +
                      At_Line(std::min(line, r.last)));
      }
      i += n;
    } else if (k == "FFORMAT") {
      if (!Read_Numbers(kl.rest, {Target(m.file_format, 20)}))
        return Fail("ERROR reading file format instruction" + At_Line(i));
      format = true;
    } else if (k == "EXPSTREAK") {
      int32_t n = 0;
      if (!Read_Numbers(kl.rest, {Target(n), Target(m.scale_factor), Target(gc[0])}))
        return Fail("ERROR reading experimental streak file instruction" + At_Line(i));
      if (n < 1) return Fail("ERROR: the number of experimental streaks must be positive" + At_Line(i));
      g[0] = m.scale_factor;
      m.n_streaks = n;
      // Only the file name, h and k are filled below; the l limits, steps and start offsets keep
      // these zeros when this reader returns.
      m.streak_file.assign(n, ""), m.h_streak.assign(n, 0), m.k_streak.assign(n, 0);
      m.l0_streak.assign(n, 0.0f), m.l1_streak.assign(n, 0.0f), m.dl_streak.assign(n, 0.0);
      m.streak_start.assign(n + 1, 0);
      bool last_read = false;
      for (int32_t s = 0; s < n; ++s) {
        // Here i itself advances, past blanks and comments too, so the outer loop goes on after
        // the last streak line.
        ++i;
        while (i <= r.last && Is_Blank_Or_Comment(Input_Lines[i - 1])) ++i;
        if (i > r.last) return Fail("ERROR reading experimental streak file instruction" + At_Line(r.last));
        last_read = Read_Numbers(
            Left_Trim(Input_Lines[i - 1]),
            {Target(m.streak_file[s], 31), Target(m.h_streak[s]), Target(m.k_streak[s])});
        // An unreadable streak line is refused wherever it stands.
        if (!last_read) return Fail("ERROR reading experimental streak file instruction" + At_Line(i));
      }
      m.exp_streak = true;
      m.adapt_quad = 1;
      // Streaks count as the observed file and also meet the background condition at the end, so
      // FFORMAT is all that is still required.
      expstreak = file = true;
    } else if (k == "BGRINTER") {
      m.bgr_interpolation = true;
      m.bgr_mode = "INTERPOLATION";
      if (!Read_Numbers(kl.rest, {Target(m.bgr_file, 20)}))
        return Fail("ERROR reading background linear interpolation instruction" + At_Line(i));
      bgrinter = true;
    } else if (k == "BGRCHEB") {
      m.bgr_chebyshev = true;
      int32_t n = 0;
      if (!Read_Numbers(kl.rest, {Target(n)}) || n < 1 || n > Max_Cheb_Coeffs)
        return Fail("ERROR reading background Chebychev instruction: 1 to " +
                    std::to_string(Max_Cheb_Coeffs) + " coefficients" + At_Line(i));
      // Pattern scales are stored behind the coefficients. A pattern read first would sit at
      // Gen_Fixed, where the first coefficient is about to be written.
      if (m.N_Bgr_Patterns > 0) return Fail("ERROR: BGRCHEB comes before the BGRPATT lines" + At_Line(i));
      m.N_Cheb_Coeffs = n;
      // A blank line is not skipped here: it would be taken as the line of values.
      const int32_t values = Next_Uncommented(i, r);
      const int32_t codes = values > 0 ? Next_Uncommented(values, r) : 0;
      if (values == 0 || !Read_Vector(Input_Lines[values - 1], m.Cheb_Coeffs.data(), n))
        return Fail("ERROR reading background Chebychev coefficients" + At_Line(values > 0 ? values : i));
      for (int32_t c = 0; c < n; ++c) g[Gen_Fixed + c] = m.Cheb_Coeffs[c];
      // codes == 0 must be tested first, since it would otherwise index the line before the first.
      if (codes == 0 || !Read_Vector(Input_Lines[codes - 1], &gc[Gen_Fixed], n) ||
          !Codes_In_Range(Input_Lines[codes - 1],
                          std::span<const float>(&gc[Gen_Fixed], static_cast<std::size_t>(n))))
        return Fail("ERROR reading background Chebychev instruction" + At_Line(codes > 0 ? codes : values));
      bgrcheb = true;
      i = codes;
    } else if (k == "BGRNUM") {
      int32_t n = 0;
      if (!Read_Numbers(kl.rest, {Target(n)}))
        return Fail("ERROR reading number of background patterns" + At_Line(i));
      bgrnum = true;
    } else if (k == "BGRPATT") {
      if (n_patt == Max_Bgr_Patterns)
        return Fail("ERROR: at most " + std::to_string(Max_Bgr_Patterns) + " background patterns" +
                    At_Line(i));
      const int32_t kk = n_patt++;
      m.bgr_patterns = true;
      Say(" => Reading background pattern #" + I3(kk + 1));
      m.Bgr_Pattern_File.resize(n_patt), m.Bgr_Hkl_File.resize(n_patt);
      // A reference into gen_codes, so the read stores the code in place. With 3 coefficients, the
      // second pattern (kk = 1) uses slot Gen_Fixed + 4.
      float& code = gc[Gen_Fixed + m.N_Cheb_Coeffs + kk];
      std::string name, hkl;
      float scale = 0.0f;
      // The four-field form is tried first; if it fails, the line is read again without the
      // reflection file. The name left empty then makes Read_Background_Patterns skip the
      // reflections.
      if (Read_Numbers(kl.rest_raw, {Target(name, 20), Target(scale), Target(code), Target(hkl, 20)})) {
        Say(" => The background pattern and hkl files have been successfully read: " + Trim(name) + " " +
            Trim(hkl));
      } else {
        Say(" => No hkl file was found for background pattern #" + I3(kk + 1));
        hkl.clear();
        if (!Read_Numbers(kl.rest_raw, {Target(name, 20), Target(scale), Target(code)}))
          return Fail("ERROR reading background pattern instruction" + At_Line(i));
        Say(" => The background pattern file has been successfully read: " + Trim(name));
      }
      m.Bgr_Pattern_File[kk] = Trim(name), m.Bgr_Hkl_File[kk] = Trim(hkl);
      m.Bgr_Scales[kk] = scale;
      g[Gen_Fixed + m.N_Cheb_Coeffs + kk] = scale;
      bgrpatt = true;
    } else {
      continue;
    }
    // Kept current after each handled keyword, because the BGRCHEB branch tests it on later lines.
    m.N_Bgr_Patterns = n_patt;
  }
  // 3 coefficients and 2 patterns give Gen_Fixed + 5.
  m.N_Gen_Params = Gen_Fixed + m.N_Cheb_Coeffs + m.N_Bgr_Patterns;
  // BGRNUM and BGRPATT satisfy the background condition only together; either of the other kinds
  // does so alone.
  if (file && format && (expstreak || bgrinter || bgrcheb || (bgrnum && bgrpatt))) return true;
  return Fail("ERROR: file details, file format, background file name or background calculation missing!");
}

}  // namespace laminar::input
