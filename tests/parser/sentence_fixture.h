#pragma once
// Text to sentence term the way the program does it: the scanner over a
// small fixture dictionary fills the word table, and `parse` reads the
// tokens. Results print in term text with every dictionary word shortened to
// Form:N (Form=Base:N when the base differs), the passive mark as "p" + N.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "../support/pipeline.h"
#include "parser/relations.h"
#include "platform/facts/text_codec.h"

namespace kq::parser::testing {

using lexicon::IrregularForms;
using namespace support::words;

inline std::vector<Word> sentence_words() {
  using support::verb;
  std::vector<Word> w = {
      verb("be"),
      verb("have"),
      verb("do"),
      verb("will"),
      verb("can"),
      verb("must"),
      verb("should"),
      {"buy", part_v{{258, 260}}, {{2, "bought"}, {4, "bought"}}},
      {"see", part_v{{258, 260}}, {{2, "saw"}, {4, "seen"}}},
      verb("write"),
      {"eat", part_v{{258, 260}}, {{2, "ate"}, {4, "eaten"}}},
      {"give", part_v{{258, 260}}, {{2, "gave"}, {4, "given"}}},
      verb("go"),
      verb("come"),
      verb("read"),
      {"swim", part_v{{258, 260, 512}}, {{2, "swam"}, {4, "swum"}}},
      verb("run"),
      {"sleep", part_v{{258, 260}}, {{2, "slept"}, {4, "slept"}}},
      {"like", part_v{}, {}},
      {"live", part_v{}, {}},
      {"love", part_v{}, {}},
      {"calculate", part_v{}, {}},
      {"book", part_n{}, {}},
      {"dog", part_n{}, {}},
      {"dog", part_v{}, {}},
      {"bark", part_v{}, {}},
      {"bark", part_n{}, {}},
      {"table", part_n{}, {}},
      {"car", part_n{}, {}},
      {"cake", part_n{}, {}},
      {"apple", part_n{}, {}},
      {"student", part_n{}, {}},
      {"city", part_n{}, {}},
      {"friend", part_n{}, {}},
      {"letter", part_n{}, {}},
      {"kitchen", part_n{}, {}},
      {"time", part_n{}, {}},
      {"order", part_n{}, {}},
      {"red", part_adj{}, {}},
      {"big", part_adj{{512}}, {}},
      {"happy", part_adj{}, {}},
      {"many", part_adj{}, {}},
      {"much", part_adj{}, {}},
      {"slowly", part_adv{}, {}},
      {"quickly", part_adv{}, {}},
      {"yesterday", part_adv{}, {}},
      {"tomorrow", part_adv{}, {}},
      {"there", part_adv{}, {}},
      {"how", part_adv{}, {}},
      {"when", part_adv{}, {}},
      {"where", part_adv{}, {}},
      {"so", part_c{}, {}},  // a conjunction only, as in the default dictionary
      {"the", part_art{"def"}, {}},
      {"a", part_art{"indef"}, {}},
      {"by", part_pre{}, {}},
      {"to", part_pre{}, {}},
      {"on", part_pre{}, {}},
      {"with", part_pre{}, {}},
      {"in", part_pre{}, {}},
      {"of", part_pre{}, {}},
      {"and", part_c{}, {}},
      {"or", part_c{}, {}},
      {"but", part_c{}, {}},
      {"if", part_c{}, {}},
      {"that", part_c{}, {}},
      {"as", part_c{}, {}},
      {"tu", part_pt{}, {}},
      {"who", part_pro{"int"}, {}},
      {"who", part_pro{"rel"}, {}},
      {"what", part_pro{"int"}, {}},
      {"whom", part_pro{"int"}, {}},
      {"any", part_pro{"indef"}, {}},
      {"it", part_pro{"pers"}, {}},
      {"he", part_pro{"pers"}, {}},
      {"him", part_pro{"pers"}, {}},
      {"she", part_pro{"pers"}, {}},
      {"her", part_pro{"pers"}, {}},
      {"you", part_pro{"pers"}, {}},
      {"they", part_pro{"pers"}, {}},
      // the words of the commands
      {"write", part_n{}, {}},
      {"block", part_n{}, {}},
      {"run", part_n{}, {}},
      {"start", part_v{}, {}},
      {"end", part_v{}, {}},
      {"remember", part_v{}, {}},
      {"sentence", part_n{}, {}},
  };
  return w;
}

// Term text with w(Form, Base, Part, N) shortened to Form=Base:N, and a
// passive form number N | 0x8000 written p(N & 0x7fff).
inline std::string show(const std::string& text) {
  static const std::regex w(R"re(w\("([^"]*)","([^"]*)",[a-z]+(?:\([^()]*\))?,(-?\d+)\))re");
  std::string out;
  std::size_t last = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), w); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    out += text.substr(last, m.position() - last);
    out += m[1].str();
    if (m[2].str() != m[1].str()) out += "=" + m[2].str();
    int n = std::stoi(m[3].str());
    out += ":" + (n & 0x8000 ? "p" + std::to_string(n & 0x7fff) : std::to_string(n));
    last = m.position() + m.length();
  }
  return out + text.substr(last);
}

class SentenceTest : public support::PipelineTest {
 public:
  SentenceTest() : PipelineTest(sentence_words()) {
    hooks.pos = 0;
    rel.means_facts = {{"yesterday", "time"}, {"tomorrow", "time"}, {"on", "place"},
                       {"in", "place"},       {"slowly", "manner"}, {"there", "place"}};
  }

  // The sentence term of `text` shortened, or the rejection message.
  std::string parsed(std::string_view text) {
    auto s = parse_sent(text);
    return s ? show(facts::to_text(*s)) : "rejected: " + report.output;
  }
  std::optional<sent> parse_sent(std::string_view text) {
    auto r = support::read_line(f.ctx, text, rel);
    report = std::move(r.report);
    hooks = std::move(r.scan);
    if (!r.tokens) return std::nullopt;
    tokens = std::move(*r.tokens);
    return std::move(r.sent);
  }

  lexicon::ScanFacts hooks;
  RelationFacts rel;
  RecordingReport report;
  lexicon::onetokl tokens;  // of the last text parsed
};

}  // namespace kq::parser::testing
