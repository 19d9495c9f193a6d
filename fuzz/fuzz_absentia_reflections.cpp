// absentia's reflection readers on lines of any content, in the layout the
// first byte chooses: the list never outgrows its lines and its arrays stay
// of one length. The CIF layout also reads the header Browse takes: a cell
// is taken only when it is one, and what is not taken is reported.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "absentia/model/model.hpp"
#include "fuzz_input.hpp"

namespace am = absentia::model;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  am::Settings = am::Run_Settings{};
  am::Messages.clear();
  const int layout = data[0] % 4;
  am::Settings.Powder = layout == 3;
  am::Settings.Layout = layout == 3 ? 0 : layout;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  am::Reflections r;
  const bool ok = am::Read_Reflections(lines, r);
  FUZZ_CHECK(ok || !am::Messages.empty());
  FUZZ_CHECK(r.size() <= lines.size());
  FUZZ_CHECK(r.intensity.size() == r.size() && r.sigma.size() == r.size() && r.good.size() == r.size() &&
             r.two_theta.size() == r.size() && r.fwhm.size() == r.size());
  for (float x : r.intensity) FUZZ_CHECK(!(x > r.Imax) || am::Settings.Powder);
  if (layout == 2) {
    am::Messages.clear();
    const am::Cif_Header h = am::Read_Cif_Header("f.cif", lines);
    FUZZ_CHECK(h.cell_read || !am::Messages.empty());
    if (h.cell_read)
      for (std::size_t k = 0; k < 3; ++k) {
        FUZZ_CHECK(std::isfinite(h.cell[k]) && h.cell[k] > 0.0f);
        FUZZ_CHECK(h.cell[k + 3] > 0.0f && h.cell[k + 3] < 180.0f);
      }
    for (const auto& m : am::Messages) FUZZ_CHECK(m.text.rfind("File f.cif", 0) == 0);
  }
  return 0;
}
