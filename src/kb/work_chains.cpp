// Work chains and sections: where new statements go.
#include "kb/internal.h"
#include "kb/kb_facts.h"

namespace kq::kb {

namespace {
void add_tense_defaults(kb_facts& f) {
  f.add(work_chain{"present", "work1"});
  f.add(work_chain{"future", "work2"});
}
}  // namespace

std::string get_kb_sect(const Context& ctx) {
  auto f = ctx.kb.facts.first<kb_section>();
  return f ? f->name : "main";
}

std::string get_work_chain(Context& ctx, std::string_view section) {
  kb_facts& f = ctx.kb.facts;
  // A stored problem fact outranks the section: with one named "x", the result is "pr_sp_x"
  // whatever section was asked for.
  if (auto p = f.first<probl_id0>()) return "pr_sp_" + p->name;
  if (auto w = f.first<work_chain>([&](const work_chain& x) { return x.section == section; }))
    return w->chain;
  // The first request for a tense stores the facts of both tenses, so a later request finds its
  // chain in the table.
  if (section == "present") {
    add_tense_defaults(f);
    return "work1";
  }
  if (section == "future") {
    add_tense_defaults(f);
    return "work2";
  }
  return "general";
}

bool swap_work_chains(Context& ctx) {
  kb_facts& f = ctx.kb.facts;
  auto has = [&](const char* chain) {
    return f.first<work_chain>([&](const work_chain& x) {
             return x.section == "present" && x.chain == chain;
           }).has_value();
  };
  // With no facts yet, this only stores the defaults and still returns true; the chains change
  // places on the next call.
  if (!f.has<work_chain>()) {
    add_tense_defaults(f);
  } else if (has("work1")) {
    // The old facts must go first, because a look-up takes the first match and would still find
    // them.
    f.remove_all<work_chain>();
    f.add(work_chain{"present", "work2"});
    f.add(work_chain{"future", "work1"});
  } else if (has("work2")) {
    f.remove_all<work_chain>();
    add_tense_defaults(f);
  } else {
    return false;
  }
  return true;
}

bool exclude_chain(Context& ctx, std::string_view chain) {
  if (chain == kChains || chain == kDuplicateNumbers) return false;
  return chain != get_work_chain(ctx, "future");
}

}  // namespace kq::kb
