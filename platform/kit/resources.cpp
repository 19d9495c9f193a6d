// The resource table in use and the lookups in it.
#include "platform/kit/resources.hpp"

namespace kit {

namespace {

// Not owned; while it is null, each lookup gives nullptr.
const Resource_Table* table = nullptr;

// Of entries with the same id the first wins. The pointer leads into the table's own vector and
// dangles once that reallocates or is destroyed.
template <class T>
const T* Find_In(const std::vector<T>& list, int id) {
  for (const T& r : list)
    if (r.id == id) return &r;
  return nullptr;
}

}  // namespace

void Use_Resources(const Resource_Table* resources) { table = resources; }
const Resource_Table* Resources() { return table; }

const Dialog_Resource* Find_Dialog_Resource(int id) { return table ? Find_In(table->dialogs, id) : nullptr; }
const Menu_Resource* Find_Menu_Resource(int id) { return table ? Find_In(table->menus, id) : nullptr; }
const Toolbar_Resource* Find_Toolbar_Resource(int id) {
  return table ? Find_In(table->toolbars, id) : nullptr;
}
// An entry with empty text still gives a pointer; nullptr means no entry or no table.
const std::string* Find_String_Resource(int id) {
  const String_Resource* s = table ? Find_In(table->strings, id) : nullptr;
  return s ? &s->text : nullptr;
}

}  // namespace kit
