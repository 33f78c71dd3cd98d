// SPDX-License-Identifier: MIT
#include "cli/bands.h"

#include <string>

#include "cli/failure.h"

namespace zx::cli {

void computerows(const render::PictureDescription& desc, const render::RenderSettings& settings,
                 const render::RowPut& put,
                 const render::Progress& progress, const render::RowRange& range) {
  const render::Outcome o = render::renderrows(desc, settings, put, progress, render::kBandBytes, range);
  // Any status but done throws and carries the engine's reason, so a caller that gets control back
  // knows the engine reported the range as done.
  if (o.status != render::Status::done) writefailed(std::string("cannot compute the picture: ") + describe(o.status));
}

}  // namespace zx::cli
