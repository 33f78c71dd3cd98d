// SPDX-License-Identifier: MIT
#include "cli/gifout.h"

#include <cerrno>
#include <cstring>

#include "cli/colours.h"
#include "cli/failure.h"
#include "cli/outfile.h"
#include "display/cycling.h"
#include "zorpinex/gifwriter.h"

namespace zx::cli {

namespace {

// A file's stream that remembers why a write fell short.
class StreamSink final : public gif::Sink {
 public:
  explicit StreamSink(FILE* f) : f_(f) {}
  bool write(const uint8_t* data, size_t n) override {
    if (std::fwrite(data, 1, n, f_) == n) return true;
    if (!error_) error_ = errno ? errno : EIO;
    return false;
  }
  int error() const { return error_; }

 private:
  FILE* f_;
  int error_ = 0;
};

// The colour registers' 6 bits shifted up to 8, as the save reads them back.
gif::ColourTable tableof(const Colours& c) {
  gif::ColourTable t;
  for (size_t i = 0; i < t.size(); ++i) t[i] = uint8_t(c[i] << 2);
  return t;
}

gif::ColourTable tableof(const Parameters& p, int rotation) {
  return tableof(cycledcolours(p.palette, rotation));
}

class Check {
 public:
  Check(const std::string& name, const StreamSink& sink) : name_(name), sink_(sink) {}
  void operator()(gif::Status s) const {
    switch (s) {
      case gif::Status::ok:
        return;
      case gif::Status::nomemory:
        writefailed("cannot write " + name_ + ": out of memory");
      case gif::Status::writefailed:
        writefailed("cannot write " + name_ + ": " + std::strerror(sink_.error() ? sink_.error() : EIO));
      case gif::Status::invalid:
        break;
    }
    writefailed("cannot write " + name_ + ": the GIF writer refused the picture");
  }

 private:
  const std::string& name_;
  const StreamSink& sink_;
};

// Hundredths of a second, as GIF keeps them.
int hundredths(int ms) { return (ms + 5) / 10; }

}  // namespace

void writegif(const GifJob& job, const render::RenderSettings& bands, Progress& progress, int& index) {
  const Parameters& first = job.frames.front().parameters;
  const int width = first.width, height = first.height;
  OutFile out(job.name, job.force);
  StreamSink sink(out.stream());
  const Check check(job.name, sink);
  gif::Writer writer(sink);
  const int start = rotationafter(first.cycle);
  const gif::ColourTable global = tableof(first, start);

  if (!job.animation) {
    // As the save writes it: GIF87a, the colours in the one global table.
    progress.frame(job.frames.front().k, ++index);
    check(writer.begin({gif::Version::gif87a, width, height, &global, -1}));
    check(writer.beginimage({}, width, height));
    computerows(descriptionof(first), bands, [&](const uint8_t* row) { check(writer.addrows(row, 1)); },
               [&](long long n) { progress.add(n); });
    check(writer.endimage());
  } else if (job.cycleanimation) {
    // One picture, encoded once, in every frame of a turn of the colours.
    progress.frame(job.frames.front().k, ++index);
    gif::Encoder encoder;
    gif::EncodedImage image;
    check(encoder.begin(image, width, height));
    computerows(descriptionof(first), bands, [&](const uint8_t* row) { check(encoder.addrows(row, 1)); },
               [&](long long n) { progress.add(n); });
    check(encoder.end());
    check(writer.begin({gif::Version::gif89a, width, height, &global, 0}));
    for (int x = 0; x < kCycleFrames; ++x) {
      const gif::ColourTable local = tableof(first, (start + x) % kCycleFrames);
      gif::Frame f;
      f.local = x == 0 ? nullptr : &local;
      f.delay = hundredths(job.delayms);
      check(writer.image(f, image));
    }
  } else {
    // A sweep: one frame each, looping; a frame whose colours are not the
    // first frame's carries its own table.
    check(writer.begin({gif::Version::gif89a, width, height, &global, 0}));
    for (const GifFrame& g : job.frames) {
      progress.frame(g.k, ++index);
      const gif::ColourTable local = tableof(g.parameters, rotationafter(g.parameters.cycle));
      gif::Frame f;
      f.local = local == global ? nullptr : &local;
      f.delay = hundredths(job.delayms);
      check(writer.beginimage(f, width, height));
      computerows(descriptionof(g.parameters), bands, [&](const uint8_t* row) { check(writer.addrows(row, 1)); },
                 [&](long long n) { progress.add(n); });
      check(writer.endimage());
    }
  }
  check(writer.finish());
  if (job.keeptaken) out.finishunlesstaken();
  else out.finish();
}

}  // namespace zx::cli
