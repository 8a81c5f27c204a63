#pragma once
// Where editor windows open, and how their rectangles are remembered: pure
// functions over the screen settings and the geometry of the parent.
//
// nearest(): to the nearest integer, halves away from zero.
// The rules fail (nullopt) when a rectangle they need is missing: the
// toolbar's and the help line's for the default cases of the record-text,
// object and plain rules, the message window's for the command rule.

#include <cstdint>
#include <optional>
#include <string_view>

#include "shell/frame.h"
#include "state/screencfg_facts.h"

namespace kq::shell {

std::int32_t nearest(double x);

struct Geometry {
  rct client;              // CR: the parent's client rectangle
  bool maximised = false;  // the parent's state
  std::optional<rct> toolbar;   // TB: the toolbar's outer rectangle
  std::optional<rct> help;      // the help line's outer rectangle
  std::optional<rct> messages;  // M: the message window's outer rectangle
  FrameMetrics metrics;
};

// Record-text editor ("editor"), object-text editor ("object"), command
// editor ("command") and plain text window.
std::optional<rct> calc_edit_rect(const state::screencfg_facts& cfg, const Geometry& g);
std::optional<rct> calc_obj_rect(const state::screencfg_facts& cfg, const Geometry& g);
std::optional<rct> calc_comm_rect(const state::screencfg_facts& cfg, const Geometry& g);
std::optional<rct> calc_plain_rect(const Geometry& g);

// Remembers `area` under `key`: `commrect` when the parent is maximised,
// `rect` otherwise, replacing every record of that key and kind.
void put_rect(state::screencfg_facts& cfg, bool parent_maximised, std::string_view key,
              winhandle win, const rct& area);

// The task window's place after start-up in a maximised client area of
// width x height: (0.02 W, 0.05 H, 0.98 W, 0.75 H).
rct task_rect(std::int32_t width, std::int32_t height);

}  // namespace kq::shell
