#pragma once
// The principal menu of the calculator: it hands each choice to one of its
// five sub-menus and ends when the user leaves it.
namespace orbicon::shell {

void Principal_Menu();

}  // namespace orbicon::shell
