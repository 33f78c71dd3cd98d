// SPDX-License-Identifier: MIT
// The window as the user left it, remembered between runs in
// $XDG_CONFIG_HOME/zorpinex/window (~/.config when that is not set): its
// place and size out of fullscreen, and whether it was fullscreen. The file
// is a few "name = value" lines; it is replaced whole or not at all.
#pragma once
#include <optional>
#include <string>

namespace host {

struct WindowState {
  int x = 0, y = 0;  // top left of the window's frame (or of the window itself, without one)
  int w = 0, h = 0;  // size of the contents, out of fullscreen
  bool fullscreen = false;
  bool operator==(const WindowState&) const = default;
};

// Sizes below this are raised to it (and the window never shrinks below).
constexpr int kMinWindowW = 320, kMinWindowH = 240;
constexpr int kMaxWindowSide = 16384;

// What the window manager adds around the contents: borders and title bar.
struct FrameSizes {
  int left = 0, right = 0, top = 0, bottom = 0;
};
// The stretch of the desktop that windows are placed in, without panels.
struct DesktopArea {
  int x = 0, y = 0, w = 0, h = 0;
};
// The remembered window made to fit the area with its frame: on an axis
// where the frame would be larger than the area, the contents give way
// (never below the minimum size) and the frame starts at the area's edge;
// on the other axis the window stays where it was left.
WindowState fitFrame(const WindowState& s, const DesktopArea& area, const FrameSizes& frame);

std::string formatWindowState(const WindowState& s);
// Empty string and the state, or what is wrong with the text ("line 2: ...").
// Names this version does not know are passed over, for later versions.
std::string parseWindowState(const std::string& text, WindowState& out);

// The file's path from the environment, or empty when there is no home.
std::string windowStatePath();
// The remembered state; nothing when there is none, and also when the file
// is unreadable or corrupt, which is then said in one line on errors.
std::optional<WindowState> loadWindowState(const std::string& path, std::string& problem);
// Writes the file through a temporary one in the same folder (making the
// folder if needed) and a rename. Empty string or what went wrong.
std::string saveWindowState(const std::string& path, const WindowState& s);

}  // namespace host
