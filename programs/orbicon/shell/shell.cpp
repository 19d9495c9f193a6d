// The principal menu.
#include "orbicon/shell/shell.hpp"

#include <string>

#include "orbicon/atomistics/atomistics.hpp"
#include "orbicon/chemistry/chemistry.hpp"
#include "orbicon/console/console.hpp"
#include "orbicon/geometry/geometry.hpp"
#include "orbicon/groups/groups.hpp"
#include "orbicon/reflections/reflections.hpp"
#include "vdl/messages/console.hpp"

namespace orbicon::shell {

namespace con = orbicon::console;

// Shows the principal menu and runs the chosen submenu, redrawing after each return until the user
// answers 0 or nothing, then waits for a key press before clearing the screen.
void Principal_Menu() {
  for (;;) {
    con::Clear_Screen();
    con::Lines({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Principal Menu ",
                " ======================", " ", " ", " [0] Exit", " ", " [1] Space Groups",
                " [2] Reflections", " [3] Atomistics Calculations", " [4] Chemical Information",
                " [5] Geometry calculations", " "});
    const std::string a = con::Menu_Answer(5);
    // Leaves the loop rather than the function, so the closing message below is still shown.
    if (a.empty() || a == "0") break;
    if (a == "1") groups::Space_Groups_Menu();
    if (a == "2") reflections::Reflections_Menu();
    if (a == "3") atomistics::Atomistic_Menu();
    if (a == "4") chemistry::Chemical_Menu();
    if (a == "5") geometry::Geometry_Menu();
  }
  // Must come before the final clearing, which would otherwise wipe the message at once.
  vdl::messages::Question_Message_Con(" => Press <enter> to close the program ...");
  con::Clear_Screen();
}

}  // namespace orbicon::shell
