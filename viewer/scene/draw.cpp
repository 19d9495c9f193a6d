/*
 * Keeps the table of drawing functions that the scene calls through Draw(), and a recorder that
 * fills such a table by storing calls instead of drawing. The recorder is in place until
 * Set_Draw_Table copies another table over it. Recorded calls pass through one shared pointer,
 * which new_list aims at the list being compiled and end_list aims back at the store for calls
 * outside lists. The state is global, so a fresh recording begins with Reset_Recorder.
 */
#include "viewer/scene/draw.hpp"

#include <map>

namespace viewer::scene {

namespace {

// A map keeps its elements in place as others are added, so Target stays valid when names are
// generated during a compile.
std::map<uint32_t, Recorded_List> Lists;
std::vector<Recorded> Outside;
// Starts at 1 because 0 is never a list name in OpenGL.
uint32_t Next_Name = 1;
// The calls of the list being compiled, or those outside any list.
std::vector<Recorded>* Target = &Outside;
// The calls OpenGL refuses: a list begun while another is compiled (whose
// calls then go on into that one), a list ended when none is.
int Faults = 0;

void Put(Op op, std::vector<double> v, std::string text = {}) {
  Target->push_back({op, std::move(v), std::move(text)});
}

std::vector<double> Colour_Values(const Rgba& c) { return {c[0], c[1], c[2], c[3]}; }

// The functions fill Draw_Table by position. Their order must follow its members; two swapped
// entries of the same signature, such as push and pop, would still compile. They capture nothing,
// as plain function pointers require.
const Draw_Table Recorder{
    [](int32_t count) {
      // Names are consecutive: with Next_Name at 5, a count of 3 makes 5, 6 and 7 and returns 5.
      const uint32_t first = Next_Name;
      for (int32_t i = 0; i < count; ++i)
        Lists[Next_Name++] = Recorded_List{first + static_cast<uint32_t>(i), true, {}};
      return first;
    },
    [](uint32_t list) {
      if (Target != &Outside) {
        ++Faults;
        return;
      }
      // Also creates an entry for a name that gen_lists did not give out.
      Recorded_List& l = Lists[list];
      l.name = list;
      l.calls.clear();
      Target = &l.calls;
    },
    [] {
      if (Target == &Outside) ++Faults;
      Target = &Outside;
    },
    [](uint32_t list) { Put(Op::Call_List, {static_cast<double>(list)}); },
    [](uint32_t list, int32_t count) {
      for (int32_t i = 0; i < count; ++i) {
        auto it = Lists.find(list + static_cast<uint32_t>(i));
        // The entry stays with live false, so List_Live can tell a deleted list; unknown names are
        // passed over.
        if (it != Lists.end()) {
          it->second.live = false;
          it->second.calls.clear();
        }
      }
    },
    [] { Put(Op::Push, {}); },
    [] { Put(Op::Pop, {}); },
    [](float x, float y, float z) {
      Put(Op::Translate, {x, y, z});
    },
    [](float a, float x, float y, float z) {
      Put(Op::Rotate, {a, x, y, z});
    },
    [](float x, float y, float z) {
      Put(Op::Scale, {x, y, z});
    },
    [](const std::array<float, 16>& m) { Put(Op::Mult_Matrix, std::vector<double>(m.begin(), m.end())); },
    [](const Rgba& c) { Put(Op::Material, Colour_Values(c)); },
    [](const Rgba& c) { Put(Op::Colour, Colour_Values(c)); },
    [](float w) { Put(Op::Line_Width, {w}); },
    [](Cap cap, bool on) {
      // The capability is stored as its place in the enum: switching Depth_Test on records {2, 1}.
      Put(Op::Enable, {static_cast<double>(cap), on ? 1.0 : 0.0});
    },
    [](Prim prim) { Put(Op::Begin, {static_cast<double>(prim)}); },
    [](float x, float y, float z) {
      Put(Op::Normal, {x, y, z});
    },
    [](float x, float y, float z) {
      Put(Op::Vertex, {x, y, z});
    },
    [] { Put(Op::End, {}); },
    [](double r, int32_t slices, int32_t stacks) {
      Put(Op::Sphere, {r, static_cast<double>(slices), static_cast<double>(stacks)});
    },
    [](double base, double top, double height, int32_t slices, int32_t stacks) {
      Put(Op::Cylinder, {base, top, height, static_cast<double>(slices), static_cast<double>(stacks)});
    },
    [](double outer, int32_t slices, int32_t loops) {
      Put(Op::Disk, {outer, static_cast<double>(slices), static_cast<double>(loops)});
    },
    [](const std::string& text) { Put(Op::Text, {}, text); },
    [](const Rgba& clear, int32_t vx, int32_t vy, int32_t side, double half) {
      Put(Op::Begin_Frame, {clear[0], clear[1], clear[2], clear[3], static_cast<double>(vx),
                            static_cast<double>(vy), static_cast<double>(side), half});
    },
    [] { Put(Op::End_Frame, {}); },
};

// Must stand after Recorder: variables in one file are initialised in order, and this copies it.
Draw_Table Table = Recorder;

}  // namespace

void Set_Draw_Table(const Draw_Table& table) { Table = table; }
const Draw_Table& Draw() { return Table; }
const Draw_Table& Recorder_Table() { return Recorder; }

void Reset_Recorder() {
  Lists.clear();
  Outside.clear();
  Next_Name = 1;
  // Clearing Lists destroys the vector Target may point to, so it has to be aimed at Outside
  // again.
  Target = &Outside;
  Faults = 0;
}

int Recorder_Faults() { return Faults; }

const std::vector<Recorded>& Recorded_Calls(uint32_t list) {
  // Static, so the reference returned for an unknown name outlives the call.
  static const std::vector<Recorded> none;
  auto it = Lists.find(list);
  return it == Lists.end() ? none : it->second.calls;
}

bool List_Live(uint32_t list) {
  auto it = Lists.find(list);
  return it != Lists.end() && it->second.live;
}

const std::vector<Recorded>& Immediate_Calls() { return Outside; }

}  // namespace viewer::scene
