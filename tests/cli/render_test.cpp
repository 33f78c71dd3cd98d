// SPDX-License-Identifier: MIT
// `zorpinex render`, the real binary: pictures equal to the interactive
// program's, parameters that travel with the file, sweeps and shards, files
// that never appear half written, and one-line errors.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "cli/colours.h"
#include "params/decimal.h"
#include "cli/options.h"
#include "cli/pngfile.h"
#include "cli/sweep.h"
#include "clitest.h"
#include "display/palettetable.h"

namespace {

using namespace clitest;
using zxtest::readFile;

// A picture typed into the interactive program, and the same on the command
// line: the mode menu's letter, the palette, the form's fields (empty: the
// default), the colouring, the target set, frames of colour cycling.
struct Typed {
  // The mode menu's letter for the mode that the next field names as --mode takes it. The two must
  // mean the same mode, or the test compares two different pictures.
  const char* modekey;
  const char* mode;
  char palette;
  // The order is that of kFieldNames. A list shorter than seven, or an empty string in it, leaves
  // those fields at their defaults on both routes.
  std::vector<std::string> fields;  // xcorner, xside, ycorner, yside, h, p, iterations
  bool circle;
  // Read only when circle is set: keysof and argsof both pass over it for the other colouring.
  bool target;
  // The frames of colour cycling shown, the first one unrotated; 0 types no cycling at all.
  int cycle;
};

// The option names in the order in which the form asks for its fields. keysof goes by the position
// and argsof by the name, so a change of order here moves values to the wrong options.
const char* const kFieldNames[] = {"xcorner", "xside", "ycorner", "yside", "h", "p", "iterations"};

// Builds the key script that makes t's picture in the interactive program, in the order its
// screens ask. argsof must say the same picture in options, so a change to one needs the like
// change to the other.
std::string keysof(const Typed& t) {
  std::string k = "x x\n";
  k += std::string(t.modekey) + " " + t.palette + "\n";
  // The form gets seven <Enter>s however few fields are given, as a missing one would shift the
  // keys after it. The fourth case's fields type four bare <Enter>s, then 0.6, 0.3 and one more
  // bare <Enter>.
  for (size_t i = 0; i < 7; ++i) k += (i < t.fields.size() ? t.fields[i] : "") + "<Enter>";
  k += t.circle ? "\nb a\n" : "\na a\n";
  // Leaving out the <F5> to <F6> part is what argsof says with --tsr 0; <F7> is typed either way.
  if (t.circle) k += std::string(t.target ? "<F5> <Enter><Enter><Enter> <F6> " : "") + "<F7>\n";
  // Cycling shows a frame per keyboard test until the key comes.
  if (t.cycle > 0) k += "<Enter> <poll " + std::to_string(t.cycle + 1) + "> x\n";
  // The screen is snapped once the last cycling frame has been shown, so that screen.png has the
  // rotated colours the PNG is compared with.
  k += "<snap screen.png> <Tab>\nx x";
  k += t.circle ? " x\n" : "\n";
  return k + "<Esc>\n";
}

// The command line for the picture that keysof types. Empty fields are left out rather than filled
// in here, so the comparison also holds the command's defaults to those of the form.
std::vector<std::string> argsof(const Typed& t, const std::string& out) {
  std::vector<std::string> a = {"--mode", t.mode, "--palette", std::string(1, t.palette)};
  for (size_t i = 0; i < t.fields.size(); ++i)
    if (!t.fields[i].empty()) a.insert(a.end(), {std::string("--") + kFieldNames[i], t.fields[i]});
  if (t.circle) a.insert(a.end(), {"--coloring", "circle"});
  // The command has a target set of its own by default, so a circle picture typed without one has
  // to switch it off here.
  if (t.circle && !t.target) a.insert(a.end(), {"--tsr", "0"});
  a.insert(a.end(), {"--cycle", std::to_string(t.cycle), "--quiet", "-o", out});
  return a;
}

// The five mode sizes, with and without cycling and the target set.
const Typed kTyped[] = {
    {"a", "13h", 'b', {}, false, false, 0},
    {"b", "101h", 'a', {}, true, true, 0},
    {"c", "103h", 'c', {"-0.5", "7", "", "", "", "", "100"}, false, false, 3},
    {"d", "105h", 'd', {"", "", "", "", "0.6", "0.3"}, true, false, 300},
    {"e", "107h", 'e', {"", "", "", "", "", "", "64"}, true, true, 1},
};

// Makes each case of kTyped by both routes in one directory. The GIF must match byte for byte; the
// PNG, which has no counterpart among the saved files, is held to the GIF's pixels and to the
// snapped screen.
TEST(RenderCommandTest, TheGifIsTheSavesAndThePngShowsTheScreen) {
  for (const Typed& t : kTyped) {
    const auto run = zxtest::runZorpinex(keysof(t));
    ASSERT_EQ(run.status, 0) << t.mode << run.err;
    const auto saved = zxtest::readGif(run.dir + "/zorpin01.gif");
    const auto screen = zxtest::readPng(run.dir + "/screen.png");
    ASSERT_TRUE(saved.ok && screen.ok) << t.mode;
    auto r = render(run.dir, argsof(t, "cli.gif"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Whole files are compared, so the header, the colour table and the packing of the codes must
    // agree too, not just the decoded picture.
    EXPECT_TRUE(readFile(run.dir + "/cli.gif") == readFile(run.dir + "/zorpin01.gif")) << t.mode;
    r = render(run.dir, argsof(t, "cli.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    // The PNG has the GIF's pixels and colours (6 bits scaled to 8 as the
    // screen shows them), and looks as the screen did.
    const auto png = zxtest::readIndexedPng(run.dir + "/cli.png");
    ASSERT_TRUE(png.ok);
    EXPECT_TRUE(png.pixels == saved.pixels) << t.mode;
    ASSERT_EQ(png.palette.size(), 768u);
    // The GIF holds each 6-bit colour shifted left by two, so dividing by 4 gives back the value
    // to scale: 63 is stored as 252, and 252 / 4 is 63.
    for (size_t i = 0; i < 768; ++i)
      EXPECT_EQ(png.palette[i], zx::eightbits(uint8_t(saved.colors[i] / 4))) << t.mode << " " << i;
    EXPECT_TRUE(zxtest::readPng(run.dir + "/cli.png").rgb == screen.rgb) << t.mode;
  }
}

// Renders one sweep twice, as an animation and as numbered stills, and takes the stills as the
// reference for each frame's pixels and colours.
TEST(RenderCommandTest, ASweepAnimationLoopsItsFramesWithTheirDelay) {
  const std::string dir = zxtest::makeScratchDir();
  // Over three frames h is 0.5, 0.6 and 0.7 and cycle is 1, 21 and 41, so both the pixels and the
  // colours change from frame to frame.
  const std::vector<std::string> sweep = {"--frames", "3", "--vary", "h=0.5:0.7", "--vary", "cycle=1:41",
                                          "--size", "64x48", "--quiet"};
  auto a = sweep;
  a.insert(a.end(), {"--delay", "120", "-o", "anim.gif"});
  ASSERT_EQ(render(dir, a).status, 0);
  a = sweep;
  a.insert(a.end(), {"-o", "still-%d.gif"});
  ASSERT_EQ(render(dir, a).status, 0);
  const auto anim = readAnimation(dir + "/anim.gif");
  ASSERT_TRUE(anim.ok);
  EXPECT_EQ(anim.signature, "GIF89a");
  EXPECT_EQ(anim.loops, 0);  // for ever
  ASSERT_EQ(anim.frames.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const auto still = zxtest::readGif(dir + "/still-" + std::to_string(k) + ".gif");
    ASSERT_TRUE(still.ok);
    EXPECT_EQ(still.bytes[4], '7');  // a still is as the save writes it
    EXPECT_TRUE(anim.frames[k].pixels == still.pixels) << k;
    EXPECT_TRUE(anim.frames[k].colors == still.colors) << k;
    // GIF counts delays in hundredths of a second, so the 120 ms asked for are stored as 12.
    EXPECT_EQ(anim.frames[k].delay, 12);
    // The first frame uses the file's global colour table; the two after it are rotated further
    // and need local tables of their own.
    EXPECT_EQ(anim.frames[k].local, k > 0);  // the cycling moves the colours
  }
}

// Compares a whole turn of the colours with one unrotated still: the pixels must stay the same in
// each frame while the colours move on by one rotation.
TEST(RenderCommandTest, TheCycleAnimationIsOnePictureInATurnOfItsColours) {
  const std::string dir = zxtest::makeScratchDir();
  auto r = render(dir, {"--cycle-animation", "--cycle", "11", "--palette", "b", "--size", "80x60", "--quiet",
                        "-o", "cycle.gif"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(render(dir, {"--palette", "b", "--size", "80x60", "--quiet", "-o", "still.gif"}).status, 0);
  const auto anim = readAnimation(dir + "/cycle.gif");
  const auto still = zxtest::readGif(dir + "/still.gif");
  ASSERT_TRUE(anim.ok && still.ok);
  // A turn is 255 rotations, after which the colours are back where they began, so one frame more
  // would show the first again when the animation loops.
  ASSERT_EQ(anim.frames.size(), 255u);
  EXPECT_EQ(anim.loops, 0);
  // With --cycle 11 frame 0 has rotation 10, frame 244 has 254, frame 245 wraps to 0, and frame
  // 254 ends at 9, just before the loop starts over at 10.
  for (int x = 0; x < 255; ++x) {
    const auto& f = anim.frames[size_t(x)];
    EXPECT_TRUE(f.pixels == still.pixels) << x;
    EXPECT_EQ(f.delay, 10);  // the program's own 100 ms a frame
    // Eleven frames shown leave the tenth rotation; the animation goes on from there.
    const auto c = zx::cli::cycledcolours(1, (10 + x) % 255);
    std::vector<uint8_t> want(768);
    // cycledcolours gives 6-bit values, while a GIF's table has them shifted left by two.
    for (size_t i = 0; i < 768; ++i) want[i] = uint8_t(c[i] << 2);
    EXPECT_TRUE(f.colors == want) << x;
  }
}

// Checks the text chunks against the options given, then against the picture itself, so that
// neither can change without the other.
TEST(RenderCommandTest, APngIsIndexedAndCarriesItsParameters) {
  const std::string dir = zxtest::makeScratchDir();
  auto r = render(dir, {"--coloring", "circle", "--palette", "c", "--cycle", "7", "--h", "0.5", "--xcorner",
                        "-0.25", "--size", "123x45", "--quiet", "-o", "a.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto png = zxtest::readIndexedPng(dir + "/a.png");
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.textOf("h"), "0.5");
  EXPECT_EQ(png.textOf("xcorner"), "-0.25");
  EXPECT_EQ(png.textOf("coloring"), "circle");
  EXPECT_EQ(png.textOf("palette"), "c");
  EXPECT_EQ(png.textOf("cycle"), "7");
  EXPECT_EQ(png.textOf("size"), "123x45");
  EXPECT_EQ(png.textOf("Software"), "zorpinex");
  // The picture is calculated again from nothing but the file's own text chunks. A parameter that
  // was used but not written, or written with another value, shows up as different pixels.
  const auto p = pngparameters(png);
  EXPECT_EQ(png.pixels, atonce(p));
  // Register 1 shows entry 7 after seven frames (six rotations), 6 bits scaled to 8.
  const auto colours = zx::cli::cycledcolours(2, 6);
  ASSERT_EQ(png.palette.size(), 768u);
  for (int i = 0; i < 768; ++i) EXPECT_EQ(png.palette[size_t(i)], zx::eightbits(colours[size_t(i)])) << i;
  // Byte 3 is the red of register 1, as a register takes three bytes. Six rotations bring entry 1
  // + 6 = 7 there, read straight from the table so that the check does not rest on cycledcolours
  // alone.
  EXPECT_EQ(png.palette[3], zx::eightbits(uint8_t(zx::palette[2][7][0])));
}

// Gives values to the form's fields, the circles, the palette, the cycling and the size, so that
// one lost on the way through a text file or a PNG changes the bytes of the result.
TEST(RenderCommandTest, ParametersTravelThroughFilesAndPngsUnchanged) {
  const std::string dir = zxtest::makeScratchDir();
  const std::vector<std::string> picture = {"--xcorner", "0.3", "--xside", "2.5", "--ycorner", "0.1", "--yside",
                                            "1.7", "--h", "0.61", "--p", "0.2", "--iterations", "300",
                                            "--coloring", "circle", "--icx", "1.1", "--icy", "0.9", "--icr", "0.15",
                                            "--tsx", "1.7", "--tsy", "2.1", "--tsr", "0.3", "--palette", "e",
                                            "--cycle", "12", "--size", "160x100", "--quiet"};
  auto args = picture;
  args.insert(args.end(), {"-o", "a.png", "--write-params", "a.txt"});
  ASSERT_EQ(render(dir, args).status, 0);
  // Again from the parameter file, and again from the PNG: the same bytes.
  ASSERT_EQ(render(dir, {"--params", "a.txt", "--quiet", "-o", "b.png"}).status, 0);
  ASSERT_EQ(render(dir, {"--from", "a.png", "--quiet", "-o", "c.png"}).status, 0);
  const std::string a = readFile(dir + "/a.png");
  EXPECT_EQ(readFile(dir + "/b.png"), a);
  EXPECT_EQ(readFile(dir + "/c.png"), a);
  // At another size the same picture, and options override the file.
  ASSERT_EQ(render(dir, {"--from", "a.png", "--size", "320x200", "--quiet", "-o", "d.png"}).status, 0);
  // picture already has --size 160x100, so this also needs the later of two equal options to win;
  // otherwise e.png would have another size than d.png.
  auto more = picture;
  more.insert(more.end(), {"--size", "320x200", "-o", "e.png"});
  ASSERT_EQ(render(dir, more).status, 0);
  EXPECT_EQ(readFile(dir + "/d.png"), readFile(dir + "/e.png"));
  ASSERT_EQ(render(dir, {"--params", "a.txt", "--h", "0.7", "--quiet", "-o", "f.png"}).status, 0);
  EXPECT_EQ(zxtest::readIndexedPng(dir + "/f.png").textOf("h"), "0.7");
  // The file lists every name once, as --help's names.
  const std::string text = readFile(dir + "/a.txt");
  // The newlines on both sides make this match a whole line, so that a longer name ending in h, or
  // a longer number, does not pass for it.
  EXPECT_NE(text.find("\nh = 0.61\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nsize = 160x100\n"), std::string::npos) << text;
  // The count is exact: a parameter added to the file, or one written twice, has to be accounted
  // for here.
  EXPECT_EQ(lines(text), 18);
}

// A value out of range is no error: the run ends with status 0, says what it used instead, and
// writes that corrected value into the PNG.
TEST(RenderCommandTest, ACorrectedValueIsSaidAndUsed) {
  const std::string dir = zxtest::makeScratchDir();
  auto r = render(dir, {"--h", "1.5", "--iterations", "0.5", "--size", "8x8", "-o", "a.png"});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "zorpinex render: h 1.5 is above 1; using 1\n"
            "zorpinex render: iterations 0.5 is below 1; using 1\n");
  const auto png = zxtest::readIndexedPng(dir + "/a.png");
  EXPECT_EQ(png.textOf("h"), "1");
  EXPECT_EQ(png.textOf("iterations"), "1");
  // In a sweep, once per name.
  r = render(dir, {"--frames", "5", "--vary", "h=0.5:2", "--size", "8x8", "-o", "s%d.png"});
  ASSERT_EQ(r.status, 0);
  // Five frames from 0.5 to 2 have h at 0.5, 0.875, 1.25, 1.625 and 2. Counting from 0, frame 2 is
  // the first above 1, and frames 3 and 4 are the two more.
  EXPECT_EQ(r.err, "zorpinex render: frame 2: h 1.25 is above 1; using 1 (and in 2 more frames)\n");
}

// Each frame must carry its own values in its text chunks and show the picture that those values
// make.
TEST(RenderCommandTest, SweepFramesTakeTheirValuesAndAreThePicturesOfThem) {
  const std::string dir = zxtest::makeScratchDir();
  ASSERT_EQ(render(dir, {"--frames", "4", "--vary", "h=0.5:0.8", "--vary", "iterations=10:40", "--size", "90x70",
                         "--quiet", "-o", "f-%03d.png"})
                .status,
            0);
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"f-000.png", "f-001.png", "f-002.png", "f-003.png"}));
  for (int k = 0; k < 4; ++k) {
    const auto png = zxtest::readIndexedPng(dir + "/" + zx::cli::framename("f-%03d.png", k));
    ASSERT_TRUE(png.ok);
    // The wanted text comes from sweepvalue and shortest, not from a written-out decimal, as steps
    // of 0.1 are not exact in binary and the shortest form of the result may have more digits.
    EXPECT_EQ(png.textOf("h"), zx::cli::shortest(zx::cli::sweepvalue(0.5, 0.8, k, 4)));
    EXPECT_EQ(png.textOf("iterations"), std::to_string(10 + 10 * k));
    EXPECT_EQ(png.pixels, atonce(pngparameters(png))) << k;
  }
}

// Splits one sweep over three runs into a second directory, which must end up with the same names
// and bytes as a single run's.
TEST(RenderCommandTest, ShardsAndRangesWriteTheFilesOneRunWrites) {
  const std::vector<std::string> sweep = {"--frames", "7", "--vary", "xcorner=0:1", "--size", "40x30", "--quiet",
                                          "-o", "s%02d.png"};
  const std::string whole = zxtest::makeScratchDir(), parts = zxtest::makeScratchDir();
  ASSERT_EQ(render(whole, sweep).status, 0);
  for (const char* shard : {"0/3", "1/3", "2/3"}) {
    auto a = sweep;
    a.insert(a.end(), {"--shard", shard});
    ASSERT_EQ(render(parts, a).status, 0);
  }
  // The names are compared before the contents, as the loop below goes by whole's names and would
  // not notice an extra file in parts.
  ASSERT_EQ(entries(parts), entries(whole));
  ASSERT_EQ(entries(whole).size(), 7u);
  for (const auto& n : entries(whole)) EXPECT_EQ(readFile(parts + "/" + n), readFile(whole + "/" + n)) << n;

  const std::string range = zxtest::makeScratchDir();
  auto a = sweep;
  // The range leaves frames 2, 3 and 4, of which shard 1/2 takes 3 alone: the odd one both by its
  // number and by its place in the range. The file keeps the frame's number in the full sweep.
  a.insert(a.end(), {"--first", "2", "--last", "4", "--shard", "1/2"});
  ASSERT_EQ(render(range, a).status, 0);
  EXPECT_EQ(entries(range), (std::vector<std::string>{"s03.png"}));
  EXPECT_EQ(readFile(range + "/s03.png"), readFile(whole + "/s03.png"));
}

// Kills a sweep part way, checks that what it left is whole frames, and lets a second run fill in
// the rest.
TEST(RenderCommandTest, ASweepStoppedHalfWayResumesWithSkipExisting) {
  // Frames of some tens of milliseconds on one thread, so that there is
  // time to stop it half way.
  std::vector<std::string> sweep = {"render", "--frames", "8", "--vary", "h=0.3:0.9", "--size", "300x200",
                                    "--iterations", "1000", "--quiet", "-o", "f%02d.png"};
  const std::string whole = zxtest::makeScratchDir(), dir = zxtest::makeScratchDir();
  ASSERT_EQ(zxtest::runArgs(sweep, whole).status, 0);
  // Added after the reference run, so the comparison with whole also holds pictures made on one
  // thread to those made with the default number.
  sweep.insert(sweep.end(), {"--threads", "1"});

  // Started by hand rather than through render, as the test needs the process id to stop it while
  // it runs.
  const pid_t pid = fork();
  if (pid == 0) {
    // A child that cannot get as far as the program leaves with _exit, so that it neither goes on
    // running the tests nor flushes the parent's buffered output a second time.
    if (chdir(dir.c_str()) != 0 || !freopen("/dev/null", "w", stderr)) _exit(127);
    std::vector<std::string> all = sweep;
    all.insert(all.begin(), ZX_BINARY);
    std::vector<char*> argv;
    // argv points into the strings of all, which must stay alive and unchanged until execv; the
    // null pointer after them ends the list.
    for (auto& s : all) argv.push_back(s.data());
    argv.push_back(nullptr);
    execv(ZX_BINARY, argv.data());
    _exit(127);
  }
  // Stop it while the fourth frame is being written.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (entries(dir).size() < 4 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Sent even if the deadline has passed, so that the wait below is not left with a sweep that
  // still runs.
  kill(pid, SIGTERM);
  int st = 0;
  waitpid(pid, &st, 0);
  // A sweep that finished first would have exited normally, and there would be nothing left to
  // resume.
  ASSERT_TRUE(WIFSIGNALED(st)) << "the sweep ended before it was stopped";
  EXPECT_EQ(WTERMSIG(st), SIGTERM);
  const auto left = entries(dir);
  // The fourth entry may have been a frame still under its temporary name, which goes when the run
  // is stopped, so three finished frames are enough.
  ASSERT_GE(left.size(), 3u);
  ASSERT_LT(left.size(), 8u);
  for (const auto& n : left) {
    ASSERT_NE(n[0], '.') << "a temporary file was left: " << n;
    EXPECT_EQ(readFile(dir + "/" + n), readFile(whole + "/" + n)) << n;
  }
  // The inode number is kept because a frame made again would have equal bytes; a file written
  // under another name and renamed into place shows up as a new inode.
  struct stat before;
  ASSERT_EQ(stat((dir + "/" + left[0]).c_str(), &before), 0);

  auto again = sweep;
  // render supplies the command's name itself, whereas runArgs and execv needed it in the list.
  again.erase(again.begin());
  again.push_back("--skip-existing");
  ASSERT_EQ(render(dir, again).status, 0);
  EXPECT_EQ(entries(dir), entries(whole));
  for (const auto& n : entries(whole)) EXPECT_EQ(readFile(dir + "/" + n), readFile(whole + "/" + n)) << n;
  struct stat after;
  ASSERT_EQ(stat((dir + "/" + left[0]).c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // left as it was, not written again
}

// Sets a bound of 32 MB on the run's memory, below the 48,000,000 bytes that the picture takes at
// a byte a pixel, so holding it whole cannot pass.
TEST(RenderCommandTest, AWidePictureTakesMemoryByItsWidthAndEqualsItAtOnce) {
  // 48 MB of pixels; in bands the run needs a small part of that. (The
  // 42520 x 30324 poster of the README is measured the same way.)
  const std::string dir = zxtest::makeScratchDir();
  auto r = render(dir, {"--size", "48000x1000", "--iterations", "8", "--threads", "2", "--quiet", "-o", "wide.png"});
  ASSERT_EQ(r.status, 0) << r.err;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // (The sanitizers' own memory would hide what the bands save.)
  EXPECT_LT(r.maxRssKb, 32 * 1024);
#endif
  const auto png = zxtest::readIndexedPng(dir + "/wide.png");
  ASSERT_TRUE(png.ok);
  EXPECT_TRUE(png.pixels == atonce(pngparameters(png), true));
  std::remove((dir + "/wide.png").c_str());
}

// Goes through the PNG, the still GIF and the animation, first with nothing under the name and
// then with a file there that --force would replace.
TEST(RenderCommandTest, AFailedWriteLeavesNoFileUnderTheNameNorATemporaryOne) {
  for (const std::string name : {"big.png", "big.gif", "anim.gif"}) {
    const std::string dir = zxtest::makeScratchDir();
    std::vector<std::string> args = {"--size", "1500x1500", "--quiet", "-o", name};
    if (name == "anim.gif") args.insert(args.end(), {"--frames", "2"});
    // The last argument brings about the File too large error expected below; the picture's 2.25
    // million pixels need more than those 100000 bytes.
    auto r = render(dir, args, 100000);
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("cannot write " + name + ": File too large"), std::string::npos) << r.err;
    // The listing must be empty, which covers a temporary file under whatever name as well as the
    // output itself.
    EXPECT_EQ(entries(dir), std::vector<std::string>{}) << name;
    // An existing file that --force was to replace is left as it was.
    std::ofstream(dir + "/" + name) << "keep";
    args.push_back("--force");
    r = render(dir, args, 100000);
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(readFile(dir + "/" + name), "keep");
    EXPECT_EQ(entries(dir), std::vector<std::string>{name});
  }
}

// Here the error comes from a file system of 64 KiB filling up. Without root, or where the mount
// fails, the test is skipped.
TEST(RenderCommandTest, AFullFileSystemLeavesNoFile) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  const std::string dir = zxtest::makeScratchDir();
  if (std::system(("mount -t tmpfs -o size=64k zxfull '" + dir + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here";
  auto r = render(dir, {"--size", "1500x1500", "--quiet", "-o", "big.png"});
  // Listed before the unmount, which takes the small file system's contents out of sight and would
  // make the directory look empty whatever had been left. The checks wait until after it, so that
  // a failing one does not leave the mount behind.
  const auto left = entries(dir);
  std::system(("umount '" + dir + "'").c_str());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  EXPECT_EQ(left, std::vector<std::string>{});
}

// Sets up the files that the rows of the table need, then runs each row's arguments in that one
// directory.
TEST(RenderCommandTest, BadInputIsOneLineStatusTwoAndNothingWritten) {
  const std::string dir = zxtest::makeScratchDir();
  // Serves two rows: its second line has a name that is not known, and as an existing file it
  // stands in the way of --write-params.
  std::ofstream(dir + "/bad.txt") << "h = 0.5\nhue = 1\n";
  std::ofstream(dir + "/text.png") << "not a picture";
  std::ofstream(dir + "/taken.png") << "mine";
  ASSERT_EQ(render(dir, {"--size", "4x4", "-o", "bare.png"}).status, 0);
  {
    // A PNG without parameters: the same picture without its text chunks.
    auto png = zxtest::readIndexedPng(dir + "/bare.png");
    FILE* f = std::fopen((dir + "/plain.png").c_str(), "wb");
    zx::cli::Colours c{};
    zx::cli::PngWriter w(f, "plain.png", 4, 4, c, {});
    // The rows are 4 pixels of one byte each. finish comes before fclose, as it still has data to
    // write to f.
    for (int y = 0; y < 4; ++y) w.row(png.pixels.data() + 4 * y);
    w.finish();
    std::fclose(f);
    std::remove((dir + "/bare.png").c_str());
  }
  // Each row has the arguments and a piece of the message wanted, which may stop in mid-sentence.
  // The numbers sit just past a limit: 65536 is one over the GIF's 65535, --last 3 is one past
  // frame 2 of three, and 5 bands are one more than a picture of 4 rows can give.
  expectbadinput("render", dir, {
      {{"--bogus", "-o", "a.png"}, "unknown option --bogus"},
      {{"stray", "-o", "a.png"}, "unexpected argument 'stray'"},
      {{"-o"}, "-o needs a value"},
      {{"--h", "abc", "-o", "a.png"}, "--h: 'abc' is not a number"},
      {{"--quiet=1", "-o", "a.png"}, "--quiet takes no value"},
      {{"--size", "0x10", "-o", "a.png"}, "--size: '0x10' has a side of 0"},
      {{"--size", "1000001x1", "-o", "a.png"}, "sides from 1 to 1000000"},
      {{"--size", "65536x10", "-o", "a.gif"}, "size 65536x10 is over the GIF limit of 65535"},
      {{"--size", "4x4", "--mode", "13h", "-o", "a.png"}, "give --size or --mode, not both"},
      {{"--mode", "12h", "-o", "a.png"}, "'12h' is not one of 13h, 101h"},
      {{"-o", "a.bmp"}, "a.bmp: unknown extension (use .png or .gif)"},
      {{"-o", "a%s.png"}, "a%s.png: a % in the file name must be"},
      {{}, "no output file (-o FILE"},
      {{"--params", "missing.txt", "-o", "a.png"}, "cannot read missing.txt: No such file or directory"},
      {{"--params", "bad.txt", "-o", "a.png"}, "bad.txt: line 2: unknown name 'hue'"},
      {{"--from", "plain.png", "-o", "a.png"}, "plain.png has no zorpinex parameters"},
      {{"--from", "text.png", "-o", "a.png"}, "text.png is not a PNG file"},
      {{"--from", "plain.png", "--params", "bad.txt", "-o", "a.png"}, "give --params or --from, not both"},
      {{"--frames", "0", "-o", "a%d.png"}, "--frames: '0' is not a whole number from 1 to 1000000"},
      {{"--frames", "3", "-o", "a.png"}, "a.png: 3 frames need a frame number in the name"},
      {{"--vary", "h=1", "-o", "a.png"}, "--vary: 'h=1' is not NAME=FROM:TO"},
      {{"--vary", "h=0:1", "--vary", "h=1:0", "-o", "a.png"}, "h is varied twice"},
      {{"--shard", "3/3", "--frames", "3", "-o", "a%d.png"}, "--shard: '3/3' is not K/N with 0 <= K < N"},
      {{"--shard", "0/2", "--frames", "3", "-o", "a.gif"}, "--shard needs numbered files"},
      {{"--size", "9x4", "--shard", "0/5", "-o", "a.png"}, "--shard 0/5: 5 bands of a picture of 4 rows"},
      {{"--shard", "1/2", "-o", "a%d.gif"}, "--shard on one picture writes a band of its rows, a PNG"},
      {{"--last", "3", "--frames", "3", "-o", "a%d.png"}, "--last 3 is past the last frame (2)"},
      {{"--first", "2", "--last", "1", "--frames", "3", "-o", "a%d.png"}, "--last is before --first"},
      {{"--threads", "-1", "-o", "a.png"}, "--threads: '-1' is not a whole number from 0 to 1024"},
      {{"--delay", "50", "-o", "a.png"}, "--delay is for an animated GIF"},
      {{"--cycle-animation", "-o", "a.png"}, "--cycle-animation writes one animated GIF"},
      {{"--force", "--skip-existing", "-o", "a.png"}, "give --force or --skip-existing, not both"},
      {{"-o", "taken.png"}, "taken.png exists (use --force to replace it"},
      {{"--frames", "2", "-o", "a%d.png", "--write-params", "bad.txt"}, "bad.txt exists"},
      {{"-o", "no/such/a.png"}, "cannot write in no/such: No such file or directory"},
      {{"--write-params", "taken.png/p.txt"}, "cannot write in taken.png: Not a directory"},
  });
  // The refused runs must have left the existing file's contents alone, not just reported it.
  EXPECT_EQ(readFile(dir + "/taken.png"), "mine");
}

TEST(RenderCommandTest, HelpListsEveryOptionWithItsDefault) {
  auto r = zxtest::runArgs({"render", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The binary's text, helptext() as linked into the test, and the stored copy must be equal, so a
  // change to the help needs the stored file changed with it.
  EXPECT_EQ(r.out, zx::cli::helptext());
  EXPECT_EQ(r.out, readFile(std::string(ZX_SOURCE_DIR) + "/tests/data/cli/render-help.txt"));
  const char* const valued[] = {"--xcorner", "--xside", "--ycorner", "--yside", "--h", "--p", "--iterations",
                                "--coloring", "--icr", "--tsr", "--palette", "--cycle", "--size",
                                "--frames", "--delay", "--first", "--last", "--shard", "--threads"};
  for (const char* o : valued) {
    // The spaces around the name keep --h from being found in --help, and --p in --palette or
    // --params.
    const auto at = r.out.find(std::string("  ") + o + " ");
    // Has to stop the test here: with at at npos, the substr below would throw.
    ASSERT_NE(at, std::string::npos) << o;
    // Its entry (up to the next option) gives the default.
    const auto next = r.out.find("\n  --", at + 1);
    // For the last entry next is npos, and the length npos - at is large enough for substr to run
    // to the end of the text.
    EXPECT_NE(r.out.substr(at, next - at).find("default"), std::string::npos) << o;
  }
  for (const char* o : {"--icx", "--icy", "--tsx", "--tsy", "--mode", "--params", "--from", "--write-params",
                        "--vary", "--cycle-animation", "-o FILE", "--force", "--skip-existing", "--quiet",
                        "--help"})
    EXPECT_NE(r.out.find(o), std::string::npos) << o;
}

// Leaves out --quiet in the first two runs, so that it is the kind of output alone that decides
// whether progress is drawn.
TEST(RenderCommandTest, ProgressIsDrawnOnlyOnATerminal) {
  const std::string dir = zxtest::makeScratchDir();
  auto r = render(dir, {"--frames", "2", "--size", "64x64", "-o", "p%d.png"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");  // not a terminal
  // On a terminal: one line redrawn in place, ended once.
  int st = 0;
  const std::string seen = onterminal(dir, "render --frames 2 --size 64x64 -o t%d.png", st);
  if (WIFEXITED(st) && WEXITSTATUS(st) == 127) GTEST_SKIP() << "no script(1) to give the run a terminal";
  EXPECT_EQ(st, 0) << seen;
  // rfind with position 0 can match only at the start, so this asks that the output begin with the
  // carriage return and the word frame.
  EXPECT_EQ(seen.rfind("\rframe ", 0), 0u) << seen;
  // The frame's number counts from 0 as in the file names, and the place in brackets from 1, so
  // the second of two frames is frame 1 (2/2).
  EXPECT_NE(seen.find("frame 1 (2/2)  100%"), std::string::npos) << seen;
  // Redraws go back with a carriage return and add no line; the one newline is the one that ends
  // the progress.
  EXPECT_EQ(lines(seen), 1) << seen;
  r = render(dir, {"--frames", "2", "--size", "64x64", "--quiet", "-o", "q%d.png"});
  EXPECT_EQ(r.err, "");
}

}  // namespace
