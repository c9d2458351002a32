#include "render/reflection.h"

namespace orbeline {

template void TraceReflection<Shortcuts>(const World&, const SphereShadows&, Vector&, Vector&, Real&,
                                         Real&, const RayStart&, NoEvents&);
template void TraceReflection<Shortcuts>(const World&, const SphereShadows&, Vector&, Vector&, Real&,
                                         Real&, const RayStart&, RowEvents&);

}  // namespace orbeline
