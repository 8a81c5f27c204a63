// mkdict: builds the default dictionary "fdic.prt", "fdic.dic" and the letter
// classes "alphab.dic".
//
//   mkdict WORDNET_DIR DATA_DIR OUT_DIR
//
// WORDNET_DIR holds the WordNet 3.0 lemma lists index.noun, index.verb,
// index.adj, index.adv, the exception lists noun.exc, verb.exc, adj.exc,
// adv.exc, and the data files data.noun, data.verb, data.adj, data.adv
// (their glosses tell which regular pasts are words). DATA_DIR holds our own lists: closed.txt (closed classes and the
// words with fixed code lists), irregular_verbs.txt (BASE PAST PARTICIPLE)
// nouns.txt (BASE PLURAL, overriding the exception lists), third_person.txt
// (BASE FORM: a verb's third-person singular where the rule's differs),
// prepositions.txt (prepositions that keep their WordNet classes) and
// short_words.txt.
//
// Only lemmas of lower-case letters a-z are taken (the scanner's words), and
// of those with one or two letters only the ones of short_words.txt; each is
// stored once per part of speech. A word of closed.txt takes only
// the classes listed there. The codes of a WordNet word:
//   512       the exception lists double its final consonant ("stopped")
//   256 + F   form F is irregular: the exception form (or our list) differs
//             from the regular one; a regular past or participle that an
//             exception form replaced is a second text of the form when it
//             is a word of the glosses. A noun in "o" that the exception
//             list gives no plural has its plural in "-os" ("photos")
//             where the rule gives "-oes"
// The files are written under temporary names and renamed over the old ones.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lexicon/alphabet.h"
#include "lexicon/lexicon.h"
#include "lexicon/morphology.h"
#include "syntax/part.h"
#include "lexicon/store.h"
#include "lexicon/writer.h"
#include "platform/facts/binary_codec.h"
#include "platform/facts/fact_table.h"
#include "platform/facts/text_codec.h"
#include "platform/termdb/engine.h"

namespace fs = std::filesystem;
using namespace kq::lexicon;

namespace {

struct Entry {
  std::string word;
  part cls;
  IrregularForms irregular;
  IrregularForms second;  // further texts of irregular forms
};

bool plain_word(const std::string& w) {
  return !w.empty() && w.size() <= kDicKeyLen &&
         std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

std::vector<std::string> read_lines(const fs::path& p) {
  std::ifstream in(p);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.empty() || l[0] == '#') continue;
    lines.push_back(l);
  }
  return lines;
}

std::vector<std::string> fields(const std::string& line) {
  std::istringstream s(line);
  std::vector<std::string> f;
  for (std::string x; s >> x;) f.push_back(x);
  return f;
}

// WordNet lemma list: the first field of every line that does not start
// with a blank (the licence header does).
std::vector<std::string> read_index(const fs::path& p) {
  std::vector<std::string> out;
  for (const auto& l : read_lines(p)) {
    if (l[0] == ' ') continue;
    std::string w = l.substr(0, l.find(' '));
    if (plain_word(w)) out.push_back(w);
  }
  return out;
}

// Exception list: form -> bases; kept as base -> forms in file order.
std::map<std::string, std::vector<std::string>> read_exc(const fs::path& p) {
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& l : read_lines(p)) {
    auto f = fields(l);
    if (f.size() < 2 || !plain_word(f[0])) continue;
    for (std::size_t i = 1; i < f.size(); ++i)
      if (plain_word(f[i])) out[f[i]].push_back(f[0]);
  }
  return out;
}

std::vector<Entry> read_closed(const fs::path& p) {
  std::vector<Entry> out;
  for (const auto& l : read_lines(p)) {
    auto f = fields(l);
    if (f.size() < 2) throw std::runtime_error("closed.txt: " + l);
    Entry e{f[0], part_unknown{}, {}, {}};
    if (!kq::facts::from_text(f[1], e.cls)) throw std::runtime_error("closed.txt: " + l);
    for (std::size_t i = 2; i < f.size(); ++i) {
      auto eq = f[i].find('=');
      if (eq == std::string::npos) throw std::runtime_error("closed.txt: " + l);
      e.irregular[std::stoi(f[i].substr(0, eq))] = f[i].substr(eq + 1);
    }
    out.push_back(std::move(e));
  }
  return out;
}

// Those of `words` that occur in the glosses of WordNet's data files (the
// text after "|" of a synset line), as words of the letters a-z.
std::set<std::string> words_of_glosses(const fs::path& wn, const std::set<std::string>& words) {
  std::set<std::string> found;
  if (words.empty()) return found;
  for (const char* f : {"data.noun", "data.verb", "data.adj", "data.adv"}) {
    std::ifstream in(wn / f);
    if (!in) throw std::runtime_error("cannot read " + (wn / f).string());
    for (std::string l; std::getline(in, l);) {
      const auto bar = l.find(" | ");
      if (l.empty() || l[0] == ' ' || bar == std::string::npos) continue;
      std::string w;
      for (std::size_t i = bar + 3; i <= l.size(); ++i) {
        const char c = i < l.size() ? l[i] : ' ';
        if (c >= 'a' && c <= 'z') {
          w += c;
          continue;
        }
        if (!w.empty() && words.count(w)) found.insert(w);
        w.clear();
      }
    }
  }
  return found;
}

// Forms of `base` under `codes` by the regular rules and the given
// irregular texts.
std::string form_of(const Alphabet& a, FormClass cls, const std::string& base, const intlist& codes,
                    const IrregularForms& irr, int n) {
  struct Src : IrregularSource {
    const IrregularForms& irr;
    explicit Src(const IrregularForms& i) : irr(i) {}
    bool irregular_form(std::string_view, FormClass, int f, std::string& out) override {
      auto it = irr.find(f);
      if (it == irr.end()) return false;
      out = it->second;
      return true;
    }
  } src(irr);
  AnTable an;
  get_an(an, codes);
  FormRules r{a, an, &src};
  return class_form(r, cls, base, n).value_or("");
}

bool doubled(const Alphabet& a, const std::string& base, const std::string& form,
             std::initializer_list<const char*> endings) {
  if (base.size() < 2 || !a.consonant(base.back()) || !a.vowel(base[base.size() - 2]))
    return false;
  for (const char* e : endings)
    if (form == base + base.back() + e) return true;
  return false;
}

// The code list and irregular texts of a WordNet word of class `cls`. For a
// verb whose exception forms took the place of a regular past, participle
// or third person, `hidden` gets those regular texts by form number.
Entry classify(const Alphabet& a, FormClass cls, const std::string& base,
               const std::vector<std::string>& exc, const std::vector<std::string>* own,
               const std::string* third, IrregularForms* hidden = nullptr) {
  Entry e{base, part_unknown{}, {}, {}};
  bool dbl = false;
  if (cls == FormClass::v)
    for (const auto& f : exc) dbl = dbl || doubled(a, base, f, {"ed", "ing"});
  if (cls == FormClass::adj)
    for (const auto& f : exc) dbl = dbl || doubled(a, base, f, {"er", "est"});
  intlist regular_codes = dbl ? intlist{512} : intlist{};
  auto regular = [&](int n) { return form_of(a, cls, base, regular_codes, {}, n); };

  std::map<int, std::string> irr;
  auto put = [&](int n, const std::string& f) {
    if (f != regular(n) && !irr.count(n)) irr[n] = f;
  };
  if (own) {
    // Our lists decide: verbs (past, participle) or nouns (plural).
    if (cls == FormClass::v) {
      put(2, (*own)[0]);
      put(4, (*own)[1]);
    } else {
      put(2, (*own)[0]);
    }
  }
  if (third && cls == FormClass::v) put(5, *third);
  // Exception forms that no regular rule gives, in file order.
  std::vector<std::string> odd;
  for (const auto& f : exc) {
    bool is_regular = false;
    for (int n = 2; n <= 5; ++n) is_regular = is_regular || f == regular(n);
    if (!is_regular && !own) odd.push_back(f);
  }
  std::vector<std::string> past_like;
  for (const auto& f : odd) {
    switch (cls) {
      case FormClass::n: put(2, f); break;
      case FormClass::v:
        if (f.size() > 3 && f.ends_with("ing"))
          put(3, f);
        else if (f.ends_with("s") && !f.ends_with("ss"))
          put(5, f);  // a third person ("whizzes"), no past
        else
          past_like.push_back(f);
        break;
      case FormClass::adj:
      case FormClass::adv: put(f.ends_with("st") ? 3 : 2, f); break;
    }
  }
  // One irregular past serves as participle too; of two, the one in "n"
  // ("arisen", "shown") is the participle.
  auto participle_like = [](const std::string& f) {
    return f.ends_with("en") || f.ends_with("wn") || f.ends_with("ne") || f.ends_with("ain");
  };
  if (past_like.size() == 1) {
    if (!participle_like(past_like[0])) put(2, past_like[0]);
    put(4, past_like[0]);
  } else if (past_like.size() >= 2) {
    auto part2 = std::find_if(past_like.rbegin(), past_like.rend(), participle_like);
    std::string participle = part2 != past_like.rend() ? *part2 : past_like[1];
    for (const auto& f : past_like)
      if (f != participle) {
        put(2, f);
        break;
      }
    put(4, participle);
  }
  if (cls == FormClass::v && hidden)
    for (int n : {2, 4, 5})
      if (auto f = irr.find(n);
          f != irr.end() && std::find(odd.begin(), odd.end(), f->second) != odd.end())
        (*hidden)[n] = regular(n);
  intlist codes;
  for (const auto& [n, f] : irr) {
    codes.push_back(256 + n);
    e.irregular[n] = f;
  }
  if (dbl) codes.push_back(512);
  switch (cls) {
    case FormClass::n: e.cls = part_n{codes}; break;
    case FormClass::v: e.cls = part_v{codes}; break;
    case FormClass::adj: e.cls = part_adj{codes}; break;
    case FormClass::adv: e.cls = part_adv{codes}; break;
  }
  return e;
}

int run(const fs::path& wn, const fs::path& data, const fs::path& out) {
  const Alphabet alpha = Alphabet::english();
  fs::create_directories(out);

  const std::vector<Entry> closed = read_closed(data / "closed.txt");
  // Words the closed classes own: their bases and their irregular forms.
  std::set<std::string> owned;
  for (const auto& e : closed) {
    owned.insert(e.word);
    for (const auto& [n, f] : e.irregular) owned.insert(f);
  }
  // Prepositions beside the classes WordNet gives the word.
  std::vector<Entry> prepositions;
  for (const auto& l : read_lines(data / "prepositions.txt")) {
    const std::string w = fields(l).at(0);
    if (owned.count(w)) throw std::runtime_error("prepositions.txt: in closed.txt: " + w);
    prepositions.push_back(Entry{w, part_pre{}, {}, {}});
  }
  std::set<std::string> short_words;
  for (const auto& l : read_lines(data / "short_words.txt")) short_words.insert(fields(l).at(0));
  std::map<std::string, std::vector<std::string>> own_verbs, own_nouns;
  for (const auto& l : read_lines(data / "irregular_verbs.txt")) {
    auto f = fields(l);
    if (f.size() != 3) throw std::runtime_error("irregular_verbs.txt: " + l);
    own_verbs[f[0]] = {f[1], f[2]};
  }
  for (const auto& l : read_lines(data / "nouns.txt")) {
    auto f = fields(l);
    if (f.size() != 2) throw std::runtime_error("nouns.txt: " + l);
    own_nouns[f[0]] = {f[1]};
  }
  std::map<std::string, std::string> third_person;
  for (const auto& l : read_lines(data / "third_person.txt")) {
    auto f = fields(l);
    if (f.size() != 2) throw std::runtime_error("third_person.txt: " + l);
    third_person[f[0]] = f[1];
  }

  struct Source {
    FormClass cls;
    const char* index;
    const char* exc;
    const std::map<std::string, std::vector<std::string>>* own;
  };
  const Source sources[] = {{FormClass::v, "index.verb", "verb.exc", &own_verbs},
                            {FormClass::n, "index.noun", "noun.exc", &own_nouns},
                            {FormClass::adj, "index.adj", "adj.exc", nullptr},
                            {FormClass::adv, "index.adv", "adv.exc", nullptr}};

  struct HiddenForms {
    std::size_t at;        // the verb's entry in `entries`
    IrregularForms texts;  // its regular forms that exception forms replaced
  };
  std::vector<HiddenForms> hidden_forms;
  // WordNet reads "women" as "woman" by a rule of its own, so its exception
  // list lacks the plurals in "men": a noun in "man" whose "men" form is a
  // word of the glosses, and whose "mans" form is not, takes it.
  std::map<std::string, std::vector<std::string>> men_plurals;
  {
    const auto noun_exc = read_exc(wn / "noun.exc");
    std::map<std::string, std::string> candidates;
    std::set<std::string> texts;
    for (const auto& w : read_index(wn / "index.noun")) {
      if (w.size() <= 3 || !w.ends_with("man") || noun_exc.count(w) || own_nouns.count(w) ||
          owned.count(w))
        continue;
      const std::string stem = w.substr(0, w.size() - 3);
      candidates[w] = stem + "men";
      texts.insert(stem + "men");
      texts.insert(stem + "mans");
    }
    const auto found = words_of_glosses(wn, texts);
    for (const auto& [w, men] : candidates)
      if (found.count(men) && !found.count(w + "s")) men_plurals[w] = {men};
  }
  // WordNet's exception list holds the plurals in "-oes" ("heroes",
  // "tomatoes"); every other noun in "o" it reads by its rule of dropping
  // "s" ("photos", "pianos", "euros"). Where the spelling rule gives "-oes"
  // such a noun takes its plural in "-os" as an irregular form.
  std::map<std::string, std::vector<std::string>> os_plurals;
  {
    const auto noun_exc = read_exc(wn / "noun.exc");
    for (const auto& w : read_index(wn / "index.noun")) {
      if (!w.ends_with("o") || noun_exc.count(w) || own_nouns.count(w) || owned.count(w)) continue;
      if (form_of(alpha, FormClass::n, w, {}, {}, 2) == w + "es") os_plurals[w] = {w + "s"};
    }
  }
  std::vector<Entry> entries = closed;
  entries.insert(entries.end(), prepositions.begin(), prepositions.end());
  for (const Source& s : sources) {
    auto exc = read_exc(wn / s.exc);
    std::set<std::string> seen;
    for (const auto& w : read_index(wn / s.index)) {
      if (owned.count(w) || !seen.insert(w).second) continue;
      if (w.size() <= 2 && !short_words.count(w)) continue;
      const std::vector<std::string>* own = nullptr;
      if (s.own) {
        auto it = s.own->find(w);
        if (it != s.own->end()) own = &it->second;
      }
      static const std::vector<std::string> none;
      auto it = exc.find(w);
      const std::vector<std::string>* forms = it == exc.end() ? &none : &it->second;
      if (s.cls == FormClass::n && it == exc.end()) {
        if (auto men = men_plurals.find(w); men != men_plurals.end()) forms = &men->second;
        if (auto os = os_plurals.find(w); os != os_plurals.end()) forms = &os->second;
      }
      auto third = s.cls == FormClass::v ? third_person.find(w) : third_person.end();
      IrregularForms hidden;
      entries.push_back(classify(alpha, s.cls, w, *forms, own,
                                 third == third_person.end() ? nullptr : &third->second, &hidden));
      if (!hidden.empty()) hidden_forms.push_back({entries.size() - 1, hidden});
    }
  }
  // A regular form that an old or second exception form took the place of
  // ("worked" beside "wrought", "dreamed" beside "dreamt") stays a form of
  // the verb when it is a word of WordNet's glosses: a second text of the
  // form, after the exception form, which the writer keeps writing.
  std::set<std::string> gloss_words;
  for (const auto& h : hidden_forms)
    for (const auto& [n, f] : h.texts) gloss_words.insert(f);
  gloss_words = words_of_glosses(wn, gloss_words);
  std::string gained;
  for (const auto& h : hidden_forms) {
    Entry& e = entries[h.at];
    std::set<std::string> kept;
    for (const auto& [n, f] : h.texts)
      if (gloss_words.count(f)) {
        e.second[n] = f;
        kept.insert(f);
      }
    for (const auto& f : kept) gained += " " + e.word + "/" + f;
  }
  std::cout << "mkdict: regular forms kept beside exception forms:" << gained << "\n";
  std::cout << "mkdict: plurals in \"men\":";
  for (const auto& [w, men] : men_plurals) std::cout << " " << men[0];
  std::cout << "\n";
  std::cout << "mkdict: " << os_plurals.size() << " plurals in \"os\" where the rule gives \"oes\"\n";

  const fs::path prt = out / "fdic.prt.new", dic = out / "fdic.dic.new";
  {
    kq::termdb::Engine db;
    create_dic(db, prt.string(), dic.string(), kq::db_place::in_file);
    // The classes of formed words first, in the order of `part`.
    for (part p : {part{part_v{}}, part{part_n{}}, part{part_adj{}}, part{part_adv{}}})
      db.chain_insertz(kq::db_selector::cdba, kPartsChain, kq::facts::to_binary(p));
    DicWriter seeded(db, db.bt_open(kq::db_selector::tdba, kNdic),
                     db.bt_open(kq::db_selector::tdba, kAndic1),
                     db.bt_open(kq::db_selector::tdba, kAndic2));
    std::size_t stored = 0;
    for (const Entry& e : entries) {
      bool ok = seeded.add_word(e.word, e.cls, e.irregular);
      for (const auto& [n, f] : e.second) ok = ok && seeded.add_second_form(e.word, e.cls, n, f);
      if (!ok) {
        std::cerr << "mkdict: not stored: " << e.word << " " << kq::facts::to_text(e.cls) << "\n";
        return 1;
      }
      ++stored;
    }
    seeded.flush();
    db.db_close(kq::db_selector::cdba);
    db.db_close(kq::db_selector::tdba);
    std::cout << "mkdict: " << stored << " entries\n";
  }
  fs::rename(prt, out / kPartsFile);
  fs::rename(dic, out / kFormsFile);

  alphab_facts letters;
  for (char c = 'a'; c <= 'z'; ++c) {
    std::string s(1, c);
    if (alpha.vowel(c))
      letters.add(vowel{s});
    else
      letters.add(consonant{s});
  }
  kq::facts::save_fact_file(letters, (out / kAlphabetFile).string());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: mkdict WORDNET_DIR DATA_DIR OUT_DIR\n";
    return 2;
  }
  try {
    return run(argv[1], argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::cerr << "mkdict: " << e.what() << "\n";
    return 1;
  }
}
