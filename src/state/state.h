#pragma once
// State: the tables of the shared state, one member of kq::Context.
//
// `main_facts`, `dbcfg_facts` and `tml_facts` belong to this folder.
// `currec_facts`, `screencfg_facts` and `convdic_facts` are declared here in
// the least form the shared utilities need; their owners (the record
// database, the application shell, the import) extend them.

#include <optional>
#include <string>

#include "state/convdic_facts.h"
#include "state/currec_facts.h"
#include "state/dbcfg_facts.h"
#include "state/fieldsyn_facts.h"
#include "state/main_facts.h"
#include "state/peer_work.h"
#include "state/screencfg_facts.h"
#include "state/tml_facts.h"

namespace kq::state {

// The settings file as last read or written (state/settings.h): its name
// and bytes (none: no file there); `known` once read, `stale` after a read
// that failed.
struct CfgSeen {
  std::string file;
  std::optional<std::string> bytes;
  bool known = false;
  bool stale = false;
};

struct State {
  main_facts main;
  dbcfg_facts dbcfg;
  tml_facts tml;
  currec_facts currec;
  screencfg_facts screencfg;
  convdic_facts convdic;
  fieldsyn_facts fieldsyn;
  CfgSeen cfg_seen;
  PeerWork peer_work;  // the running text from the peer (state/peer_work.h)
};

}  // namespace kq::state
