// The plain run of one atlas orbit: the reference every vector path equals.
#include "engine/atlaskernel.h"
#include "engine/atlasstep.h"
#include "zorpinex/mapstep.h"

namespace zx::atlas {

Orbit plainorbit(const Plan& plan, double h, double p, const Start& s) {
  Orbit o;
  double x = s.x, y = s.y, v1 = 1, v2 = 0, scale = 0;
  long long turns = 0;
  const double half = h / 2;
  const long long total = (long long)plan.transient + plan.measure;
  for (long long n = 0; n < total; ++n) {
    if (n == plan.transient) {
      canonical(v1, v2, scale);
      o.xt = x;
      o.yt = y;
      o.v1t = v1;
      o.v2t = v2;
      scale = 0;
      turns = 0;
    }
    const double dxp = x - 1.0, dyp = y - 1.0;
    const double size = atlasmap(x, y, v1, v2, p, half);
    const double dxn = x - 1.0, dyn = y - 1.0;
    turns += turnof(dyp, dyn, dxp * dyn - dyp * dxn);
    if (n % kRescaleSteps == kRescaleSteps - 1) canonical(v1, v2, scale);
    if (size > kEscape) {
      o.escaped = true;
      break;
    }
  }
  canonical(v1, v2, scale);
  o.x = x;
  o.y = y;
  o.v1 = v1;
  o.v2 = v2;
  o.scale = scale;
  o.turns = double(turns);
  return o;
}

}  // namespace zx::atlas
