// fmhost --version: the version of fmhost, and that of the plug-in it would load, as the
// plug-in itself answers Brelka_Version ( "long" ).
#pragma once

#include <iosfwd>

#include "Options.h"

namespace fmhost {

// Writes the two versions and answers the exit status: 0, or 2 when the plug-in cannot be
// loaded (fmhost's own version is written all the same). Main thread.
int printVersions(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace fmhost
