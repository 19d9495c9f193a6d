#pragma once
// Scratch shared by the scene's files.
#include <cstdint>
#include <vector>

#include "viewer/scene/draw.hpp"
#include "viewer/scene/scene.hpp"

namespace viewer::scene::detail {

void Forget_Cell_Lists();
void Forget_Atom_Lists();
void Forget_Bond_Lists();
void Forget_Poly_Lists();
void Forget_Mag_Lists();

// M p, with M given column by column.
inline V3 Times(const M3& m, const V3& p) {
  return {m[0][0] * p[0] + m[1][0] * p[1] + m[2][0] * p[2], m[0][1] * p[0] + m[1][1] * p[1] + m[2][1] * p[2],
          m[0][2] * p[0] + m[1][2] * p[1] + m[2][2] * p[2]};
}

// The master list of a kind of object: a call of the list of every node
// that is not hidden, its name made on first use; nothing for an empty
// list.
template <class Node>
void Build_Master_List(uint32_t& master, const std::vector<Node>& nodes) {
  if (nodes.empty()) return;
  const Draw_Table& d = Draw();
  if (master == 0) master = d.gen_lists(1);
  d.new_list(master);
  for (const Node& n : nodes)
    if (!n.hidden) d.call_list(n.gl_list);
  d.end_list();
}

}  // namespace viewer::scene::detail
