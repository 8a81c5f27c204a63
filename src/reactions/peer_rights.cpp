// The rights of text from the peer: the refused built-in functions and the
// test of a whole sentence.

#include "reactions/peer_rights.h"

#include <algorithm>
#include <tuple>
#include <variant>

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "platform/facts/describe.h"
#include "reactions/internal.h"
#include "syntax/sterm.h"
#include "syntax/token.h"

namespace kq::reactions {

using namespace parser;

namespace {

// Files, the record database and its display, the connection, the modes
// and the trace, the state later local work runs under (where "write"
// goes, the repeat flags, the timers, the wait time), and the boxes that
// wait for the local user. (Program variables: sets_variables.)
constexpr std::string_view kRefused[] = {
    "open_file", "close_file", "write_file", "write_answer",             //
    "open_db",   "close_db",   "browse",     "mark",         "unmark",   //
    "change_type", "show",                                               //
    "open_inet", "close_inet", "write_inet",                             //
    "start_os",  "stop_os",    "trace",                                  //
    "write_to",  "repeat_on",  "repeat_off", "timer_on",     "timer_off",  //
    "wait_t",                                                            //
    "note",      "ask",
};
// The clock set (every argument given), the drawing's settings (scale,
// dots, strings, text, font, redraw), the protocol changed (the local
// user is asked).
constexpr std::string_view kRefusedSometimes[] = {"time", "date", "draw", "inet_protocol"};

bool listed(std::string_view name, const auto& list) {
  return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

// Whether `hit` holds for some node of the term v, v itself included:
// the walk goes into every alternative, box, list and argument.
template <class Hit>
class AnyNode {
 public:
  explicit AnyNode(Hit& hit) : hit_(hit) {}
  template <class T>
  bool operator()(const T& v) const {
    if (hit_(v)) return true;
    if constexpr (facts::IsVariant<T>) {
      return std::visit(*this, v.base());
    } else if constexpr (facts::is_box<T>::value) {
      return (*this)(v.get());
    } else if constexpr (facts::is_vector<T>::value) {
      return std::any_of(v.begin(), v.end(), [this](const auto& e) { return (*this)(e); });
    } else if constexpr (facts::Described<T>) {
      return std::apply([this](const auto&... f) { return ((*this)(f) || ...); }, v.kq_fields());
    } else {
      return false;
    }
  }

 private:
  Hit& hit_;
};

// The name of a built-in call in any of its forms (a sentence or clause, a
// word of a phrase, a stored term, a token).
template <class T>
const std::string* call_name(const T& v) {
  if constexpr (std::is_same_v<T, sent_fun> || std::is_same_v<T, words1_fun> ||
                std::is_same_v<T, terms::sterm_fun> || std::is_same_v<T, lexicon::onetok_fun>)
    return &v.name;
  return nullptr;
}

// A knowledge command that deletes: "forget:", "erase:", "forget
// sentence:" (as a sentence or a clause of a rule, or a stored command).
template <class T>
bool deleting_command(const T& v) {
  if constexpr (std::is_same_v<T, sent_comm> || std::is_same_v<T, terms::sterm_comm>)
    return v.word == "forget" || v.word == "erase" || v.word == "forget sentence";
  return false;
}

// `forecast: "on" Period` and `forecast: "off"`: the repeating forecast
// switched, with the wait time of every later wait.
template <class T>
bool forecast_switch(const T& v) {
  if constexpr (std::is_same_v<T, sent_comm1>) return v.word == "forecast";
  return false;
}

// A declaration or an assignment of program variables ("variables:",
// `@X := ...`), as a sentence or a clause of a rule, or stored: the local
// user's later sentences would run under the peer's values.
template <class T>
bool sets_variables(const T& v) {
  if constexpr (std::is_same_v<T, sent_comm1>) return v.word == "variables";
  if constexpr (std::is_same_v<T, sent_comm2> || std::is_same_v<T, terms::sterm_comm>)
    return v.word == ":=" || v.word == "variables";
  return false;
}

// A call or command that runs or tells a chain: #tell, "run:",
// "behavior:", "use chapter:" (as a sentence or a clause of a rule, or
// stored). Kept in a rule or a captured sentence, it would run the chain
// later with the local user's rights.
template <class T>
bool runs_chain(const T& v) {
  if (const std::string* name = call_name(v)) return *name == "tell";
  if constexpr (std::is_same_v<T, sent_comm1>) return v.word == "run" || v.word == "behavior";
  if constexpr (std::is_same_v<T, sent_comm>) return v.word == "use chapter";
  if constexpr (std::is_same_v<T, terms::sterm_comm>)
    return v.word == "run" || v.word == "behavior" || v.word == "use chapter";
  return false;
}

// A compile block or a chapter is open: the sentence is kept, not run.
bool capturing(const Context& ctx) {
  const auto& f = ctx.dialogue.facts;
  return f.first<dialogue::block_flag>([](const auto& b) { return b.kind == "comp"; }) ||
         f.first<dialogue::block_flag1>([](const auto& b) { return b.kind == "chapt"; });
}

// The forms that the reaction hands to execute.
bool executed(const sent& s) {
  const auto* ss = s.get_if<sent_s>();
  return s.is<sent_fun>() || s.is<sent_pred>() || s.is<sent_b>() ||
         (ss && ss->type->is<senttype_o>());
}

// The node of the sentence that runs now: the sentence's own form, unless
// a compile block or a chapter keeps it for later.
const void* runs_now(const Context& ctx, const sent& s) {
  if (capturing(ctx)) return nullptr;
  return std::visit([](const auto& alt) { return static_cast<const void*>(&alt); }, s.base());
}

}  // namespace

bool peer_refused_function(std::string_view name) { return listed(name, kRefused); }

bool peer_refused_sometimes(std::string_view name) { return listed(name, kRefusedSometimes); }

bool peer_refused_sentence(const Context& ctx, const sent& s) {
  if (detail::os_switch(s, "on") || detail::os_switch(s, "off")) return true;
  if (executed(s) && detail::peer_refused_command(s)) return true;
  // Such a call or command that runs now is left to the function (it runs
  // with the peer's rights); kept for later, it would run with the local
  // user's rights.
  const void* direct = runs_now(ctx, s);
  auto hit = [&](const auto& v) {
    if (deleting_command(v) || forecast_switch(v) || sets_variables(v)) return true;
    const bool now = static_cast<const void*>(&v) == direct;
    if (runs_chain(v) && !now) return true;
    const std::string* name = call_name(v);
    if (!name) return false;
    if (peer_refused_function(*name)) return true;
    return peer_refused_sometimes(*name) && !now;
  };
  return AnyNode<decltype(hit)>(hit)(s);
}

}  // namespace kq::reactions
