/*
 * Writes the marked records as report text, and one record at a time in the export layout. rep_g
 * collects the references in the sorting tree, then makes one record after another the current
 * one; export_rec or a Writer method reads that record from the state, and its text joins a shared
 * buffer that goes to the sink in pieces. A record must therefore be loaded before a layout
 * function runs. write_report puts an open database and an output file around this, then asks
 * report_gap and table_gap whether the user needs an explanation.
 */
#include "import_report/report.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "context/context.h"
#include "import_report/import.h"
#include "platform/fs/fs.h"
#include "platform/ui/ui.h"
#include "records/records.h"
#include "state/settings.h"
#include "state/state.h"

namespace kq::import_report {

namespace {

// The old facts go first, since export_rec takes the first w_mode it finds and would still see the
// old mode. rep_g leaves the new mode set when it returns.
void set_mode(state::State& s, const char* mode) {
  s.main.remove_all<state::w_mode>();
  s.main.add(state::w_mode{mode});
}

std::string fldsep(const state::dbcfg_facts& cfg, const std::string& field) {
  auto f = cfg.first<state::repfld2>(
      [&](const state::repfld2& r) { return r.a1 == field && r.a2 == "fldsep"; });
  return f ? f->a3 : "\n";
}
bool nofldname(const state::dbcfg_facts& cfg, const std::string& field) {
  return cfg.first<state::repfld1>([&](const state::repfld1& r) {
    return r.a1 == field && r.a2 == "nofldname";
  }).has_value();
}

// Doubling the inner quotes keeps them apart from the closing one: say "hi" becomes "say ""hi""".
std::string quoted(const std::string& v) {
  std::string out = "\"";
  for (char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Every line of `v` that begins with `mark` gets one blank in front.
std::string indent_marks(const std::string& v, const std::string& mark) {
  std::string out;
  std::size_t at = 0;
  for (;;) {
    // With the mark "#", "#a\n#b" becomes " #a\n #b". After a final line feed `at` equals the
    // length; compare accepts that, and the second test keeps an empty mark from adding a blank
    // there.
    if (v.compare(at, mark.size(), mark) == 0 && at < v.size()) out += ' ';
    const std::size_t nl = v.find('\n', at);
    if (nl == std::string::npos) {
      out.append(v, at);
      return out;
    }
    out.append(v, at, nl + 1 - at);
    at = nl + 1;
  }
}

struct Writer {
  explicit Writer(Context& c) : ctx(c) {}
  Context& ctx;
  // Members are initialised in the order of their declaration, so ctx must stay above this line.
  const state::dbcfg_facts& cfg = ctx.state.dbcfg;
  std::string out;
  bool firstrec = true;
  bool header = false;
  double counter = 0;

  std::vector<std::pair<std::string, std::string>> values() {
    std::vector<std::pair<std::string, std::string>> v;
    records::get_value(ctx.state, [&](const std::string& f, const std::string& x) {
      v.emplace_back(f, x);
      return false;
    });
    return v;
  }

  // The separator goes before each record except the first, so none trails at the end. Without a
  // stored separator the line feed is still written, which leaves a blank line when the record
  // before ended with one.
  void kind12(int kind) {
    if (!firstrec) {
      auto sep = cfg.first<state::rep_recsep_val>();
      out += sep ? sep->value : "";
      out += '\n';
    }
    firstrec = false;
    // No default applies here, unlike in get_rep_rechead_val: without a stored head nothing is
    // written. The prefix "No. " and the suffix ". " give "No. 3. " for the third record, and the
    // first field follows directly.
    if (auto head = cfg.first<state::rep_rechead_val>()) out += head->a1 + real_text(counter) + head->a2;
    auto namesep = cfg.first<state::rep_fldnamsep_val>();
    for (const auto& [f, v] : values()) {
      if (!nofldname(cfg, f)) out += f + (namesep ? namesep->value : ": ");
      out += v;
      out += fldsep(cfg, f);
    }
    if (kind == 1) out += "Text:\n" + records::get_txt(ctx.state) + "\n";
  }

  static bool date_part(const std::string& f) { return f == "year" || f == "month" || f == "day"; }

  // Year, month and day of the record as one date: the year right-aligned
  // in four places, month and day each after a blank in two ("1998  5 17").
  // They are the record's own, whether or not repfield lines name them.
  std::string date_text() const {
    std::string d;
    // The outer loop fixes the order year, month, day whatever their order in the record. A
    // missing part leaves no gap: 1998 and day 5 without a month give "1998  5".
    for (const char* part : {"year", "month", "day"})
      for (const auto& x : ctx.state.currec.all<state::value>())
        if (x.field == part) d += x.field == "year" ? pad_left(x.text, 4) : " " + pad_left(x.text, 2);
    return d;
  }
  static std::string pad_left(const std::string& x, std::size_t w) {
    return x.size() >= w ? x : std::string(w - x.size(), ' ') + x;
  }

  void table() {
    auto fs = ctx.state.main.first<state::field_sep>();
    const std::string sep = fs ? fs->value : ",";
    // One column per report field; year, month and day have none of their
    // own but fill the date column.
    std::vector<std::string> cols;
    for (const auto& c : cfg.all<state::repfield>())
      if (!date_part(c.value)) cols.push_back(c.value);
    if (!header) {
      header = true;
      bool first = true;
      for (const auto& c : cols) {
        auto cap = ctx.state.main.first<state::headfield>([&](const state::headfield& h) { return h.a == c; });
        out += (first ? "" : sep) + (quoted)(cap ? cap->b : c);
        first = false;
      }
      if (!first) out += '\n';
    }
    const auto v = values();
    bool first = true;
    for (const auto& c : cols) {
      // The values of a repeated field share one cell: "A" and "B" become "A; B".
      std::string cell;
      for (const auto& [f, x] : v)
        if (f == c) cell += (cell.empty() ? "" : "; ") + x;
      if (c == "date") {
        const std::string d = date_text();
        if (!d.empty()) cell += (cell.empty() ? "" : " ") + d;
      }
      out += (first ? "" : sep) + (quoted)(cell);
      first = false;
    }
    out += '\n';
  }

  void reference() {
    // The first value of each of the four, as get_value gives them; the
    // facts stand while the line is written.
    const std::string* got[4] = {};
    static constexpr const char* kFields[4] = {"authors", "title", "source1", "source2"};
    records::get_value(ctx.state, [&](const std::string& f, const std::string& x) {
      for (int k = 0; k < 4; ++k)
        if (!got[k] && f == kFields[k]) got[k] = &x;
      return false;
    });
    // The lambda below returns a reference, so a missing field needs a string that outlives the
    // call.
    static const std::string kNone;
    auto at = [&](int k) -> const std::string& { return got[k] ? *got[k] : kNone; };
    out += real_text(counter);
    out += ". ";
    out += at(0);
    out += "  ";
    out += at(1);
    out += " //";
    out += at(2);
    out += ' ';
    out += at(3);
    out += '\n';
  }
};

}  // namespace

// The range is tested before the cast, because casting a double too large for the integer type is
// undefined. 999999 takes the short path; 1000000 goes to "%g" and becomes "1e+06".
std::string real_text(double n) {
  // A whole number of up to six digits is written as "%g" writes it.
  if (n >= 0 && n < 1e6 && n == static_cast<double>(static_cast<std::int64_t>(n)))
    return std::to_string(static_cast<std::int64_t>(n));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", n);
  return buf;
}

// The values and the text come from the current record, while `ref` serves only the "#record:"
// line, so the caller must have loaded the record that `ref` names.
std::string export_rec(Context& ctx, Ref ref) {
  auto& s = ctx.state;
  auto mode = s.main.first<state::w_mode>();
  const bool report = mode && mode->value == "report";
  if (mode && mode->value == "export" && s.main.has<state::end_flag>()) return {};
  const bool bib = s.dbcfg.first<state::prop_type>([](const state::prop_type& p) {
    return p.field == "source" && p.kind == "bib source";
  }).has_value();
  auto start = s.dbcfg.first<state::imp_fldnst_val>();
  // A stored mark that is not exactly one character long gives way to "#". Value lines that begin
  // with the mark are indented, since an import using that mark could take them for field names.
  const std::string mark = start && start->value.size() == 1 ? start->value : "#";
  std::string out = "#record: " + records::ref_text(ref) + "\n";
  // The halves of a source are written as one "#source:" entry, "S1|S2",
  // where the first of them stands, whatever their order in the record.
  std::vector<std::string> halves[2];
  // The halves are gathered in a pass of their own, because the entry is written at the first half
  // met, when the other may not have been visited yet.
  if (bib)
    records::get_value(s, [&](const std::string& field, const std::string& raw) {
      const std::string name = get_field_name(s.fieldsyn, field);
      if (name == "source1" || name == "source2") halves[name == "source2"].push_back(indent_marks(raw, mark));
      return false;
    });
  bool source_written = false;
  records::get_value(s, [&](const std::string& field, const std::string& raw) {
    const std::string name = get_field_name(s.fieldsyn, field);
    const std::string value = indent_marks(raw, mark);
    if (bib && (name == "source1" || name == "source2")) {
      if (source_written) return false;
      source_written = true;
      // Halves are paired by position and the longer list sets the number of entries: source1 "A"
      // and "B" with source2 "5" give "A|5" and then "B".
      for (std::size_t k = 0; k < std::max(halves[0].size(), halves[1].size()); ++k) {
        out += "#source:\n";
        if (k < halves[0].size()) out += halves[0][k];
        if (k < halves[1].size() && !halves[1][k].empty()) out += "|" + halves[1][k];
        out += "\n\n";
      }
      return false;
    }
    if (value.empty()) {
    } else if (report) {
      if (!nofldname(s.dbcfg, name)) out += "#" + name + ":\n";
      out += value + fldsep(s.dbcfg, name);
    } else {
      out += "#" + name + ":\n" + value + "\n";
    }
    return false;
  });
  out += "#text:\n" + records::get_txt(s) + "\n";
  return out;
}

namespace {

std::string right_aligned(const std::string& v, std::size_t width) {
  return v.size() >= width ? v : std::string(width - v.size(), ' ') + v;
}

// Captions in Windows-1251.
constexpr const char* kTypeCaption = "\xD2\xE8\xEF\x20\xE8\xED\xF4\xEE\xF0\xEC\xE0\xF6\xE8\xE8";
constexpr const char* kTitleCaption = "\xC7\xE0\xE3\xEB\xE0\xE2\xE8\xE5";
constexpr const char* kAuthorsCaption = "\xC0\xE2\xF2\xEE\xF0\xFB";
constexpr const char* kSourceCaption = "\xC8\xF1\xF2\xEE\xF7\xED\xE8\xEA";
constexpr const char* kDateCaption = "\xC4\xE0\xF2\xE0";
constexpr const char* kOrganizationCaption = "\xCE\xF0\xE3\xE0\xED\xE8\xE7\xE0\xF6\xE8\xFF";
constexpr const char* kCountryCaption = "\xD1\xF2\xF0\xE0\xED\xE0";
constexpr const char* kAddressCaption = "\xC0\xE4\xF0\xE5\xF1";
constexpr const char* kKeywordsCaption = "\xCA\xEB\xFE\xF7\xE5\xE2\xFB\xE5\x20\xF1\xEB\xEE\xE2\xE0";

// A captioned piece starts with a line feed, while source2, month and day continue whatever was
// written before them. The result thus depends on source1 coming before source2 and year before
// month and day: 1998, 5 and 17 then read "1998  5 17" after the caption.
std::string field_text(const std::string& f, const std::string& v) {
  if (f == "type") return std::string("\n") + kTypeCaption + ": " + v;
  if (f == "title") return std::string("\n") + kTitleCaption + ":\n" + v;
  if (f == "authors") return std::string("\n") + kAuthorsCaption + ":\n" + v;
  if (f == "source1") return std::string("\n") + kSourceCaption + ":\n" + v;
  if (f == "source2") return "|" + v;
  if (f == "year") return std::string("\n") + kDateCaption + ": " + right_aligned(v, 4);
  if (f == "month" || f == "day") return " " + right_aligned(v, 2);
  if (f == "organization") return std::string("\n") + kOrganizationCaption + ": " + v;
  if (f == "country") return std::string("\n") + kCountryCaption + ": " + v;
  if (f == "address") return std::string("\n") + kAddressCaption + ":" + v;
  if (f == "keywords") return std::string("\n") + kKeywordsCaption + ":" + v;
  return {};
}

}  // namespace

std::string fields_text(const state::State& s) {
  std::string out;
  records::get_value(s, [&](const std::string& f, const std::string& v) {
    if (!v.empty()) out += field_text(f, v);
    return false;
  });
  return out;
}

std::optional<std::string> rep_show_text(const state::State& s, const std::string& path) {
  if (!s.dbcfg.has<state::rep_showined_flag>() || !fs::file_exists(path)) return std::nullopt;
  return fs::read_text(path);
}

// The work mode is set first, even when there is no sorting tree; in that case the sink is never
// called.
void rep_g(Context& ctx, int mode, FnRef<void(std::string_view)> sink) {
  set_mode(ctx.state, "report");
  Writer w{ctx};
  auto sorting = records::get_tree(ctx, records::kSorting);
  if (!sorting) return;
  std::vector<Ref> refs;
  records::bt_keys(ctx, db_selector::bib, *sorting, [&](const std::string&, Ref r) {
    refs.push_back(r);
    return false;
  });
  // One record at a time; the text goes out in pieces.
  records::StreamingWalk walk(ctx);
  records::stream_records(ctx, refs, [&](Ref r, const records::dbrecord* rec) {
    records::read_value(ctx, r, rec, true);  // in "sorting": marked
    if (mode == 1) {
      w.out += export_rec(ctx, r);
    } else {
      // Numbering starts at 1 and runs in every mode but 1, where the reference names the record.
      w.counter += 1.0;
      switch (mode) {
        case 2: w.kind12(1); break;
        case 3: w.kind12(2); break;
        case 4: w.table(); break;
        case 5: w.reference(); break;
        default: break;
      }
    }
    // The size is tested between records, so a piece holds whole records and may run past 65536
    // bytes. The buffer is cleared right after the call: a sink that keeps the text must copy it.
    if (w.out.size() >= (1u << 16)) {
      sink(w.out);
      w.out.clear();
    }
  });
  if (!w.out.empty()) sink(w.out);
}

std::string rep_g(Context& ctx, int mode) {
  std::string text;
  rep_g(ctx, mode, [&](std::string_view piece) { text += piece; });
  return text;
}

// A missing mark is reported before missing report fields. The lambda assigns `marked` and returns
// the same true, as one key settles the question.
std::optional<std::string> report_gap(Context& ctx) {
  auto sorting = records::get_tree(ctx, records::kSorting);
  bool marked = false;
  if (sorting)
    records::bt_keys(ctx, db_selector::bib, *sorting, [&](const std::string&, Ref) { return marked = true; });
  if (!marked) return std::string(kNoMarkedRecord);
  if (ctx.state.dbcfg.has<state::repfield>()) return std::nullopt;
  std::string cfg = state::cfg_file_name(ctx.state);
  // Keeps what follows the last slash: "a/b.cfg" becomes "b.cfg". Without a slash npos + 1 wraps
  // to 0 and nothing is erased.
  cfg.erase(0, cfg.find_last_of('/') + 1);
  return "No report field is set: add lines such as repfield(\"title\") to \"" + cfg +
         "\" (Settings > Report sets how the fields are written).";
}

// A "date" field settles it at once. Otherwise the fields title, year and day give the list
// repfield("year"), repfield("day"), while title has its own column and is passed over.
std::optional<std::string> table_gap(const state::State& s) {
  const auto fields = s.dbcfg.all<state::repfield>();
  const bool date = std::any_of(fields.begin(), fields.end(), [](const state::repfield& f) { return f.value == "date"; });
  if (date) return std::nullopt;
  std::string lines;
  int n = 0;
  for (const auto& f : fields) {
    if (!Writer::date_part(f.value)) continue;
    lines += (lines.empty() ? "" : ", ") + std::string("repfield(\"") + f.value + "\")";
    ++n;
  }
  if (n == 0) return std::nullopt;
  return "The table has no column for " + lines +
         ": year, month and day fill the date column, made by repfield(\"date\").";
}

void write_report(Context& ctx, int mode, const std::string& path) {
  fs::TextFile f;
  f.open(path, fs::TextFile::Mode::write);
  records::open_db(ctx);
  // The guard is made after open_db has returned and also closes the database when an exception
  // passes. It lives to the end of the function, because report_gap below still reads the sorting
  // tree.
  struct Close {
    Context& ctx;
    ~Close() { records::close_db(ctx); }
  } close{ctx};
  rep_g(ctx, mode, [&](std::string_view piece) { f.write(piece); });
  f.close();
  // An empty report, or one of heads and texts only, says why.
  if (auto gap = report_gap(ctx); gap && ctx.ui) ctx.ui->message_append("\n" + *gap);
  if (mode != 4 || !ctx.ui) return;
  if (auto gap = table_gap(ctx.state)) ctx.ui->message_append("\n" + *gap);
}

}  // namespace kq::import_report
