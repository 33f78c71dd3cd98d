// SPDX-License-Identifier: MIT
#include "cli/serve/poster.h"

#include "cli/picturepng.h"

namespace zx::serve {

namespace {

// Turns the target of a poster request into a view, and a view into a PNG. The reader splits path
// from query, takes the plane from the file name, has the tiles' query reader fill the view and
// checks the size last. The writer then hands the parameters of the view's plane to the picture or
// the atlas writer.
constexpr std::string_view kPrefix = "/png/";

std::string sizetext(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

bool isposterpath(std::string_view target) { return target.substr(0, kPrefix.size()) == kPrefix; }

std::string readposter(std::string_view target, tiles::View& v, bool& notfound) {
  const auto q = target.find('?');
  // Without a '?' q is npos, and substr then takes the whole target as the path.
  std::string_view path = target.substr(0, q), query = q == std::string_view::npos ? "" : target.substr(q + 1);
  // Stays true while the path is checked, so a refusal after it is cleared concerns the query.
  notfound = true;
  if (!isposterpath(path)) return "not a poster";
  path.remove_prefix(kPrefix.size());
  // At least five characters means a name before ".png": "/png/.png" leaves four and is refused.
  if (path.size() < 5 || path.substr(path.size() - 4) != ".png" || !tiles::planenamed(path.substr(0, path.size() - 4), v.plane))
    return "a poster is /png/phase.png or /png/atlas.png";
  notfound = false;
  if (std::string err = tiles::readviewquery(query, v, tiles::ViewReader::Source::poster); !err.empty()) return err;
  const int w = v.plane == tiles::Plane::atlas ? v.atlas.width : v.phase.width;
  const int h = v.plane == tiles::Plane::atlas ? v.atlas.height : v.phase.height;
  // Only the size of the plane asked for counts; 4096 x 4096 passes, 4097 on either side does not.
  if (w > kMaxPosterSide || h > kMaxPosterSide)
    return "size " + sizetext(w, h) + " is over the server's limit of " + sizetext(kMaxPosterSide, kMaxPosterSide);
  return "";
}

render::Status writeposter(FILE* f, const tiles::View& v, const render::RenderSettings& settings) {
  if (v.plane == tiles::Plane::phase) {
    const Parameters p = corrected(v.phase, nullptr);
    return cli::writepicturepng(f, "the poster", p, cli::picturechunks(p), settings);
  }
  cli::AtlasParameters a = v.atlas;
  a.overlay = false;
  return cli::writeatlaspng(f, "the poster", a, cli::atlaschunks(a), settings);
}

}  // namespace zx::serve
