// Orbicon, the general crystallography calculator: a console program of
// numbered menus, without arguments.
#include "orbicon/shell/shell.hpp"

int main() {
  orbicon::shell::Principal_Menu();
  return 0;
}
