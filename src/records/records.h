#pragma once
// The record database core, one header per part:
//   record_terms.h   the record term, object blocks, reference texts,
//                    get_db_format, get_prop_type
//   records_state.h  Records (the Context member), RecordWindows, Abandon
//   file.h           the ".dba" file, its trees, the scratch database
//   store.h          get_rec, add_rec, update_rec, delete_rec, record walks
//   current.h        the current record: getters, read_value, undo copy,
//                    description text
//   descr.h          parse_descr
//   templates.h      templates and templ_match
//   dics.h           field dictionaries and gen_dics
//   match.h          template matching
//   marks.h          marks, selection and sorting order
//   doubles.h        the duplicate check and the import log
//   check.h          the consistency check
//   search.h         search by template, stepping, browse keys
//   screen.h         RecordScreen and the exchange with the dialogs
//   browse_dialog.h  the Browse dialog's logic
//   record_dialogs.h the Add and Template dialogs' logic, the shared rules
//   object_windows.h the record windows and the shell's maker of them
//   picker.h         the Dictionary picker's logic
//   display.h        browse/show for the built-ins, pictures, the graphics
//                    text of a record, record links

#include "records/browse_dialog.h"
#include "records/check.h"
#include "records/current.h"
#include "records/descr.h"
#include "records/display.h"
#include "records/dics.h"
#include "records/doubles.h"
#include "records/file.h"
#include "records/marks.h"
#include "records/match.h"
#include "records/record_terms.h"
#include "records/object_windows.h"
#include "records/picker.h"
#include "records/record_dialogs.h"
#include "records/records_state.h"
#include "records/screen.h"
#include "records/search.h"
#include "records/store.h"
#include "records/templates.h"
