// The import of one file: the line loop, line analysis and field selection,
// record starts, the HTML conversion.
#include "import_report/import.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <vector>

#include "context/context.h"
#include "dialogue/dialogue.h"
#include "platform/facts/fact_table.h"
#include "platform/fs/fs.h"
#include "platform/text/run_error.h"
#include "records/records.h"
#include "state/state.h"
#include "state/strings.h"

namespace kq::import_report {

namespace {

// Picks the word form by the number: 1 gives "1 record", while 0 and 2 give "0 records" and "2
// records".
std::string counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Thrown to stop the import at a line of the file. A tag or head that the file never closes is
// kept in `pending_` first and thrown only once the last record has been dealt with.
struct BadInput {
  int line;
  std::string reason;
};

bool ws(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && ws(s[b])) ++b;
  while (e > b && ws(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// Works on Windows-1251 bytes: Latin A-Z and the Cyrillic block 0xC0-0xDF both lie 32 below their
// small letters, so 0xC0 becomes 0xE0. Field names are passed through here before they are looked
// up.
std::string lower(std::string s) {
  for (char& c : s) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDF)) c = static_cast<char>(u + 32);
  }
  return s;
}

// Every byte from 0x80 up counts as part of a word, so a Cyrillic field name is not cut short. The
// unsigned cast matters: std::isalnum is undefined for a negative char.
bool word_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || u >= 0x80 || c == '_';
}

// Tells UTF-16 text with or without a byte order mark, and also takes the four-byte mark of
// big-endian UTF-32, so that such a file is refused as a whole instead of failing later on its NUL
// bytes.
bool utf16_like(std::string_view b) {
  if (b.size() >= 2 && ((b[0] == '\xFF' && b[1] == '\xFE') || (b[0] == '\xFE' && b[1] == '\xFF')))
    return true;
  if (b.size() >= 4 && b[0] == 0 && b[1] == 0 && b[2] == '\xFE' && b[3] == '\xFF') return true;
  // NULs between the bytes of the first characters, all at one parity.
  const std::size_t n = std::min<std::size_t>(b.size(), 64);
  // Latin text in UTF-16 has a NUL in every second byte. For "A", NUL, "B", NUL the odd count is
  // 2, the even count 0 and half is 2, so the test holds. One missing NUL is tolerated, but NULs
  // at both parities rule it out.
  int even = 0, odd = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (b[i] == 0) ++(i % 2 ? odd : even);
  const int nuls = even + odd, half = static_cast<int>(n / 2);
  return nuls >= 2 && nuls >= half - 1 && (even == 0 || odd == 0);
}

// True when the high bytes are all well-formed UTF-8 and there is one.
bool is_utf8(std::string_view b) {
  // Plain ASCII leaves this false, so such a file counts as 8-bit text and is not converted; its
  // bytes are the same either way.
  bool multi = false;
  for (std::size_t i = 0; i < b.size();) {
    const auto c = static_cast<unsigned char>(b[i]);
    // The lead byte gives the length of the sequence. Continuation bytes, 0xC0, 0xC1 and bytes
    // above 0xF4 cannot lead one and give 0, which rejects the text.
    std::size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                                  : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    // A sequence cut off by the end of the input also fails here, before the loop below could read
    // past the end.
    if (n == 0 || i + n > b.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(b[i + k]) & 0xC0) != 0x80) return false;
    multi |= n > 1;
    i += n;
  }
  return multi;
}

// LF is not among the exceptions because lines are already cut at their ends when their bytes are
// tested; 0x1A and 0x1B are let through.
bool binary_byte(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return c < 0x20 && c != '\t' && c != '\r' && c != '\f' && c != 0x1A && c != 0x1B && c != '\v';
}

// Turns the bytes of one file into records. `run` reads an import line and gives it to `analn1`,
// which either selects a field or passes the line to the fields in hand. Values gather in `currec`
// and text in `tmptxt_` until the next record start or the end of the file calls `store`. One
// object serves one file, and the context, entities and result it refers to must outlive it.
class Importer {
 public:
  Importer(Context& ctx, const importcfg_facts& entities, std::string bytes, bool utf8, std::string file,
           ImportResult& res)
      : ctx_(ctx), cfg_(ctx.state.dbcfg), syn_(ctx.state.fieldsyn), ent_(entities),
        bytes_(std::move(bytes)), utf8_(utf8), file_(std::move(file)), res_(res) {
    html_ = cfg_.first<state::inp_format>().has_value() && cfg_.first<state::inp_format>()->value == "html";
    skip_empty_ = cfg_.has<state::html_skip_empty_lines>();
    skip_spaces_ = cfg_.has<state::html_skip_spaces>();
    emplin_ = cfg_.has<state::imp_emplin_flag>();
    sepflds_ = cfg_.has<state::imp_sepflds_flag>();
    sepfilrec_ = cfg_.has<state::imp_sepfilrec_flag>();
    vsl_ = cfg_.has<state::imp_vsl_flag>();
    addtxtsep_ = cfg_.has<state::imp_addtxtsep_flag>();
    // Several of these facts may stand side by side, so the two switches are gathered over all of
    // them.
    for (const auto& a : cfg_.all<state::imp_addtotxt>()) {
      add_cut_ |= a.value == "cut";
      add_nonrcg_ |= a.value == "nonrcg";
    }
    bib_source_ = cfg_.first<state::prop_type>([](const state::prop_type& p) {
      return p.field == "source" && p.kind == "bib source";
    }).has_value();
    listsep_ = state::get_listsep(ctx.state);
  }

  // A set `recend_` starts the next record without reading a line, because the record before it
  // ended with its header lines. The end of the file is tested after each step, so a final line
  // end does not produce an extra empty line.
  void run() {
    if (bytes_.empty()) return;
    start_file();
    for (;;) {
      if (recend_) {
        recend_ = false;
        select_field("record", "");
      } else {
        auto line = readln1();
        if (!line) break;
        analn1(*line);
      }
      if (at_end()) break;
    }
    end_file();
    // Thrown only after `end_file`, so what was gathered before the unclosed tag is still stored.
    if (pending_) throw *pending_;
  }

 private:
  // ---- physical lines -------------------------------------------------------
  bool at_end() const { return pos_ >= bytes_.size(); }

  std::optional<std::string> phys() {
    if (at_end()) return std::nullopt;
    // LF, CR LF and a lone CR each end a line.
    std::size_t e = bytes_.find_first_of("\r\n", pos_);
    if (e == std::string::npos) e = bytes_.size();
    std::string_view l(bytes_.data() + pos_, e - pos_);
    pos_ = e;
    // The first `pos_++` steps over the line end whatever it is, and the second only over an LF
    // that follows a CR. For "a\r\nb" the position goes from 1 to 2 and then 3, where "b" begins.
    if (pos_ < bytes_.size() && bytes_[pos_++] == '\r' && pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
    // Counted before the checks, so an error names the line that caused it.
    ++line_no_;
    if (l.size() > kMaxLine) throw BadInput{line_no_, "line too long"};
    for (char c : l)
      if (binary_byte(c)) throw BadInput{line_no_, "binary data"};
    raw_line_ = l;
    if (!utf8_) return std::string(l);
    int n = 0;
    std::vector<LostChar> lost;
    std::string out = utf8_to_cp1251(l, n, &lost);
    // Remembered per physical line, since one import line of HTML can be put together from several
    // of them.
    if (!lost.empty()) cur_.push_back({line_no_, out, std::string(l), std::move(lost)});
    return out;
  }

  std::optional<std::string> readln1() {
    // `cur_` describes just the import line in hand, so a piece has to go through `take` before
    // the next line is read.
    cur_.clear();
    auto l = phys();
    if (!l || !html_) return l;
    return conv_html(*l);
  }

  // ---- characters Windows-1251 cannot hold ----------------------------------
  // The physical lines of the import line in hand that lost characters.
  struct LossyLine {
    int line;
    std::string converted, original;
    std::vector<LostChar> lost;
  };
  struct Restored {
    std::string text;
    int chars = 0;
    int line = 0;
  };
  // `piece` of the line in hand in UTF-8 with its lost characters put back:
  // found in one of its physical lines, else (HTML markup removed, pieces
  // joined) those lines whole.
  Restored restore(std::string_view piece) const {
    Restored r;
    // Looks for the piece in the converted text and walks both in step. With "a?b?" having lost
    // characters at 1 and 3, the piece "b?" is found at 2: the loss at 1 is passed over, "b" is
    // converted back, and the loss at 3 supplies its own UTF-8.
    for (const LossyLine& p : cur_) {
      const std::size_t at = piece.empty() ? std::string::npos : p.converted.find(piece);
      if (at == std::string::npos) continue;
      std::size_t k = 0;
      for (std::size_t i = 0; i < piece.size(); ++i) {
        while (k < p.lost.size() && p.lost[k].at < at + i) ++k;
        if (k < p.lost.size() && p.lost[k].at == at + i) {
          r.text += p.lost[k].utf8;
          ++r.chars;
        } else {
          r.text += cp1251_to_utf8(piece.substr(i, 1));
        }
      }
      r.line = p.line;
      return r;
    }
    // Without a question mark the piece holds no replaced character, so the result stays empty
    // with `chars` at 0, and `take` records nothing.
    if (piece.find('?') == std::string_view::npos) return r;
    for (const LossyLine& p : cur_) {
      r.text += (r.text.empty() ? "" : " ") + p.original;
      r.chars += static_cast<int>(p.lost.size());
      if (!r.line) r.line = p.line;
    }
    return r;
  }
  // `piece` of the line in hand went into `field`: replacing its value, or
  // joined to it.
  void take(const std::string& field, std::string_view piece, bool join) {
    // Even a line without losses must clear the older entries of a field whose value it replaces;
    // otherwise the log would report characters that are no longer in the record.
    if (cur_.empty()) {
      if (!join) drop_lost(field);
      return;
    }
    Restored r = restore(piece);
    if (!join) drop_lost(field);
    if (r.chars > 0) lost_.push_back({field, std::move(r)});
  }
  void drop_lost(const std::string& field) {
    if (lost_.empty()) return;
    std::erase_if(lost_, [&](const auto& e) { return e.first == field; });
  }

  // ---- HTML conversion ------------------------------------------------------
  std::string conv_html(const std::string& first) {
    // Builds one import line from one or more physical lines. `scan` keeps the text in front of
    // each tag in `cnv_`, which is why it is cleared here and not between the physical lines.
    cnv_.clear();
    cmnd_ = open_ = false;
    std::string t = scan(first);
    for (;;) {
      // A line that came out empty because it was all markup is passed over: "<P>" followed by
      // "Text" gives "Text". A line that was empty in the file has no tag, so `cmnd_` is false and
      // it is returned as an empty line.
      if (t.empty() && skip_empty_ && cmnd_) {
        cmnd_ = false;
      } else if (!open_) {
        break;
      }
      auto next = phys();
      if (!next) {
        // Not thrown at once, so that the caller can still use the text gathered before the tag.
        if (open_) pending_ = BadInput{tag_line_, "unterminated tag from line " + std::to_string(tag_line_)};
        t = cnv_;
        break;
      }
      t = scan(*next);
    }
    // The entities are replaced one after another over the whole line, so their order matters: a
    // later one also sees what an earlier one put in. Within one pass the search goes on behind
    // the replacement, so a replacement that contains its own entity does not loop.
    for (const auto& p : ent_.all<html_symb>()) {
      // An empty entity would be found at every position without moving on, and the loop below
      // would not end.
      if (p.entity.empty()) continue;
      std::string out;
      std::size_t at = 0, f;
      while ((f = t.find(p.entity, at)) != std::string::npos) {
        out.append(t, at, f - at);
        out += p.replacement;
        at = f + p.entity.size();
      }
      out.append(t, at);
      t = std::move(out);
    }
    if (skip_spaces_) t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
    return t;
  }

  // Returns the text without its tags. For "a<B>b" the "a" goes to `cnv_`, `tag` returns 3, the
  // position of ">", and the search goes on at 4, which gives "ab". The rest after the last tag is
  // returned but not kept in `cnv_`.
  std::string scan(const std::string& l) {
    std::size_t p = 0;
    for (;;) {
      // A tag left open by the previous physical line goes on at the start of this one. An empty
      // line leaves it open.
      if (p < l.size() && open_) {
        open_ = false;
        p = tag(l, p, true) + 1;
        continue;
      }
      const std::size_t lt = p < l.size() ? l.find('<', p) : std::string::npos;
      if (lt == std::string::npos) return cnv_ + (p < l.size() ? l.substr(p) : std::string());
      cmnd_ = true;
      cnv_.append(l, p, lt - p);
      p = tag(l, lt + 1, false) + 1;
    }
  }

  // The background colour counts while the check is on; else the rules.
  bool rejected(const std::string& colour) const {
    const auto& m = ctx_.state.main;
    if (m.has<state::chk_bgcolor_flag>()) {
      auto bg = m.first<state::html_bgcolor>();
      if (bg && bg->value == colour) return true;
    }
    return cfg_.first<state::reject_color>([&](const state::reject_color& r) { return r.value == colour; })
        .has_value();
  }

  // A "BGCOLOR" value anywhere from `p` on becomes the page's background.
  void read_bgcolor(const std::string& l, std::size_t p) {
    auto& m = ctx_.state.main;
    if (!m.has<state::chk_bgcolor_flag>()) return;
    // Each search starts from the one before and a failed one passes npos on, so the background
    // changes only when both quotes are found.
    const std::size_t b = l.find("BGCOLOR", p);
    const std::size_t q1 = b == std::string::npos ? b : l.find('"', b);
    const std::size_t q2 = q1 == std::string::npos ? q1 : l.find('"', q1 + 1);
    if (q2 == std::string::npos) return;
    m.remove_all<state::html_bgcolor>();
    m.add(state::html_bgcolor{l.substr(q1 + 1, q2 - q1 - 1)});
  }

  // Header `name` switches the background-colour check on or off.
  void chk_bgcolor(const std::string& name) {
    auto& m = ctx_.state.main;
    m.remove_all<state::chk_bgcolor_flag>();
    if (!cfg_.first<state::header_action>([&](const state::header_action& a) {
          return a.a1 == name && a.a2 == "get_bgcolor";
        }))
      return;
    m.add(state::chk_bgcolor_flag{});
    // The check starts with the first rejected colour as the background, so text in that colour is
    // rejected until a tag names another background.
    if (auto c = cfg_.first<state::reject_color>()) {
      m.remove_all<state::html_bgcolor>();
      m.add(state::html_bgcolor{c->value});
    }
  }

  // Handles the tag whose text begins at `p`; the last position it takes.
  std::size_t tag(const std::string& l, std::size_t p, bool continued) {
    const std::size_t len = l.size();
    if (p >= len) {
      open(continued);
      return p - 1;
    }
    read_bgcolor(l, p);
    // Text in a rejected colour is replaced by as many blanks, so what follows keeps its column:
    // three characters between the tag and "</FONT>" become three blanks. The return value is the
    // last character of "</FONT>". If the closing tag is not on this line, the tag is treated like
    // any other.
    if (l.compare(p, 4, "FONT") == 0) {
      const std::size_t c = l.find("COLOR", p);
      const std::size_t q1 = c == std::string::npos ? c : l.find('"', c);
      const std::size_t q2 = q1 == std::string::npos ? q1 : l.find('"', q1 + 1);
      if (q2 != std::string::npos && rejected(l.substr(q1 + 1, q2 - q1 - 1))) {
        const std::size_t g = l.find('>', q2), e = l.find("</FONT>", q2);
        if (g != std::string::npos && e != std::string::npos && g < e) {
          cnv_.append(e - g - 1, ' ');
          return e + 6;
        }
      }
    }
    // The text compared includes the "<" in front of `p`: for "<TD>" with `p` at 1 and ">" at 3 it
    // is 4 characters from position 0. A continued tag starts at position 0 with no "<" before it,
    // so it must not come here.
    if (!continued) {
      const std::size_t g = l.find('>', p);
      if (g != std::string::npos) {
        const std::string_view text(l.data() + p - 1, g - p + 2);
        for (const auto& k : ctx_.state.main.all<state::leave_flag>())
          if (k.value == text) {
            cnv_ += text;
            return g;
          }
      }
    }
    // The whole head is dropped. When it ends on a later line, that line is dropped too, including
    // anything after "</HEAD>", and the return value uses up the rest of the first line.
    if (l.compare(p, 4, "HEAD") == 0) {
      const std::size_t e = l.find("</HEAD>", p + 3);
      if (e != std::string::npos) return e + 6;
      const int from = line_no_;
      for (;;) {
        auto next = phys();
        if (!next) {
          pending_ = BadInput{from, "unterminated tag from line " + std::to_string(from)};
          break;
        }
        if (next->find("</HEAD>") != std::string::npos) break;
      }
      return len - 1;
    }
    const std::size_t g = l.find('>', p);
    if (g != std::string::npos) return g;
    open(continued);
    return len - 1;
  }

  // A tag running over several lines keeps the number of the line it began on, which the error
  // message names.
  void open(bool continued) {
    if (!continued) tag_line_ = line_no_;
    open_ = true;
  }

  // ---- the record being built ---------------------------------------------
  void remove_values(std::string_view f) {
    auto& c = ctx_.state.currec;
    while (c.remove_first<state::value>([&](const state::value& v) { return v.field == f; })) {
    }
  }
  // Keeps one value per field by removing the older ones first; joining to an old value is left to
  // the caller.
  void set_field(const std::string& f, std::string v) {
    remove_values(f);
    ctx_.state.currec.add(state::value{f, std::move(v)});
  }
  // Joins, so earlier losses in the text stay recorded. Each line gets its own line end, which
  // `end_text` relies on.
  void add_txt(std::string_view l) {
    take("text", l, true);
    tmptxt_ += l;
    tmptxt_ += '\n';
  }
  bool current(std::string_view f) const {
    for (const auto& x : flags_)
      if (x == f) return true;
    return false;
  }
  // Tests of the rules that copy no fact.
  template <class Rule, class Pred>
  bool any(Pred pred) const {
    for (const Rule& r : cfg_.all<Rule>())
      if (pred(r)) return true;
    return false;
  }
  bool multiline(std::string_view f) const {
    return any<state::prop_type>([&](const state::prop_type& p) { return p.field == f && p.kind == "multiline"; });
  }
  template <class Rule>
  bool rule(std::string_view name) const {
    return any<Rule>([&](const Rule& r) { return r.value == name; });
  }
  std::string syn(std::string_view name) const { return get_field_syn(syn_, name); }

  // Clears everything that belongs to one record, including the lost characters and the field
  // being continued, so nothing leaks into the next one. `cut_` is reset nowhere else.
  void reset_record() {
    ctx_.state.currec.remove_all<state::value>();
    flags_.clear();
    tmptxt_.clear();
    cut_ = false;
    lost_.clear();
    raw_field_.reset();
    set_obj("");
  }
  void set_obj(std::string_view text) {
    auto& c = ctx_.state.currec;
    c.remove_all<state::obj>();
    c.add(state::obj{records::make_obj(text)});
    c.remove_all<state::tmptxt>();
    c.add(state::tmptxt{std::string(text)});
  }
  // The empty line that ends a record's text before the next record (or
  // the end of the file) separates records; it is not the text's own.
  void end_text() {
    // Takes off one line end: "abc\n\n" becomes "abc\n" and a lone "\n" becomes empty, while
    // "abc\n" stays as it is.
    if (tmptxt_ == "\n" || (tmptxt_.size() >= 2 && tmptxt_.compare(tmptxt_.size() - 2, 2, "\n\n") == 0))
      tmptxt_.pop_back();
  }

  // `add_rec` is given only the context, so the object and the type must be in `currec` before the
  // call. A false result counts as a double left out, and its lost characters are not logged.
  void store() {
    end_text();
    set_obj(tmptxt_);
    auto& c = ctx_.state.currec;
    c.remove_all<state::type>();
    c.add(state::type{"text"});
    // Doubles are numbered too, so the number in the log is the record's place in the file.
    ++rec_no_;
    if (records::add_rec(ctx_)) {
      ++res_.stored;
      log_lost();
    } else {
      ++res_.skipped;
    }
    lost_.clear();
    // A batch ends by number of records or by time, whichever comes first, so slow imports are
    // also committed regularly.
    if (++since_commit_ >= kBatchRecords || elapsed_ms() >= kBatchMs) commit();
  }

  void log_lost() {
    if (lost_.empty()) return;
    ++res_.lost_records;
    for (const auto& [field, r] : lost_) {
      res_.replaced += r.chars;
      records::out_log(ctx_, file_ + ": record " + std::to_string(rec_no_) + " (line " + std::to_string(r.line) +
                                 "), " + field + ": \"" + r.text + "\"");
    }
  }

  std::int64_t elapsed_ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - batch_start_)
        .count();
  }

 public:
  // Commits the records stored since the last commit, and tells the open
  // log how far the import has come in the words of the closing message
  // (records stored, doubles left out) while Output LOG is on.
  void commit() {
    records::commit_records(ctx_);
    since_commit_ = 0;
    batch_start_ = std::chrono::steady_clock::now();
    if (!ctx_.records.log || !ctx_.state.dbcfg.has<state::imp_out_log_flag>()) return;
    std::string line = file_ + ": " + counted(res_.stored, "record", "records") + " stored";
    if (res_.skipped) line += ", " + counted(res_.skipped, "double", "doubles") + " left out";
    records::out_log(ctx_, line + ", line " + std::to_string(line_no_) + " read.");
    ctx_.records.log->flush();
  }

 private:

  void start_file() {
    reset_record();
    // When a header ends records by itself, no line marks the first one either, so `run` is told
    // to begin it before reading anything.
    recend_ = cfg_.first<state::header_type>([](const state::header_type& h) { return h.a2 == "recend"; })
                  .has_value();
    first_ = true;
  }

  void end_file() {
    end_text();
    set_obj(tmptxt_);
    // What follows the last record of a page is often only markup, so an HTML record whose text
    // and values are all blank is not stored. Other formats store the last record without this
    // test.
    if (html_) {
      bool any = trim(tmptxt_).size() > 0;
      for (const auto& v : ctx_.state.currec.all<state::value>()) any |= !trim(v.text).empty();
      if (!any) return;
    }
    store();
  }

  // ---- line analysis ----------------------------------------------------------
  void analn1(const std::string& line) {
    // The order of the tests is the rule. Text in hand comes first, then the empty line as a field
    // name, then names that need no mark in front, then names behind a mark such as "#". A line
    // that none of them takes is content for `analn`.
    if (current("text") && chk_txt_end(line)) return;
    // With this switch the text runs to the end of the file: no later line is tested for a field
    // name.
    if (sepfilrec_ && current("text")) return add_txt(line);
    if (line.empty() && emplin_ && select_field(lower(syn("")), "")) return;
    const auto& starts = cfg_.all<state::imp_fldnst_val>();
    if (!starts.empty() && starts.front().value.empty() && analn2(line, line)) return;
    if (!line.empty() && chk_fldname(line[0]) && analn2(line.substr(1), line)) return;
    analn(line);
  }

  // The exceptions win: a character listed in both sets does not begin a field name.
  bool chk_fldname(char c) const {
    const std::string s(1, c);
    if (rule<state::imp_fldnstn_val>(s)) return false;
    return rule<state::imp_fldnst_val>(s);
  }

  bool analn2(const std::string& text, const std::string& line) {
    // The part before the first colon is tried as a whole, so a name of several words works:
    // "Source type: book" looks up "source type". Only if that is refused is the first word tried,
    // or a single character if it is not a word character.
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos && select_field(lower(text.substr(0, colon)), line)) {
      check_vsl(text.substr(colon));
      return true;
    }
    std::size_t b = 0;
    while (b < text.size() && ws(text[b])) ++b;
    if (b == text.size()) return false;
    std::size_t e = b + 1;
    if (word_char(text[b]))
      while (e < text.size() && word_char(text[e])) ++e;
    if (!select_field(lower(text.substr(b, e - b)), line)) return false;
    check_vsl(text.substr(e));
    return true;
  }

  // Returns whether the line was used up as a field name. A name that means "record" stores the
  // record in hand and begins the next, except the first time, when there is nothing to store yet.
  bool select_field(const std::string& field, const std::string& line) {
    if (field != "record" && syn(field) == "record") return select_field("record", "");
    if (field == "record") {
      if (first_) first_ = false;
      else store();
      reset_record();
      begin_record();
      return true;
    }
    if (rule<state::cutfield>(field)) {
      flags_.clear();
      // Stays set until the next record begins. Meanwhile `check_vsl` stores nothing, and with
      // `add_cut_` the content lines go to the text.
      cut_ = true;
      return true;
    }
    if (rule<state::skipfield>(field)) {
      flags_.clear();
      return true;
    }
    // Separate fields keep the list while one of its fields is multi-line. The list may be cleared
    // even when the name is then refused, so a line with an unknown name does not go to the field
    // before it. Without this switch any name is accepted and replaces the list.
    if (sepflds_) {
      bool keep = false;
      for (const auto& f : flags_) keep |= multiline(f);
      if (!keep) flags_.clear();
      if (!rule<state::impfield>(field)) return false;
    } else {
      flags_.clear();
    }
    const std::string f = syn(field);
    flags_.push_back(f);
    // Naming a field begins a fresh value, even if it is the field that was just being continued.
    raw_field_.reset();
    if (f == "text" && addtxtsep_) add_txt(line);
    return true;
  }

  // `rest` begins with the character that ended the name, and this is dropped: ": Title" stores
  // "Title". The unconverted text is copied to `raw_` before `v` is moved away, because later
  // lines are joined to it.
  void check_vsl(const std::string& rest) {
    if (cut_ || !vsl_ || rest.empty()) return;
    for (const auto& f : flags_) {
      if (f == "text") continue;
      const std::string field = f;
      std::string v = trim(std::string_view(rest).substr(1));
      take(field, v, false);
      raw_field_ = field;
      raw_ = v;
      set_field(field, conv_value(cfg_, field, std::move(v)));
      return;
    }
  }

  // True means the line has been used up. With text in hand and `emplin_` on, lines go straight to
  // `analn` without a search for field names; only an empty line that stands for "record" or
  // "endrec" is handed back to end the text.
  bool chk_txt_end(const std::string& line) {
    if (!emplin_) return false;
    if (line.empty()) {
      const std::string f = syn("");
      if (f == "record" || f == "endrec") return false;
    }
    analn(line);
    return true;
  }

  void analn(const std::string& line) {
    // The branches run from the most specific taker to the last resort, and the first that fits
    // uses up the line.
    if (add_cut_ && cut_) return add_txt(line);
    // Under "Value on the same line" a blank line ends the fields in hand
    // and keeps their values; the text keeps its empty lines.
    if (vsl_ && !flags_.empty() && !current("text") && !(bib_source_ && current("source")) && blank(line)) {
      flags_.clear();
      return;
    }
    // A multi-line field stays current and its lines are joined by the list separator: with ";"
    // the lines "a" and "b" give "a; b". These values are stored without `conv_value`.
    for (const auto& f : flags_) {
      if (!multiline(f)) continue;
      const std::string field = f;
      std::string v = line;
      bool join = false;
      for (const auto& old : ctx_.state.currec.all<state::value>())
        if (old.field == field) {
          // An empty value (from an empty field-name line) takes the line
          // without a separator in front.
          if (!old.text.empty()) v = old.text + listsep_ + " " + line, join = true;
          break;
        }
      v.erase(0, v.find_first_not_of(' ') == std::string::npos ? v.size() : v.find_first_not_of(' '));
      take(field, line, join);
      set_field(field, std::move(v));
      return;
    }
    if (current("text")) return add_txt(line);
    if (bib_source_ && current("source")) {
      // The source takes one line and is then finished, so it leaves the list before the parts are
      // stored.
      for (auto it = flags_.begin(); it != flags_.end(); ++it)
        if (*it == "source") {
          flags_.erase(it);
          break;
        }
      const std::string f1 = syn("source1"), f2 = syn("source2");
      remove_values(f1);
      remove_values(f2);
      const std::size_t bar = line.find('|');
      auto& c = ctx_.state.currec;
      // The empty value an empty "#source:" line stored gives way to the parts.
      while (c.remove_first<state::value>([](const state::value& v) { return v.field == "source" && v.text.empty(); })) {
      }
      // Split at the first bar: "A|B" gives "A" and "B". Without a bar the whole line is the first
      // part and the second is stored empty.
      std::string s1 = line.substr(0, bar), s2 = bar == std::string::npos ? std::string() : line.substr(bar + 1);
      take(f1, s1, false);
      take(f2, s2, false);
      c.add(state::value{f1, std::move(s1)});
      c.add(state::value{f2, std::move(s2)});
      return;
    }
    if (!flags_.empty()) {
      const std::string f = flags_.front();
      std::string v = trim(line);
      if (vsl_) {
        // A further line of the field: joined to its value with one blank;
        // the field stays current.
        const bool join = raw_field_ && *raw_field_ == f && !raw_.empty();
        // The unconverted text is extended and then converted as a whole, so a value spread over
        // lines is converted as if it stood on one: "A" and then "B" give "A B".
        raw_ = join ? raw_ + " " + v : v;
        raw_field_ = f;
        take(f, v, join);
        set_field(f, conv_value(cfg_, f, raw_));
        return;
      }
      // Without that option each field takes a single line and leaves the list, so several fields
      // in hand are filled by successive lines.
      flags_.erase(flags_.begin());
      take(f, v, false);
      set_field(f, conv_value(cfg_, f, std::move(v)));
      return;
    }
    // With separate fields, lines that no field in hand takes fill the footer fields in their
    // configured order, one line each, until the queue is used up.
    if (sepflds_ && !footer1_.empty()) {
      const std::string f = footer1_.front();
      footer1_.pop_front();
      std::string v = trim(line);
      take(f, v, false);
      set_field(f, std::move(v));
      return;
    }
    if (add_nonrcg_ && sepflds_) return add_txt(line);
    if (blank(line)) return;
    // Under "Value on the same line" a line that no field takes belongs to
    // the text; otherwise the rules leave it out, and it is counted and
    // named.
    if (vsl_) return add_txt(line);
    // Counted even when no log is open, so the result shows the loss in either case.
    ++res_.dropped;
    if (!ctx_.records.log) return;
    // As the file holds it: a UTF-8 line in UTF-8.
    const std::string shown = !utf8_ ? line : html_ ? cp1251_to_utf8(line) : raw_line_;
    ctx_.records.log->write(file_ + "(" + std::to_string(line_no_) + "): left out, no field: \"" + shown + "\"\n");
  }

  // ---- record start -------------------------------------------------------------
  void begin_record() {
    // The queue is used up within a record and has to be filled again for each one.
    footer1_.clear();
    for (const auto& f : cfg_.all<state::footer>()) footer1_.push_back(f.value);
    if (auto n = cfg_.first<state::skiplines>())
      for (auto k = n->value; k > 0 && readln1(); --k) {
      }
    skip_emplines();
    // Set before the headers are read, so a header line for the same field replaces the fixed
    // value.
    for (const auto& a : cfg_.all<state::addfield>()) set_field(a.a1, trim(a.a2));
    for (const auto& h : std::deque(cfg_.all<state::header>())) {
      // Must come before the header's lines are read, because the check already takes effect while
      // their tags are converted.
      chk_bgcolor(h.value);
      imp_header1(h.value);
    }
    for (const auto& m : cfg_.all<state::multifield>()) {
      auto l = mf_readln(m.n);
      if (l) parse_mf(m.n, m.field, *l);
    }
  }

  // Reads a multi-field line, keeping the tag of the line's first check
  // text in the converted text.
  std::optional<std::string> mf_readln(std::int32_t n) {
    auto& main = ctx_.state.main;
    // Removes the flag on every way out, also when reading throws, so that tags of later lines are
    // dropped again.
    struct Clear {
      state::main_facts& m;
      ~Clear() { m.remove_all<state::leave_flag>(); }
    } clear{main};
    main.remove_all<state::leave_flag>();
    if (auto a = cfg_.first<state::mf_action>([&](const state::mf_action& r) {
          return r.a1 == n && r.a3 == "check";
        }))
      main.add(state::leave_flag{a->a4});
    return readln1();
  }

  // Splits a multi-field line at `sep`; each segment goes to the next entry
  // of line `n` whose prefix begins it (entries passed over are used up).
  // A check text of a later entry ("check" of mf_action) makes the separator
  // before that entry count only where the text follows it. Positions are
  // 1-based, from 1 to len + 1.
  void parse_mf(std::int32_t n, const std::string& sep, const std::string& line) {
    std::deque<const state::mf*> work;
    for (const auto& m : cfg_.all<state::mf>())
      if (m.a1 == n) work.push_back(&m);
    const std::size_t len = line.size(), sl = sep.size();
    auto find = [&](std::size_t from) -> std::size_t {
      // 0 stands for "not found", which is free because positions begin at 1. An empty separator
      // is never found either, so the whole line is one segment.
      if (sl == 0 || from > len) return 0;
      const std::size_t f = line.find(sep, from - 1);
      return f == std::string::npos ? 0 : f + 1;
    };
    // Two separators in a row, or one at the end of the line, give an empty segment and not an
    // error.
    auto sub = [&](std::size_t from, std::size_t last) {
      return last < from ? std::string() : line.substr(from - 1, last - from + 1);
    };
    auto holds = [&](std::size_t at, const std::string& t) { return line.compare(at - 1, t.size(), t) == 0; };
    auto put = [&](const std::string& field, const std::string& seg) {
      std::string v = trim(seg);
      take(field, v, false);
      set_field(field, conv_value(cfg_, field, std::move(v)));
    };
    // Entries that do not fit are gone for the rest of the line: with prefixes "A:" and "B:" the
    // segment "B: x" passes over the first and stores "x" under the second. The returned pointer
    // refers to the configuration and not to `work`, so it outlives the pop.
    auto put_mfs = [&](const std::string& seg) -> const state::mf* {
      while (!work.empty()) {
        const state::mf* e = work.front();
        work.pop_front();
        if (seg.size() >= e->a2.size() && seg.compare(0, e->a2.size(), e->a2) == 0) {
          put(e->a3, seg.substr(e->a2.size()));
          return e;
        }
      }
      return nullptr;
    };
    // Where the segment after field `f` (begun at s0) begins.
    auto next_start = [&](const std::string& f, std::size_t s0, std::size_t sep_at) -> std::size_t {
      const std::size_t next = sep_at + sl;
      bool any_check = false;
      for (const state::mf* e : work)
        for (const auto& a : cfg_.all<state::mf_action>()) {
          if (a.a1 != n || a.a2 != e->a3 || a.a3 != "check") continue;
          any_check = true;
          const std::string& t = a.a4;
          if (next + t.size() > len + 1) continue;
          if (holds(next, t)) return next + t.size();
          std::size_t last = sep_at, pos = next;
          for (;;) {
            // With separator ",", check text "#" and an empty prefix, "a, b,#c" has a space after
            // the comma at 2. The next comma, at 5, is followed by "#", so the field becomes "a,
            // b" and the next segment begins at 7 with "c".
            const std::size_t p = find(pos);
            if (!p) {
              // No separator is followed by the check text, so the last one found is taken as the
              // real one: "a, b" gives "a", and the next segment begins behind the comma.
              put(f, sub(s0, last - 1));
              return last + sl;
            }
            const std::size_t q = p + sl;
            if (q + t.size() > len + 1) {
              put(f, sub(s0, len));
              return len + 1;
            }
            if (holds(q, t)) {
              put(f, sub(s0, p - 1));
              return q + t.size();
            }
            last = p;
            pos = q;
          }
        }
      // Each check text is longer than what is left of the line, so no later entry can begin there
      // and the field takes the whole rest.
      if (any_check) {
        put(f, sub(s0, len));
        return len + 1;
      }
      return next;
    };
    std::size_t s0 = 1;
    for (;;) {
      const std::size_t p = find(s0);
      if (p) {
        if (const state::mf* f = put_mfs(sub(s0, p - 1))) {
          s0 = next_start(f->a3, s0, p);
          continue;
        }
      }
      // Handles the last segment. After a separator segment that fitted no entry, `work` is empty,
      // so this does nothing and the rest of the line is left out.
      put_mfs(sub(s0, len));
      return;
    }
  }

  // Has to read a line to know that it is not empty, then goes back to its start so the next
  // reader gets it again. The line number goes back too, or that line would be counted twice.
  void skip_emplines() {
    std::size_t back = pos_;
    int back_line = line_no_;
    for (;;) {
      auto l = readln1();
      if (!l || !l->empty()) break;
      back = pos_;
      back_line = line_no_;
    }
    pos_ = back;
    line_no_ = back_line;
    cur_.clear();
  }

  bool has_kind(const std::string& name, std::string_view kind) const {
    return any<state::header_type>([&](const state::header_type& h) { return h.a1 == name && h.a2 == kind; });
  }

  // The line with the mark is dropped whole. If the mark never comes, the rest of the file is used
  // up.
  void skip_to(std::string_view mark) {
    while (auto l = phys())
      if (l->find(mark) != std::string::npos) break;
  }

  // A header with a special kind consumes lines or ends the record; any other takes the next line
  // as the value of the field of its own name.
  void imp_header1(const std::string& name) {
    if (has_kind(name, "table")) return skip_to("</TABLE");
    if (has_kind(name, "table_col")) return skip_to("</TD");
    if (has_kind(name, "cut")) {
      for (const auto& c : cfg_.all<state::header_cut>()) {
        if (c.a1 != name) continue;
        for (auto k = c.a2; k > 0; --k) {
          auto l = phys();
          if (!l) break;
          if (add_cut_) add_txt(*l);
        }
      }
      return;
    }
    if (has_kind(name, "recend")) {
      // Only noted here: the remaining headers and multi-field lines are still read, and `run`
      // then starts the next record.
      recend_ = true;
      return;
    }
    auto l = readln1();
    // At the end of the file a fixed value set for this field stays in place.
    if (!l) return;
    std::string v = trim(*l);
    take(name, v, false);
    set_field(name, conv_value(cfg_, name, std::move(v)));
  }

  Context& ctx_;
  const state::dbcfg_facts& cfg_;
  const state::fieldsyn_facts& syn_;
  const importcfg_facts& ent_;
  std::string bytes_;
  bool utf8_;
  std::string file_;
  ImportResult& res_;
  // The next unread byte; `skip_emplines` also moves it back.
  std::size_t pos_ = 0;
  int line_no_ = 0;
  std::string raw_line_;  // the last physical line as the file holds it

  bool html_, skip_empty_, skip_spaces_, emplin_, sepflds_, sepfilrec_, vsl_, addtxtsep_;
  bool add_cut_ = false, add_nonrcg_ = false, bib_source_;
  std::string listsep_;

  // The fields in hand, under their resolved names, in the order in which content lines are
  // offered to them.
  std::vector<std::string> flags_;
  std::deque<std::string> footer1_;
  std::string tmptxt_;
  bool recend_ = false, first_ = true, cut_ = false;
  // The field being continued under "Value on the same line" (its name may
  // be empty) and its text before conversion.
  std::optional<std::string> raw_field_;
  std::string raw_;

  std::vector<LossyLine> cur_;
  std::vector<std::pair<std::string, Restored>> lost_;  // of the record in hand
  int rec_no_ = 0;
  int since_commit_ = 0;
  std::chrono::steady_clock::time_point batch_start_ = std::chrono::steady_clock::now();

  // State of the HTML conversion: the text kept so far, whether a tag was met, and whether one is
  // still open at the end of a physical line.
  std::string cnv_;
  bool cmnd_ = false, open_ = false;
  int tag_line_ = 0;
  std::optional<BadInput> pending_;

 public:
  int line_no() const { return line_no_; }
};

}  // namespace

// Changes `bytes` in place to Windows-1251. A byte order mark settles that the text is UTF-8 and
// is removed; without one the bytes themselves must show it. Other 8-bit text stays as it is, and
// `replaced` is then not touched.
bool input_text(std::string& bytes, int& replaced, std::string& error) {
  if (utf16_like(bytes)) {
    error = "UTF-16 text; save the file as 8-bit text";
    return false;
  }
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    bytes = utf8_to_cp1251(std::string_view(bytes).substr(3), replaced);
  else if (is_utf8(bytes))
    bytes = utf8_to_cp1251(bytes, replaced);
  return true;
}

// Reports failure through the result: `not_read` when the file could not be read at all, otherwise
// an error with its line, next to the counts of what was stored before it.
ImportResult imp_data(Context& ctx, const std::string& path, const importcfg_facts& entities) {
  ImportResult res;
  std::string bytes;
  std::error_code ec;
  // The error code overload does not throw, so a path that cannot be examined goes on to the
  // checks below.
  if (std::filesystem::is_directory(path, ec)) {
    res.not_read = true;
    res.error = "a folder, not a file";
    return res;
  }
  try {
    if (!fs::file_exists(path)) {
      res.not_read = true;
      res.error = "no such file";
      return res;
    }
    bytes = facts::read_file(path);
  } catch (const RunError& e) {
    res.not_read = true;
    res.error = dialogue::error_text(ctx, e);
    return res;
  }
  if (utf16_like(bytes)) {
    res.line = 1;
    res.error = "UTF-16 text; save the file as 8-bit text";
    return res;
  }
  bool utf8 = false;
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    // Only the mark is removed here. The conversion is left to the line reader, so a lost
    // character can be reported with its line and field.
    bytes.erase(0, 3);
    utf8 = true;
  } else {
    utf8 = is_utf8(bytes);
  }
  // Records are committed in batches while the file is read, and the last
  // batch on every way out.
  struct Batch {
    Context& ctx;
    bool was;
    ~Batch() { ctx.records.defer_commit = was; }
  } batch{ctx, ctx.records.defer_commit};
  // Holds back the commit per record; the guard above puts the former setting back even if an
  // exception leaves the function.
  ctx.records.defer_commit = true;
  Importer imp(ctx, entities, std::move(bytes), utf8, path, res);
  try {
    imp.run();
  } catch (const BadInput& b) {
    // The error carries its own line, which for an unclosed tag is where the tag began and not
    // where reading stopped. The other cases use the last line read.
    res.line = b.line;
    res.error = b.reason;
  } catch (const records::Abandon&) {
    res.line = imp.line_no();
    res.error = "stopped by Break";
  } catch (const RunError& e) {
    res.line = imp.line_no();
    res.error = dialogue::error_text(ctx, e);
  }
  // Runs after the handlers, so records stored before an error or a break are kept, and while
  // commits are still deferred, before the guard restores the setting.
  imp.commit();
  return res;
}

}  // namespace kq::import_report
