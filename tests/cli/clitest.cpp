// SPDX-License-Identifier: MIT
#include "clitest.h"

#include <dirent.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "zorpinex/engine.h"

namespace clitest {

zxtest::RunResult command(const std::string& name, const std::string& dir, std::vector<std::string> args,
                          long fileLimitBytes) {
  args.insert(args.begin(), name);
  return zxtest::runArgs(args, dir, fileLimitBytes);
}

zxtest::RunResult render(const std::string& dir, std::vector<std::string> args, long fileLimitBytes) {
  return command("render", dir, std::move(args), fileLimitBytes);
}

zxtest::RunResult atlas(const std::string& dir, std::vector<std::string> args, long fileLimitBytes) {
  return command("atlas", dir, std::move(args), fileLimitBytes);
}

zxtest::RunResult orbits(const std::string& dir, std::vector<std::string> args, long fileLimitBytes) {
  return command("orbits", dir, std::move(args), fileLimitBytes);
}

zxtest::RunResult join(const std::string& dir, std::vector<std::string> args) {
  return command("join", dir, std::move(args));
}

void expectbadinput(const std::string& name, const std::string& dir, const std::vector<BadInput>& cases) {
  const auto before = entries(dir);
  for (const auto& c : cases) {
    auto r = command(name, dir, c.args);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_EQ(r.err.rfind("zorpinex " + name + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(entries(dir), before) << c.says;
  }
}

std::string onterminal(const std::string& dir, const std::string& args, int& status) {
  return shell("cd '" + dir + "' && script -qec \"'" + ZX_BINARY + "' " + args + "\" /dev/null", status);
}

pid_t startbinary(const std::string& dir, std::vector<std::string> args) {
  args.insert(args.begin(), ZX_BINARY);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || !freopen("/dev/null", "w", stderr)) _exit(127);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(ZX_BINARY, argv.data());
    _exit(127);
  }
  return pid;
}

std::string shell(const std::string& command, int& status) {
  std::string out;
  status = -1;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  status = pclose(p);
  return out;
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != ".." && n != ".stdout" && n != ".stderr") out.push_back(n);
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

int lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

std::vector<uint8_t> atonce(const zx::cli::Parameters& p, bool fast) {
  const auto s = zx::cli::descriptionof(p);
  std::vector<uint8_t> img(size_t(s.width) * size_t(s.height));
  zx::render::RenderSettings rs;
  rs.threads = fast ? int(std::max(1u, std::thread::hardware_concurrency())) : 1;
  rs.path = fast ? zx::render::fastestpath() : zx::render::Path::scalar;
  zx::render::renderpicture(s, rs, [&](int col, const uint8_t* c) {
    for (int r = 0; r < s.height; ++r) img[size_t(s.height - 1 - r) * size_t(s.width) + size_t(col)] = c[r];
    return true;
  });
  return img;
}

GifAnimation readAnimation(const std::string& path) {
  GifAnimation a;
  const std::string raw = zxtest::readFile(path);
  a.signature = raw.substr(0, 6);
  int err = 0;
  GifFileType* f = DGifOpenFileName(path.c_str(), &err);
  if (!f) return a;
  if (DGifSlurp(f) == GIF_OK && f->SColorMap) {
    a.width = f->SWidth;
    a.height = f->SHeight;
    for (int i = 0; i < f->ImageCount; ++i) {
      const SavedImage& im = f->SavedImages[i];
      GifFrame fr;
      fr.pixels.assign(im.RasterBits, im.RasterBits + size_t(im.ImageDesc.Width) * size_t(im.ImageDesc.Height));
      const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : f->SColorMap;
      fr.local = im.ImageDesc.ColorMap != nullptr;
      for (int c = 0; c < map->ColorCount; ++c)
        fr.colors.insert(fr.colors.end(), {map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue});
      GraphicsControlBlock gcb;
      if (DGifSavedExtensionToGCB(f, i, &gcb) == GIF_OK) fr.delay = gcb.DelayTime;
      for (int e = 0; e + 1 < im.ExtensionBlockCount; ++e) {
        const ExtensionBlock& app = im.ExtensionBlocks[e];
        const ExtensionBlock& data = im.ExtensionBlocks[e + 1];
        if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
            std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 && data.Bytes[0] == 1)
          a.loops = data.Bytes[1] | data.Bytes[2] << 8;
      }
      a.frames.push_back(std::move(fr));
    }
    a.ok = !a.frames.empty();
  }
  DGifCloseFile(f, &err);
  return a;
}

zx::cli::Parameters pngparameters(const zxtest::IndexedPng& png) {
  std::string text;
  for (const auto& [k, v] : png.text)
    if (zx::cli::isparametername(k)) text += k + " = " + v + "\n";
  zx::cli::Parameters p = zx::cli::defaultparameters();
  zx::cli::readparametertext(p, text);
  return p;
}

}  // namespace clitest
