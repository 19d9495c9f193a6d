// The readers' errors shown in their boxes.
#include "plotter/files/read_error.hpp"

#include "plotter/files/boxes.hpp"

namespace plotter::files {

void Show_Read_Errors(Read_Errors& errors) {
  for (const Read_Error& e : errors) {
    if (e.notice)
      detail::Info_Box(e.message);
    else
      detail::Error_Box(e.message);
  }
  errors.clear();
}

}  // namespace plotter::files
