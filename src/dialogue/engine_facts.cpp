/*
 * Lookups and updates over the shared fact table that holds the dialogue's state. The lookups
 * leave the table as it is and turn a missing fact into a plain value: 0, nullopt, an empty text
 * or false. The position writers go through `put`, so a second fact of the same kind cannot pile
 * up behind the first.
 */
#include "dialogue/engine_facts.h"

namespace kq::dialogue {

std::int32_t get_pos(const engine_facts& f) {
  auto p = f.first<pos>();
  return p ? p->value : 0;
}

std::int32_t get_err_pos(const engine_facts& f) {
  auto p = f.first<err_pos>();
  return p ? p->value : 0;
}

void put_pos(engine_facts& f, std::int32_t value) { put(f, pos{value}); }
void put_err_pos(engine_facts& f, std::int32_t value) { put(f, err_pos{value}); }

std::optional<std::int32_t> get_cycle_pos(const engine_facts& f, std::string_view name) {
  auto p = f.first<cycle_pos>([&](const cycle_pos& c) { return c.name == name; });
  if (!p) return std::nullopt;
  return p->value;
}

std::optional<std::int32_t> get_end_cycle_pos(const engine_facts& f, std::string_view name) {
  auto p = f.first<end_cycle_pos>([&](const end_cycle_pos& c) { return c.name == name; });
  if (!p) return std::nullopt;
  return p->value;
}

std::string get_block_flag(const engine_facts& f) {
  auto b = f.first<block_flag>();
  return b ? b->kind : std::string();
}

bool get_block_flags(const engine_facts& f, FnRef<bool(const std::string& scope)> each) {
  // Over a copy: a caller may open or close blocks between solutions.
  const std::deque<block_flag> blocks = f.all<block_flag>();
  // Newest block first, so an inner scope is asked before the scopes around it.
  for (const block_flag& b : blocks)
    if (each(b.kind)) return true;
  return each(std::string());
}

void shift_pos1(engine_facts& f, std::int32_t length) {
  // One switch is used up per call: at pos 120 with length 35, the first call leaves 120 and the
  // next gives 155.
  if (pop<not_shift_pos_flag>(f)) return;
  put_pos(f, get_pos(f) + length);
}

bool stream_type_is(const engine_facts& f, std::string_view kind) {
  // The whole stack is searched, so the kind of an outer loop matches too, not just the innermost
  // one.
  for (const stream_type& t : f.all<stream_type>())
    if (t.kind == kind) return true;
  return false;
}

bool talk_to_is(const engine_facts& f, std::string_view partner) {
  for (const talk_to& t : f.all<talk_to>())
    if (t.partner == partner) return true;
  return false;
}

bool inet_protocol_is(const engine_facts& f, std::string_view protocol) {
  for (const inet_protocol& t : f.all<inet_protocol>())
    if (t.protocol == protocol) return true;
  return false;
}

bool short_answers(const engine_facts& f) {
  for (const flag& x : f.all<flag>())
    if (x.option == 1 && x.value == 1) return true;
  return false;
}

// With a NaN on either side the comparison is false and b comes back: min(NaN, 3) is 3, min(3,
// NaN) is NaN.
double min(double a, double b) { return a < b ? a : b; }
double max(double a, double b) { return a > b ? a : b; }

void command_bar_opens(engine_facts& f) {
  f.remove_all<noexit_flag>();
  f.remove_all<call_flag>();
  f.remove_all<end_cycle_flag>();
  f.remove_all<block_flag>();
  f.remove_all<end_if_flag>();
  f.remove_all<sub_pos>();
  f.remove_all<stream_type>();
}

}  // namespace kq::dialogue

KQ_FACT_TABLE_DEFINE_MEMBERS(kq::dialogue, engine_facts)
