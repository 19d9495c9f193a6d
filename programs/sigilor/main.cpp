// sigilor: the magnetic space groups of the database, by number or symbol.
#include "sigilor/menu/menu.hpp"

int main() { return sigilor::menu::Sigilor_Main(); }
