#pragma once
// RecordDisplay: what the record functions and #draw ask of the record
// display (the windows of the current record). Start-up installs one over
// the record database's display in ctx.functions_facts.record_display. The
// base class serves contexts without it: `browse` works over the record
// database core (it draws nothing); everything that needs a window fails.
//
// A picture file that cannot be read is the loader's kq::RunError; it passes
// to the loop that runs the sentence.

#include <cstdint>
#include <string_view>

namespace kq {
struct Context;
}

namespace kq::functions {

class RecordDisplay {
 public:
  virtual ~RecordDisplay() = default;

  // browse("datum", Direction): `search_dir` becomes Direction, the next
  // record matching the search template in that direction becomes the
  // current record and is read into the current-record facts. False without
  // a search template or a current record position. Nothing is redrawn.
  virtual bool browse(Context& ctx, std::string_view direction);

  // show("datum"): the current record's windows opened again; false when no
  // record-text window is open.
  virtual bool show_datum(Context& ctx) {
    (void)ctx;
    return false;
  }
  // show("picture", File, Mode): File drawn into the object window (an
  // empty File clears it to white); false without an object window.
  virtual bool show_picture(Context& ctx, std::string_view file, std::int32_t mode) {
    (void)ctx, (void)file, (void)mode;
    return false;
  }
  // draw_obj(Name, Value, Limit): Value appended to the current record's
  // plot text, keeping at most Limit lines (0: all), and the graphics
  // window made again.
  virtual bool draw_obj(Context& ctx, std::string_view name, double value, std::int32_t limit) {
    (void)ctx, (void)name, (void)value, (void)limit;
    return false;
  }
  // draw_obj("clear"): the plot text emptied, its line counter cleared, the
  // graphics window made again.
  virtual bool draw_obj_clear(Context& ctx) {
    (void)ctx;
    return false;
  }
};

// The installed display, else the base class.
RecordDisplay& record_display(Context& ctx);

}  // namespace kq::functions
