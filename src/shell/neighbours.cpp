#include "shell/neighbours.h"

#include "context/context.h"
#include "dialogue/file_commands.h"
#include "dialogue/peer.h"
#include "records/current.h"
#include "records/dics.h"
#include "records/display.h"
#include "records/file.h"
#include "records/marks.h"
#include "state/state.h"

namespace kq::shell {

bool CoreNeighbours::open_db(Context& ctx) {
  records::open_db(ctx);
  return true;
}

bool CoreNeighbours::new_db(Context& ctx) {
  records::new_db(ctx);
  return true;
}

void CoreNeighbours::close_db(Context& ctx) { records::close_db(ctx); }

bool CoreNeighbours::set_selection(Context& ctx) {
  records::set_selection(ctx);
  return true;
}

bool CoreNeighbours::clear_selection(Context& ctx) {
  records::clear_selection(ctx);
  return true;
}

bool CoreNeighbours::gen_dics(Context& ctx) {
  records::gen_dics(ctx);
  return true;
}

std::string CoreNeighbours::get_descr(Context& ctx) { return records::get_descr(ctx); }

std::string CoreNeighbours::get_txt(Context& ctx) { return records::get_txt(ctx.state); }

bool CoreNeighbours::show_link(Context& ctx, const std::string& field) {
  return records::show_link(ctx, field);
}

bool CoreNeighbours::misc(Context& ctx, int n) {
  dialogue::misc(ctx, n);
  return true;
}

bool CoreNeighbours::process(Context& ctx, int n) {
  dialogue::process(ctx, n);
  return true;
}

bool CoreNeighbours::inetmsg_close(Context& ctx) {
  dialogue::inetmsg_close(ctx);
  return true;
}

}  // namespace kq::shell
