// kqtool dump FILE: each line of FILE scanned and parsed as one sentence, as
// the sentence catalogue of the parser's tests reads its texts, and printed
// as two lines: the line itself, then, indented by two spaces, its sentence
// term in term text with every dictionary word shortened to Form:N
// (Form=Base:N when the base differs, the passive mark as "p" + N), or
// "rejected: " and the scanner's or the parser's message. A run-time error
// prints its text on standard error. The exit code is 1 when FILE cannot be
// read.
//
// The dictionary is opened as `kqtool parse` opens it: "alphab.dic",
// "fdic.prt" and "fdic.dic" of the current folder.

#include <fstream>
#include <iostream>
#include <regex>
#include <string>

#include "kqtool.h"
#include "platform/facts/text_codec.h"
#include "platform/text/run_error.h"
#include "session.h"

namespace {

// Term text with w(Form, Base, Part, N) shortened to Form=Base:N, and a
// passive form number N | 0x8000 written pN.
std::string shortened(const std::string& text) {
  static const std::regex w(R"re(w\("([^"]*)","([^"]*)",[a-z]+(?:\([^()]*\))?,(-?\d+)\))re");
  std::string out;
  std::size_t last = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), w); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    out += text.substr(last, m.position() - last);
    out += m[1].str();
    if (m[2].str() != m[1].str()) out += "=" + m[2].str();
    const int n = std::stoi(m[3].str());
    out += ":" + (n & 0x8000 ? "p" + std::to_string(n & 0x7fff) : std::to_string(n));
    last = m.position() + m.length();
  }
  return out + text.substr(last);
}

int run_dump(const kq::tool::Args& args, std::ostream& out) {
  if (args.size() != 1) return kq::tool::kUsage;
  std::ifstream in(args[0], std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << args[0] << "\n";
    return 1;
  }
  kq::tool::DicSession dic;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out << line << "\n  ";
    try {
      const auto tokens = dic.scan(line);
      if (!tokens) {
        out << "rejected: " << dic.messages() << "\n";
        continue;
      }
      std::string why;
      const auto s = dic.parse(*tokens, why);
      out << (s ? shortened(kq::facts::to_text(*s)) : "rejected: " + why) << "\n";
    } catch (const kq::RunError& e) {
      out << "\n";
      std::cerr << e.what() << "\n";
    }
  }
  dic.close();
  return 0;
}

KQTOOL_COMMAND(dump, "dump FILE", run_dump);

}  // namespace
