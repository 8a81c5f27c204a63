#include "state/store_notes.h"

namespace kq::state {

std::string damaged_note(const std::string& file) {
  return "The file " + file +
         " is damaged: nothing more is written to it, and what can be read is still read. "
         "Restore a copy of it.";
}

std::string made_new_note(std::string_view kind, const std::string& file) {
  const auto slash = file.find_last_of('/');
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  return "The " + std::string(kind) + " " + name + " was empty: a new one was made.";
}

void report_damage_to(termdb::Engine& db, ui::Ui& ui) {
  db.set_damage_report([&ui](const std::string& file) { ui.write("\n" + damaged_note(file)); });
}

}  // namespace kq::state
