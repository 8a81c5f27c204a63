/*
 * Passes the shell's requests on to the records and dialogue modules, with the Context carrying
 * the state they work on. Where no result of the callee is used, the method returns true, so a
 * menu case built on it does not fall through to the next one; trouble there can only show as an
 * exception.
 */
#include "shell/neighbours.h"

#include "context/context.h"
#include "dialogue/file_commands.h"
#include "dialogue/peer.h"
#include "records/current.h"
#include "records/dics.h"
#include "records/display.h"
#include "records/file.h"
#include "records/marks.h"
#include "records/records_state.h"
#include "records/store.h"
#include "records/templates.h"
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

bool CoreNeighbours::add_db(Context& ctx, winhandle parent) { return records::add_db(ctx, parent); }

// This result is the callee's own: mark1 and export1 in the menus branch on it.
bool CoreNeighbours::templ_match(Context& ctx, winhandle parent) {
  return records::templ_match(ctx, parent);
}

bool CoreNeighbours::dlg_dbmenu_Create(Context& ctx, winhandle parent) {
  // With no windows object set, the answer is false and nothing is called.
  return ctx.records.windows && ctx.records.windows->dlg_dbmenu_Create(parent);
}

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

// The menu reaches this with n as 3, 4, 6 or 7, for loading and saving the knowledge base and the
// semantics.
bool CoreNeighbours::process(Context& ctx, int n) {
  dialogue::process(ctx, n);
  return true;
}

bool CoreNeighbours::inetmsg_close(Context& ctx) {
  dialogue::inetmsg_close(ctx);
  return true;
}

}  // namespace kq::shell
