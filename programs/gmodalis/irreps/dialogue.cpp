// The console dialogue over the PIR database: irreps blocks of several
// space groups written into one file.
#include <iostream>

#include "gmodalis/irreps/irreps.hpp"
#include "gmodalis/pir/pir.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/values.hpp"

namespace gmodalis::irreps {

namespace {

// Runs a question-and-answer loop that turns each space group and propagation vector typed into a
// block of irreps. The database is loaded first, because the entry listing, the selection and the
// matrices read from it. Each pass goes from the typed text to a row, its entry range, a Selection
// and a Block; the Selection's entries and operators then drive the matrices shown on out.
// Finished blocks gather in one list of lines, saved whole after each group. A refusal prints a
// message and ends the run with false, a blank group ends it with true.
bool Save(const std::string& path, const std::vector<std::string>& lines, std::ostream& out) {
  if (pir::Write_Lines(path, lines)) return true;
  out << " => " << pir::Err_Pir_Mess << '\n';
  return false;
}

// The answer to a prompt, cut to length; the end of input is a blank answer.
std::string Ask(const Answer_Reader& in, std::ostream& out, std::string_view prompt, std::size_t length) {
  out << prompt << std::flush;
  std::string answer;
  if (!in(answer)) answer.clear();
  // Dropped before the cut, so that a carriage return does not count towards length.
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  if (answer.size() > length) answer.resize(length);
  return vdl::Trimmed(answer, vdl::Trim::Trailing);
}

// Also cuts: a text longer than length loses its tail, which keeps the columns aligned.
std::string Padded(std::string text, std::size_t length) {
  text.resize(length, ' ');
  return text;
}

// The stored operator of entry e with the rotation of w (0 when none).
int32_t Stored_Operator(int32_t e, const pir::Op_Matrix& w) {
  // Operators count from 1, which leaves 0 free to mean none.
  for (int32_t o = 1; o <= pir::Entry_Of(e).nops; ++o) {
    pir::Op_Matrix s{};
    if (!pir::Unpack_Operator_Matrix(e, o, s) || s[3][3] == 0) continue;
    bool same = true;
    // Elements are compared after division by each matrix's own scale, so 2 over 2 equals 1 over
    // 1; the translation column is left out. The scale of w must not be zero, which Select ensures
    // for the operators it returns.
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) same = same && w[i][j] / w[3][3] == s[i][j] / s[3][3];
    if (same) return o;
  }
  return 0;
}

void Matrix_Line(std::ostream& out, std::string_view head, const std::vector<records::Item>& values) {
  std::vector<records::Item> items = {std::string(head)};
  items.insert(items.end(), values.begin(), values.end());
  out << records::Formatted_Text("(a,2304f10.5)", items) << '\n';
}

}  // namespace

bool Run_Irreps_Dialogue(const Answer_Reader& in, std::ostream& out, std::string_view prefix,
                         const std::string& smb_path) {
  // The file written replaces neither the database read nor the answers.
  const records::Calculation_Guard guard;
  if (!pir::Read_Data(prefix)) {
    out << " => " << pir::Err_Pir_Mess << '\n';
    return false;
  }
  // The file is written once a group has its block, never with a group
  // line alone, and an earlier smb_file.smb stays until then.
  std::vector<std::string> file;
  for (;;) {
    const std::string text = Ask(in, out, " => Enter the space Group (HM-symbol or number): ", 20);
    // Ask trims trailing blanks only, hence the leading trim here. The end of input arrives as an
    // empty answer and leaves by the same way.
    if (vdl::Trimmed(text, vdl::Trim::Leading).empty()) break;
    const int32_t row = Find_Row(text);
    if (row == 0) {
      out << " => The space group " << vdl::Trimmed(text, vdl::Trim::Both) << " is not in the PIR table\n";
      return false;
    }
    const std::string group = "  SPACE GROUP SYMBOL: " + std::string(Table_Symbol(row));
    out << group << '\n';
    const auto range = Row_Range(row);
    if (!range) {
      out << " => The PIR database holds no entry of " << Table_Symbol(row) << '\n';
      return false;
    }
    for (int32_t e = range->first; e <= range->second; ++e) {
      const pir::Entry& en = pir::Entry_Of(e);
      // Sample values for the free parameters: a k-vector (0, first parameter, 1/2) is listed as
      // 0.0000 0.1230 0.5000.
      const auto k = Entry_K(e, {0.123, 0.456, 0.321});
      out << records::Formatted_Text("(a,i5,a,i2,a,3f8.4)", {" Irrep#", e - range->first + 1,
                                                             ": " + Padded(en.label, 8) + " Dimension: ",
                                                             en.dim, " k-vector: ", k[0], k[1], k[2]})
          << '\n';
    }
    const std::string kt = Ask(in, out, " => Enter the propagation vector: ", 256);
    vdl::math3d::Vec3<float> k{};
    // The three components wholly: "0,5 0 0" is no (0, 5, 0).
    if (const std::string why = vdl::strings::Text_Values_Refusal(kt, {k[0], k[1], k[2]}, "the vector");
        !why.empty()) {
      out << " => Error reading the propagation vector: " << kt << '\n';
      return false;
    }
    const std::string kind = Ask(in, out, " => Extended Little Group (ELG) or Full Irreps (FI): ", 3);
    // Any other answer, such as "Elg", a blank or the end of input, gives the full irreps.
    const bool elg = kind == "ELG" || kind == "elg";
    const Selection sel = Select(text, k, elg);
    // A default Block has ok false, so the test below catches a failed selection as well as a
    // failed block.
    const Block block = sel.ok ? Format_Block(sel, k, elg) : Block{};
    if (!block.ok) {
      out << " => " << (sel.ok ? block.message : sel.message) << '\n';
      out << " => No irreps of " << Table_Symbol(row) << " are written\n";
      return false;
    }
    const std::array<double, 3> p = {double(k[0]), double(k[1]), double(k[2])};
    // Both buffers are column-major with a stride of Max_Dim whatever the entry's dimension:
    // element (r, c) lies at r + c * Max_Dim.
    std::vector<double> pr(pir::Max_Dim * pir::Max_Dim), dg(pir::Max_Dim * pir::Max_Dim);
    for (std::size_t n = 0; n < sel.entries.size(); ++n) {
      const int32_t e = sel.entries[n];
      const pir::Entry& en = pir::Entry_Of(e);
      if (n == 0) {
        out << " => Star of +/-K : \n";
        for (int32_t v = 1; v <= en.nk; ++v) {
          const auto kv = Entry_K(e, p, v);
          out << records::Formatted_Text("(a,i2,a,3f8.4)", {"    k", v, ": ", kv[0], kv[1], kv[2]}) << '\n';
        }
      }
      out << " =>  Irrep(" << Padded(en.label, 8) << ")\n";
      const std::size_t d = static_cast<std::size_t>(en.dim);
      for (std::size_t u = 0; u < sel.ops.size(); ++u) {
        const int32_t stored = Stored_Operator(e, sel.ops[u]);
        // The buffer is reused, so without this an operator with no stored match would show the
        // previous matrix instead of zeros.
        std::fill(pr.begin(), pr.end(), 0.0);
        if (stored > 0) pir::Unpack_Irrep_Matrix(e, stored, pr, pir::Max_Dim);
        // Format_Block has already made this call successfully for the same entries and operators,
        // so the result is not tested again.
        pir::Get_Irmatrix(e, Entry_K(e, p), sel.ops[u], dg, pir::Max_Dim);
        out << records::Formatted_Text("(i3,a)", {static_cast<int32_t>(u + 1), "  " + sel.op_texts[u]})
            << '\n';
        std::vector<records::Item> pv, dv;
        // Listed column by column, while dg below goes row by row: for d = 2 the offsets are 0, 1,
        // Max_Dim, Max_Dim + 1 here and 0, Max_Dim, 1, Max_Dim + 1 there.
        for (std::size_t c = 0; c < d; ++c)
          for (std::size_t r = 0; r < d; ++r) pv.emplace_back(pr[r + c * pir::Max_Dim]);
        for (std::size_t r = 0; r < d; ++r)
          for (std::size_t c = 0; c < d; ++c) dv.emplace_back(float(dg[r + c * pir::Max_Dim]));
        Matrix_Line(out, "        P(R)-matrix:", pv);
        Matrix_Line(out, "  D(g={R|v})-matrix:", dv);
      }
    }
    file.push_back(group);
    file.insert(file.end(), block.lines.begin(), block.lines.end());
    // The list holds every group so far, so each save repeats the earlier blocks, and a later
    // refusal leaves them in the file.
    if (!Save(smb_path, file, out)) return false;
  }
  return true;
}

}  // namespace gmodalis::irreps
