#include "state/settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "platform/facts/binary_codec.h"
#include "platform/facts/fact_table.h"
#include "platform/termdb/engine.h"
#include "state/record_services.h"
#include "state/state.h"

namespace kq::state {

namespace {

constexpr const char* kFontFile = "kqbin.cfg";
constexpr const char* kFontChain = "editfont";

bool file_exists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

// Keeps the font database open under bincfg for one operation.
class FontDb {
 public:
  FontDb(termdb::Engine& db, const std::string& name, bool create) : db_(db) {
    if (create)
      db_.db_create(db_selector::bincfg, name, db_place::in_file);
    else
      db_.db_open(db_selector::bincfg, name, db_place::in_file);
  }
  // Errors of a close that an error already interrupted are dropped; the
  // ordinary path closes with close(), which passes them on.
  ~FontDb() {
    if (closed_) return;
    try {
      db_.db_close(db_selector::bincfg);
    } catch (const RunError&) {
    }
  }
  void close() {
    closed_ = true;
    db_.db_close(db_selector::bincfg);
  }
  FontDb(const FontDb&) = delete;
  FontDb& operator=(const FontDb&) = delete;

  std::optional<Ref> first() { return db_.chain_first(db_selector::bincfg, kFontChain); }
  facts::Binary read(Ref r) {
    return facts::from_binary<facts::Binary>(db_.ref_term(db_selector::bincfg, r));
  }
  void append(const facts::Binary& font) {
    db_.chain_insertz(db_selector::bincfg, kFontChain, facts::to_binary(font));
  }
  void replace(Ref r, const facts::Binary& font) {
    db_.term_replace(db_selector::bincfg, r, facts::to_binary(font));
  }

 private:
  termdb::Engine& db_;
  bool closed_ = false;
};

}  // namespace

std::string cfg_file_name(const State& s) { return get_db_name0(s) + ".cfg"; }
std::string tml_file_name(const State& s) { return get_db_name0(s) + ".tml"; }

namespace {

// The settings file's bytes; nullopt when there is none (nothing under the
// name, or a link to nothing). Anything else that is no file to read (a
// folder, a link that loops, no right to read it) raises the file error
// naming it: its rules are never replaced by the defaults without a word.
std::optional<std::string> cfg_bytes(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0 && errno == ENOENT) return std::nullopt;
  return facts::read_file(name);
}

// Reads the settings file anew. One that cannot be read leaves no
// settings, one with a bad line those of the lines before it; either is
// read again by the next refresh_cfg.
void read_cfg(State& s, const std::string& name) {
  s.dbcfg.clear();
  s.cfg_seen = CfgSeen{name, std::nullopt, true, true};
  s.cfg_seen.bytes = cfg_bytes(name);
  if (s.cfg_seen.bytes) facts::consult_fact_text(s.dbcfg, *s.cfg_seen.bytes, name);
  s.cfg_seen.stale = false;
}

}  // namespace

void load_cfg(State& s) { read_cfg(s, cfg_file_name(s)); }

void save_cfg(State& s) {
  const std::string name = cfg_file_name(s);
  std::string text = facts::fact_text(s.dbcfg);
  facts::replace_file(name, text);
  s.cfg_seen = CfgSeen{name, std::move(text), true, false};
}

void refresh_cfg(State& s) {
  if (!s.cfg_seen.known) return;
  const std::string name = cfg_file_name(s);
  if (name != s.cfg_seen.file) return;
  if (!s.cfg_seen.stale && cfg_bytes(name) == s.cfg_seen.bytes) return;
  read_cfg(s, name);
}

void recall_templates(State& s) {
  const std::string name = tml_file_name(s);
  if (!file_exists(name)) return;
  s.tml.remove_all<template_>();
  s.tml.remove_all<r_template>();
  facts::consult_fact_file(s.tml, name);
}

kq::facts::Binary make_edit_font(const edit_font& f) {
  return facts::Binary{facts::to_binary(f)};
}

std::optional<edit_font> read_edit_font(const kq::facts::Binary& blob) {
  try {
    return facts::from_binary<edit_font>(blob.bytes);
  } catch (const RunError&) {
    return std::nullopt;
  }
}

kq::facts::Binary recall_edit_font(termdb::Engine& engine, const State& s) {
  const std::string name = add_exe_path(s, kFontFile);
  const facts::Binary dflt = make_edit_font({"Times", 0, 10});
  if (!file_exists(name)) {
    FontDb db(engine, name, true);
    db.append(dflt);
    db.close();
    return dflt;
  }
  FontDb db(engine, name, false);
  // A file without a font is never left by these operations; give the default.
  auto r = db.first();
  facts::Binary font = r ? db.read(*r) : dflt;
  db.close();
  return font;
}

void remember_edit_font(termdb::Engine& engine, const State& s, const kq::facts::Binary& font) {
  const std::string name = add_exe_path(s, kFontFile);
  const bool exists = file_exists(name);
  FontDb db(engine, name, !exists);
  if (auto r = exists ? db.first() : std::nullopt) {
    db.replace(*r, font);
  } else {
    db.append(font);
  }
  db.close();
}

}  // namespace kq::state
