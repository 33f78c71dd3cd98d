#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the cases scripts/compare.sh runs through two builds of zorpinex.

    gen.py SEED OUTDIR

Every case is a folder OUTDIR/NAME holding `cmds` (one command line per line:
the arguments after the binary, in shell quoting), for whole runs a key
script `keys` (given to the run as ../keys) and `gifs`, the number of GIF
files the script saves when it follows the screens as planned, and for
some render cases a folder `in/` whose files are put into the empty run
folder first. The same seed always writes the same cases, byte for byte.

Whole runs (h000...) follow the screens: title and short help, mode menu (on
adapters that have one), palette menu, the form's seven fields, colouring,
the selection screen for the invariant circle, the picture, colour cycling,
the save and the listing, several pictures a run; the first picture of the
first runs goes through every mode of every adapter profile in turn, the
palettes and colourings take turns. The last whole runs are the scripts in
examples/. Render cases (r000...) cover the command's files, options,
corrections and refusals.
"""

import os
import random
import shlex
import sys

# Mode letters each adapter's menu accepts; None: no mode menu (no VESA
# BIOS, or no usable mode information): every picture is mode 13h.
ADAPTERS = [
    ("svga", "abcde"),
    ("vga", None),
    ("svga-1mb", "abcd"),
    ("svga-768k", "abcd"),
    ("svga-single-window", "abcde"),
    ("svga-extra-modes", "abcde"),
    ("svga-odd-modes", "a"),
    ("svga-crowded", "abcde"),
    ("svga-no-103", "abde"),
    ("svga-gran64", "abcde"),
    ("svga-win4k", "abcde"),
    ("svga-win16k", "abcde"),
    ("svga-no-modeinfo", None),
]
WIDTH = {"a": 320, "b": 640, "c": 800, "d": 1024, "e": 1280}

ANY_KEY = ["x", "q", "7", "<Esc>", "<Enter>", "<Tab>", "<Bksp>", "<Space>", "-"]

# The form's fields in order, with what a user might type; "" keeps the
# value shown. Values beyond a field's range are corrected by the form.
FORM_VALUES = [
    ["", "", "0", "0.5", "-1", "1.25", "+0.2", "20", "-9"],        # xcorner
    ["", "", "6", "2", "3.5", ".75", "0", "-2", "20"],              # xside
    ["", "", "0", "0.5", "1", "-7", "2.", "8"],                     # ycorner
    ["", "", "4.5", "1.5", "2.5", "0", "15", "3"],                  # yside
    ["", "", "0.739", "0.5", "0.9", "1.5", "-0.2", "0.61"],         # h
    ["", "", "0.739", "0", "0.5", "1.2", "0.3", "0.9"],             # p
]
# Iterations by mode: small limits in the large modes keep each run short.
ITERATIONS_13H = ["", "16", "32", "64", "128", "0.5", "-3", "20.9", "0", "99999", "2048"]
ITERATIONS_101H = ["", "16", "32", "64", "128", "0.5", "-3", "20.9", "0"]
ITERATIONS_LARGE = ["16", "24", "32", "48", "64", "0.5", "-3", "20.9", "0"]
POINT_VALUES = ["", "1", "2.5", "0.2", "3", "0.05", "-1", "1.470269", "5", "2"]
RADIUS_VALUES = ["", "0.1", "0.3", "0.5", "0.9", "-0.2", "0.05", "0"]


class Keys:
    """A key script: one line per screen, each with a comment."""

    def __init__(self):
        self.lines = []

    def line(self, tokens, comment):
        text = " ".join(t for t in tokens if t)
        self.lines.append(text.ljust(40) + "  # " + comment if comment else text)

    def text(self):
        return "\n".join(self.lines) + "\n"


def iterations_of(text):
    """The limit the form makes of the iterations field's text."""
    if text == "":
        return 256
    return min(2048, max(1, int(float(text))))


def typed(text):
    return [c for c in text]


class Run:
    """One whole run: keys and a tally of what it should write."""

    def __init__(self, rng, modes):
        self.rng = rng
        self.modes = modes  # accepted letters, None without a mode menu
        self.keys = Keys()
        self.saves = 0
        self.snaps = 0

    def choice_key(self, letter):
        # The letter, its capital, or the function key whose second code
        # is that capital (F7 to F10: A to D).
        r = self.rng
        forms = [letter, letter.upper()]
        index = "abcde".index(letter)
        if index <= 3:
            forms.append("<F%d>" % (7 + index))
        return forms[0] if r.random() < 0.7 else r.choice(forms)

    def field(self, values, length):
        r = self.rng
        keys = []
        if r.random() < 0.1:
            keys += typed(r.choice(["1.2.3", "--1", "+-2", "5..", "3+"])) + ["<Enter>"]  # refused
        if r.random() < 0.1:
            keys += ["9", "<Bksp>"]  # erased: the value shown comes back
        text = r.choice(values)
        if text and len(text) < length - 1 and r.random() < 0.15:
            keys += typed(text) + ["0", "<Bksp>"]  # a slip taken back
        else:
            keys += typed(text[: length - 1])
        keys.append("<Enter>")
        self.last_text = text[: length - 1]
        return keys

    def menus(self, mode, palette):
        r = self.rng
        if self.modes is not None:
            refused = [l for l in "abcde" if l not in self.modes]
            if refused and r.random() < 0.5:
                self.keys.line([self.choice_key(r.choice(refused))], "a mode this adapter lacks: refused")
            if r.random() < 0.2:
                self.keys.line(["f", "<Space>"], "keys the menu refuses")
            self.keys.line([self.choice_key(mode)], "mode %s" % mode)
        self.keys.line([self.choice_key(palette)], "palette %s" % palette)

    def form(self, mode, coloring):
        r = self.rng
        fields = []
        for values in FORM_VALUES:
            fields += self.field(values, 15)
        self.keys.line(fields, "xcorner xside ycorner yside h p")
        iterations = {"a": ITERATIONS_13H, "b": ITERATIONS_101H}.get(mode, ITERATIONS_LARGE)
        self.keys.line(self.field(iterations, 15), "iterations")
        self.iterations = iterations_of(self.last_text)
        if r.random() < 0.1:
            self.keys.line(["b", "b"], "invariant circle, then start over")
            self.keys.line(["<Enter>"] * 6 + typed("16") + ["<Enter>"], "the fields again")
            self.iterations = 16
        self.keys.line([self.choice_key("b" if coloring else "a"), self.choice_key("a")],
                       "invariant circle, accept" if coloring else "Z-mag, accept")

    def box(self, count):
        keys = []
        for i in range(count):
            keys += self.field(RADIUS_VALUES if i == 2 else POINT_VALUES, 9)
        return keys

    def selection(self, target):
        r = self.rng
        if r.random() < 0.25:
            # The fixed point (1, 1): every F3 is one step of its orbit.
            # At the iteration limit the run ends: F3 only below it.
            steps = ["<F3>"] * min(self.iterations - 1, r.randint(0, 4))
            self.keys.line(["<F2>"] + typed("1") + ["<Enter>"] + typed("1") + ["<Enter>", "<F6>"] + steps
                           + ["<Esc>"], "iterate the point (1, 1)")
        if r.random() < 0.4:
            accept = "<F6>" if r.random() < 0.7 else "<Esc>"
            self.keys.line(["<F4>"] + self.box(3) + [accept], "invariant circle point")
        if target:
            self.keys.line(["<F5>"] + self.box(3) + ["<F6>"], "target set point")
        elif r.random() < 0.3:
            self.keys.line(["<F5>"] + self.box(3) + ["<Esc>"], "target set point, backed out of")
        self.keys.line(["<F7>"], "draw")

    def snap(self):
        self.snaps += 1
        return "<snap s%d.png>" % self.snaps

    def save(self, tokens, comment):
        r = self.rng
        if r.random() < 0.4:
            # The snap goes before a <poll N>, which belongs to the key after it.
            at = len(tokens) - 1 if tokens and tokens[-1].startswith("<poll") else len(tokens)
            tokens = tokens[:at] + [self.snap()] + tokens[at:]
        self.saves += 1
        after = r.choice(ANY_KEY) if self.saves <= 9 else ""  # no free name: no chime to wait for
        self.keys.line(tokens + ["<Tab>", after], comment)

    def after_picture(self, mode, coloring, kind):
        r = self.rng
        width = WIDTH[mode]
        if kind == "save":
            self.save([], "save the picture")
        elif kind == "cycle":
            self.save(["<Enter>", "<poll %d>" % r.randint(1, 40), r.choice(["y", "x", "<Esc>", "5"])],
                      "colour cycling for a few frames, then save")
        elif kind == "cycle-tab":
            # Tab stops the cycling; the next key decides.
            self.save(["<Enter>", "<poll %d>" % r.randint(2, 30), "<Tab>"],
                      "cycling stopped by Tab, then save")
        elif kind == "interrupt":
            self.save(["<poll %d>" % r.randint(1, width - 1)], "stop the picture part way, save")
        elif kind == "interrupt-cycle":
            self.save(["<poll %d>" % r.randint(1, width - 1), "<Enter>", "<poll %d>" % r.randint(1, 20), "z"],
                      "stop the picture, cycle, save")
        else:
            self.keys.line([r.choice(["z", "<Esc>", "<Space>"])], "clear without saving")
        pages = [r.choice(ANY_KEY)]
        if coloring:
            pages.append(r.choice(ANY_KEY))
        self.keys.line(pages, "the listing" + (", both pages" if coloring else ""))

    def picture(self, mode, palette, coloring, target, kind):
        self.menus(mode, palette)
        self.form(mode, coloring)
        if coloring:
            self.selection(target)
        self.after_picture(mode, coloring, kind)

    def finish(self):
        r = self.rng
        way = r.randint(0, 2)
        if way == 0 or self.modes is None:
            self.keys.line(["<Esc>"], "quit from the first menu")
        elif way == 1:
            self.keys.line([self.choice_key("a"), "<Esc>"], "quit from the palette menu")
        else:
            self.keys.line([self.choice_key("a"), "a"] + ["<Enter>"] * 7 + ["a", "c"],
                           "quit from the form")


KINDS = ["save", "save", "cycle", "cycle-tab", "interrupt", "interrupt-cycle", "none"]


def small_mode(rng, modes):
    if modes is None:
        return "a"
    weights = {"a": 5, "b": 4, "c": 2, "d": 1, "e": 1}
    pool = [l for l in modes for _ in range(weights[l])]
    return rng.choice(pool)


def headless_cases(rng):
    cases = []
    pairs = [(a, m) for a, modes in ADAPTERS for m in (modes or "a")]
    extra = [("svga", None)] * 36 + [(a, None) for a, _ in ADAPTERS] * 2
    plan = [(a, m) for a, m in pairs] + extra
    facts = dict(ADAPTERS)
    for i, (adapter, first) in enumerate(plan):
        modes = facts[adapter]
        run = Run(rng, modes)
        run.keys.line([rng.choice(ANY_KEY), rng.choice(ANY_KEY)], "past the title and the short help")
        count = rng.choice([1, 2, 2, 3])
        for n in range(count):
            mode = first if n == 0 and first else small_mode(rng, modes)
            palette = "abcde"[(i + n) % 5]
            colouring = (i + n) % 3  # Z-mag, circle, circle with the target set
            kind = KINDS[0] if n == 0 and i % 2 == 0 else rng.choice(KINDS)
            run.picture(mode, palette, colouring != 0, colouring == 2, kind)
        run.finish()
        args = ["--headless", "--keys", "../keys", "--threads", "4"]
        if adapter != "svga" or rng.random() < 0.3:
            args += ["--adapter", adapter]
        if rng.random() < 0.3:
            args += ["--log", "tones.log"]
        if rng.random() < 0.25:
            args.append(rng.choice(["g", "G", "-g", "xG", "go"]))
        elif rng.random() < 0.1:
            args.append(rng.choice(["a", "-x", "gg"]))
        cases.append((args, run.keys.text(), min(run.saves, 9)))

    # Ten pictures in 13h: the tenth save finds no free name.
    run = Run(rng, "abcde")
    run.keys.line(["x", "x"], "past the title and the short help")
    for n in range(10):
        run.menus("a", "abcde"[n % 5])
        run.keys.line(["<Enter>"] * 6 + typed("16") + ["<Enter>", "a", "a"], "a quick picture")
        run.after_picture("a", False, "save")
    run.finish()
    cases.append((["--headless", "--keys", "../keys", "--threads", "4"], run.keys.text(), 9))

    # The default picture on a PC without a coprocessor, and a script that
    # ends while the program waits for a key.
    cases.append((["--headless", "--keys", "../keys", "--threads", "4", "--no-fpu"], "x x\n", 0))
    run = Run(rng, "abcde")
    run.keys.line(["x", "x", "b", "c"], "to the form")
    run.keys.line(["<Enter>"] * 6 + typed("32") + ["<Enter>", "a", "a", "<Tab>", "x"], "picture, save")
    cases.append((["--headless", "--keys", "../keys", "--threads", "4", "--console-color", "0x1E"],
                  run.keys.text(), 1))

    # The example scripts as they are.
    examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
    for name in ["default-picture.keys", "invariant-circle.keys", "case-c.keys"]:
        with open(os.path.join(examples, name)) as f:
            cases.append((["--headless", "--keys", "../keys", "--threads", "4"], f.read(), 1))
    return cases


def render_cases(rng):
    """Each case: (list of argument lists, {input name: text})."""
    cases = []
    q = ["--quiet"]

    def one(*args, inputs=None):
        cases.append(([list(args)], inputs or {}))

    def seq(cmds, inputs=None):
        cases.append((cmds, inputs or {}))

    # Random pictures from a table of choices: sizes, colourings, colours.
    sizes = ["1x1", "2x3", "333x97", "97x333", "64x48", "160x120", "320x200", "7x250", "250x7", "101x101"]
    for n in range(80):
        args = []
        size = sizes[n % len(sizes)]
        args += ["--size", size]
        if rng.random() < 0.5:
            args += ["--xcorner", rng.choice(["0", "0.5", "-1", "1.25", "-8", "8"]),
                     "--xside", rng.choice(["6", "2", "3.5", "0.75", "16"])]
        if rng.random() < 0.5:
            args += ["--ycorner", rng.choice(["0", "0.5", "1", "-6"]),
                     "--yside", rng.choice(["4.5", "1.5", "2.5", "12"])]
        if rng.random() < 0.5:
            args += ["--h", rng.choice(["0.739", "0.5", "0.9", "1", "0", "0.61"]),
                     "--p", rng.choice(["0.739", "0", "0.5", "1", "0.3"])]
        args += ["--iterations", rng.choice(["1", "16", "64", "256", "500", "2048"])]
        colouring = n % 3
        if colouring:
            args += ["--coloring", "circle"]
            if rng.random() < 0.5:
                args += ["--icx", rng.choice(["1.470269", "1", "2.5", "0.2"]),
                         "--icy", rng.choice(["0.549898", "1", "0.3"]),
                         "--icr", rng.choice(["0.206155", "0.1", "0.5"])]
            if colouring == 2:
                args += ["--tsx", rng.choice(["1.81179", "1", "2.5"]), "--tsy", rng.choice(["2.242316", "1.5"]),
                         "--tsr", rng.choice(["0.206155", "0.3", "0.05"])]
            else:
                args += ["--tsr", "0"]
        args += ["--palette", "abcde"[n % 5]]
        if rng.random() < 0.4:
            args += ["--cycle", rng.choice(["1", "2", "100", "254", "255", "256", "1000", "2147483647"])]
        args += ["--threads", rng.choice(["1", "4"])]
        if rng.random() < 0.5:
            args += q
        ext = "png" if n % 2 == 0 else "gif"
        one(*(args + ["-o", "out.%s" % ext]))

    # Every mode's size, as PNG and as GIF (the GIF as the save writes it).
    for mode in ["13h", "101h", "103h", "105h", "107h"]:
        for ext, colouring in (("gif", "zmag"), ("png", "circle")):
            one("--mode", mode, "--coloring", colouring, "--iterations", "64", "--threads", "4",
                "--palette", rng.choice("abcde"), "-o", "m.%s" % ext)
    one("--mode", "101h", "--threads", "1", "-o", "default.gif")
    one("--threads", "4", "-o", "default.png")

    # Corrected values: one line each on standard error, the picture drawn.
    corrected = [
        ["--xcorner", "20"], ["--xcorner", "-9"], ["--xside", "0"], ["--xside", "-3"], ["--xside", "40"],
        ["--ycorner", "7"], ["--yside", "0"], ["--yside", "13"], ["--h", "1.5"], ["--h", "-0.1"],
        ["--p", "2"], ["--iterations", "0"], ["--iterations", "5000"], ["--iterations", "20.9"],
        ["--iterations", "-3"], ["--coloring", "circle", "--icx", "4", "--icy", "-1", "--icr", "0.9"],
        ["--coloring", "circle", "--tsx", "3.5", "--tsy", "-2", "--tsr", "0.8"],
        ["--coloring", "circle", "--tsr", "-1"],
    ]
    for i, c in enumerate(corrected):
        one(*(c + ["--size", "48x36", "--threads", "4", "-o", "c.%s" % ("png" if i % 2 == 0 else "gif")]))

    # Bad input: one line, status 2, nothing written.
    bad = [
        ["--palette", "f"], ["--size", "0x0"], ["--size", "70000x1", "-o", "bad.gif"], ["--size", "1000001x1"],
        ["--size", "12"], ["--size", "axb"], ["--mode", "13h", "--size", "64x40"],
        ["--mode", "102h"], ["--bogus"], ["--coloring", "plain"], ["--iterations", "ten"],
        ["--h", "0.5x"], ["--cycle", "-1"], ["--cycle", "3000000000"], ["--frames", "0"],
        ["--frames", "3", "--vary", "bogus=1:2"], ["--frames", "3", "--vary", "h=0.5"],
        ["--frames", "3", "--shard", "3/3"], ["--frames", "3", "--shard", "1/0"], ["--threads", "2000"],
        ["--threads", "-1"], ["--delay", "700000"], ["--params", "missing.txt"], ["--from", "missing.png"],
        ["--from", "notapng.png"], ["--first", "5", "--frames", "3"], ["--xcorner"],
    ]
    inputs = {"notapng.png": "this is no picture\n"}
    for c in bad:
        size = [] if "--size" in c or "--xcorner" in c else ["--size", "8x6"]
        out = [] if "-o" in c else ["-o", "bad.png"]
        seq([c + size + out], inputs if "notapng.png" in c else None)
    one("--size", "8x6", "-o", "bad.jpg")
    one("--size", "8x6")
    one("--frames", "3", "--vary", "h=0.5:0.9", "--size", "8x6", "-o", "one.png")
    one("--help")
    one("--size", "8x6", "-o", "sub/missing/x.png")

    # Existing files: refused, replaced with --force, kept with --skip-existing.
    seq([["--size", "16x12", "-o", "e.png"], ["--size", "16x12", "--h", "0.5", "-o", "e.png"],
         ["--size", "16x12", "--h", "0.5", "--force", "-o", "e.png"]])
    seq([["--size", "16x12", "-o", "e.gif"], ["--size", "16x12", "--skip-existing", "-o", "e.gif"]])

    # Parameter files.
    params = ("# a picture kept for later\n"
              "xcorner = 0.5\nxside = 3 # narrower\nh = 0.61\n"
              "iterations = 100\ncoloring = circle\npalette = d\nsize = 40x30\n")
    seq([["--params", "p.txt", "-o", "p1.png"], ["--params", "p.txt", "--palette", "b", "-o", "p2.gif"],
         ["--params", "p.txt", "--size", "20x10", "--tsr", "0", "-o", "p3.png"]], {"p.txt": params})
    seq([["--size", "24x18", "--h", "0.5", "--coloring", "circle", "--cycle", "7", "--write-params", "w.txt"],
         ["--params", "w.txt", "-o", "w.png"], ["--params", "w.txt", "--write-params", "w2.txt", "-o", "w2.gif"]])
    seq([["--params", "bad.txt", "-o", "x.png"]], {"bad.txt": "xcorner = 0\nnonsense = 3\n"})
    seq([["--params", "bad.txt", "-o", "x.png"]], {"bad.txt": "h = half\n"})
    seq([["--params", "odd.txt", "-o", "x.png"]], {"odd.txt": "h=2\n   p   =   0.2   \n\n#\niterations = 3000\n"})

    # Pictures again from a PNG's own parameters.
    seq([["--size", "30x20", "--coloring", "circle", "--palette", "c", "--cycle", "40", "-o", "src.png"],
         ["--from", "src.png", "-o", "again.png"], ["--from", "src.png", "--size", "60x40", "-o", "big.gif"],
         ["--from", "src.png", "--mode", "13h", "--iterations", "16", "-o", "mode.png"],
         ["--from", "src.png", "--h", "0.5", "--write-params", "from.txt"]])

    # Sweeps: numbered files and animated GIFs.
    seq([["--frames", "5", "--vary", "h=0.5:0.9", "--size", "32x24", "--threads", "4", "-o", "f-%04d.png"]])
    seq([["--frames", "4", "--vary", "p=0.9:0.5", "--vary", "iterations=16:64", "--size", "20x15", "-o", "g%d.gif"]])
    seq([["--frames", "6", "--vary", "h=0.5:0.9", "--vary", "xcorner=0:1", "--size", "40x30", "--delay", "40",
          "-o", "sweep.gif"]])
    seq([["--frames", "3", "--vary", "cycle=0:200", "--coloring", "circle", "--size", "24x16", "--delay", "5",
          "-o", "cyc.gif"]])
    seq([["--frames", "3", "--vary", "tsr=0:0.4", "--coloring", "circle", "--size", "16x16", "-o", "t%%%d.png"]])
    seq([["--coloring", "circle", "--size", "32x24", "--cycle-animation", "-o", "cycling.gif"]])
    seq([["--size", "20x20", "--palette", "e", "--cycle-animation", "--delay", "3", "--threads", "1",
          "-o", "cycling.gif"]])
    seq([["--frames", "8", "--vary", "h=0.5:0.9", "--size", "16x12", "--first", "2", "--last", "5",
          "-o", "r%02d.png"]])

    # Shards: together the files of one run; then the rest with --skip-existing.
    sweep = ["--frames", "7", "--vary", "h=0.4:0.9", "--size", "24x18", "--threads", "1", "--quiet"]
    seq([sweep + ["--shard", "0/3", "-o", "s-%04d.png"], sweep + ["--shard", "1/3", "-o", "s-%04d.png"],
         sweep + ["--shard", "2/3", "-o", "s-%04d.png"], sweep + ["--skip-existing", "-o", "s-%04d.png"]])
    seq([sweep + ["--shard", "1/2", "-o", "k%d.gif"], sweep + ["--skip-existing", "--threads", "4", "-o", "k%d.gif"],
         sweep + ["-o", "k%d.gif"]])
    return cases


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: gen.py SEED OUTDIR")
    rng = random.Random(int(sys.argv[1]))
    out = sys.argv[2]
    for i, (args, keys, gifs) in enumerate(headless_cases(rng)):
        folder = os.path.join(out, "h%03d" % i)
        os.makedirs(folder)
        write(os.path.join(folder, "cmds"), shlex.join(args) + "\n")
        write(os.path.join(folder, "keys"), keys)
        write(os.path.join(folder, "gifs"), "%d\n" % gifs)
    for i, (cmds, inputs) in enumerate(render_cases(rng)):
        folder = os.path.join(out, "r%03d" % i)
        os.makedirs(folder)
        write(os.path.join(folder, "cmds"), "".join(shlex.join(["render"] + c) + "\n" for c in cmds))
        if inputs:
            os.makedirs(os.path.join(folder, "in"))
            for name, text in inputs.items():
                write(os.path.join(folder, "in", name), text)


if __name__ == "__main__":
    main()
