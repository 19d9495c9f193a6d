// The structure viewer's reader of command and structure files on any
// text: it never fails, and the scene it leaves, once drawn, is whole. Every atom has an
// orbit of at most the group's multiplicity, inside the cell unless in
// molecule mode; every bond set holds at least one segment; every list the
// scene names was compiled and not deleted; written back and read again
// the scene settles.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "viewer/scene/draw.hpp"
#include "viewer/scene/load.hpp"
#include "viewer/scene/scene.hpp"
#include "viewer/scene/view.hpp"
#include "viewer/scene/write.hpp"

namespace vs = viewer::scene;

namespace {

// The recorder's list bookkeeping (which lists were made, compiled and
// deleted) without the drawing calls: a scene of a large box compiles
// millions of them, and keeping each made a run take seconds.
vs::Draw_Table Lists_Only() {
  vs::Draw_Table t = vs::Recorder_Table();
  t.call_list = [](std::uint32_t) {};
  t.push = t.pop = t.end = [] {};
  t.translate = t.scale = t.normal = t.vertex = [](float, float, float) {};
  t.rotate = [](float, float, float, float) {};
  t.mult_matrix = [](const std::array<float, 16>&) {};
  t.material = t.colour = [](const vs::Rgba&) {};
  t.line_width = [](float) {};
  t.enable = [](vs::Cap, bool) {};
  t.begin = [](vs::Prim) {};
  t.sphere = [](double, std::int32_t, std::int32_t) {};
  t.cylinder = [](double, double, double, std::int32_t, std::int32_t) {};
  t.disk = [](double, std::int32_t, std::int32_t) {};
  t.text = [](const std::string&) {};
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  static const vs::Draw_Table table = Lists_Only();
  vs::Set_Draw_Table(table);
  vs::Reset_Recorder();
  vs::Forget_Lists();
  vs::Load_Qst_Lines(lines);
  // A group set after some atoms were made reaches their orbits at the
  // next frame.
  vs::Draw_Scene();
  const int multiplicity = vs::Scene_Space_Group().General_Multiplicity;
  FUZZ_CHECK(multiplicity >= 1);
  for (const vs::Scene_Atom& a : vs::Atoms()) {
    FUZZ_CHECK(!a.orbit.empty() && static_cast<int>(a.orbit.size()) <= multiplicity);
    FUZZ_CHECK(a.label.size() <= 10 && a.species.size() <= 2);
    FUZZ_CHECK(vs::List_Live(a.gl_list));
    if (!vs::Flags().molecule_mode)
      for (const vs::V3& p : a.orbit)
        for (float c : p) FUZZ_CHECK(c >= 0.0f && c <= 1.0f);
  }
  for (const vs::Scene_Bond& b : vs::Bonds()) {
    FUZZ_CHECK(vs::List_Live(b.gl_list));
    for (const vs::Bond_Set& s : b.sets) FUZZ_CHECK(!s.ends.empty());
  }
  if (const vs::Cell_Frame* c = vs::Scene_Cell_Frame()) FUZZ_CHECK(c->volume > 0);
  // Written back and read twice, the scene settles: the second writing is
  // the third (the first may still name a group by its operators, or hold
  // a field too wide to read back).
  const vs::Quat view{1, 0, 0, 0};
  vs::Load_Qst_Lines(vs::Qst_Lines(view));
  const std::vector<std::string> second = vs::Qst_Lines(view);
  vs::Load_Qst_Lines(second);
  FUZZ_CHECK(vs::Qst_Lines(view) == second);
  return 0;
}
