// The common helpers are header-only; this unit gives the module a library.
#include "vdl/common/text.hpp"
