/*
 * Compiles the mirror trace for the Shortcuts policy, once per tally type, to back the extern
 * template declarations in the header.
 */
#include "render/reflection.h"

namespace orbeline {

template void TraceReflection<Shortcuts>(const World&, const SphereShadows&, Vector&, Vector&, Real&,
                                         Real&, const RayStart&, unsigned, NoEvents&);
template void TraceReflection<Shortcuts>(const World&, const SphereShadows&, Vector&, Vector&, Real&,
                                         Real&, const RayStart&, unsigned, RowEvents&);

}  // namespace orbeline
