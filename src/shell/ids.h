#pragma once
// Command ids of the task window's menu (10097), the editor menu (10072),
// the toolbar and the accelerators (9001).

namespace kq::shell::id {

// Task window.
inline constexpr int dialogue = 10098, new_database = 10074, open_database = 10075,
                     save_database_as = 10079, change_work_dir = 10099, connect = 10100,
                     disconnect = 10101, exit = 10080;
inline constexpr int add_record = 10103, search_edit = 10104, notebook = 10106,
                     erase_kb = 10107, load_kb = 10108, save_kb = 10109, load_sem = 10110,
                     save_sem = 10111, word_forms = 10113, directories = 10114,
                     load_dic = 10115, save_dic = 10116;
inline constexpr int thesaurus = 10118, export_ascii = 10120, with_text = 10121,
                     without_text = 10122, table_format = 10123, bibliography = 10124,
                     import = 10125, export_records = 10126;
inline constexpr int editor = 10128, mark_selected = 10129, mark_all = 10130,
                     unmark_all = 10131, gen_dics = 10132;
inline constexpr int simplified_start = 10134, indexing = 10135, import_settings = 10136,
                     report_settings = 10137, remember_windows = 10138, list_separator = 10139,
                     file_io = 10140, interrupts = 10141, unpacked = 10143, packed = 10144,
                     nullterminated = 10145;
inline constexpr int contents = 10146, local = 10147, about = 10148;

// Editor windows (New, Open, Save As and Exit share the task window's ids).
inline constexpr int ed_new = 10074, ed_open = 10075, ed_open_as = 10076, ed_close = 10077,
                     ed_save = 10078, ed_save_as = 10079, ed_exit = 10080, ed_undo = 10082,
                     ed_redo = 10083, ed_cut = 10084, ed_copy = 10085, ed_paste = 10086,
                     ed_delete = 10087, ed_search = 10088, ed_search_again = 10089,
                     ed_replace = 10090, ed_goto_line = 10091, ed_goto_pos = 10092,
                     ed_font = 10094, ed_options = 10095, ed_help = 10096;

// The editor control's own context menu.
inline constexpr int ctl_first = 9060, ctl_last = 9085;

// The help line's text field.
inline constexpr int help_line = 10168;

}  // namespace kq::shell::id
