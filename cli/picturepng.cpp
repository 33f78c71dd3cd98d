// SPDX-License-Identifier: MIT
#include "cli/picturepng.h"

#include <vector>

#include "cli/atlascolours.h"
#include "display/cycling.h"
#include "params/codec.h"

namespace zx::cli {

// Streams a rendered picture or atlas row by row into a PngWriter, so the whole image is never
// held here. The chunk builders make the labelling text, which a caller hands to the matching
// writer. Both writers finish the PNG only when the engine reports done; any other status is
// returned with the end of the file unwritten.
TextChunks picturechunks(const Parameters& p) {
  TextChunks t;
  for (const auto& n : parameternames()) t.emplace_back(n, valuetext(p, n));
  t.emplace_back("Software", "zorpinex");
  return t;
}

TextChunks atlaschunks(const AtlasParameters& p) {
  TextChunks t;
  for (const auto& n : atlasnames()) t.emplace_back(n, atlasvalue(p, n));
  t.emplace_back("Software", "zorpinex");
  return t;
}

render::Status writepicturepng(FILE* f, const std::string& name, const Parameters& fp, const TextChunks& chunks,
                               const render::RenderSettings& settings) {
  // The cycle affects only the colour table; the engine's row indices go to the file unchanged.
  PngWriter png(f, name, fp.width, fp.height, cycledcolours(fp.palette, rotationafter(fp.cycle)), chunks,
                settings.threads);
  const render::Outcome o = render::renderrows(descriptionof(fp), settings, [&](const uint8_t* row) { png.row(row); });
  if (o.status == render::Status::done) png.finish();
  return o.status;
}

render::Status writeatlaspng(FILE* f, const std::string& name, const AtlasParameters& p, const TextChunks& chunks,
                             const render::RenderSettings& settings) {
  PngWriter png(f, name, p.width, p.height, atlaspalette(p.show, p.maxperiod, false), chunks, settings.threads);
  // One buffer serves all rows, because PngWriter::row copies the bytes before it returns.
  std::vector<uint8_t> indices(size_t(p.width));
  const render::Outcome o = atlas::renderatlas(atlasdescription(p), settings, [&](const atlas::Cell* row) {
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = atlasindex(p.show, row[i]);
    png.row(indices.data());
  });
  if (o.status == render::Status::done) png.finish();
  return o.status;
}

}  // namespace zx::cli
