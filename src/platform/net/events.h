#pragma once
// The events and options of the message layer, declared to the term
// mechanism so that an event prints in term text: e_connect(3),
// e_readstr("ab"), e_close(msglay_incoming),
// e_error(msglay_erreventconnect(111)).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/facts/describe.h"

namespace kq::net {

// ---- close kinds -----------------------------------------------------------
struct msglay_incoming {  // the peer closed
  KQ_TERM(msglay_incoming, "msglay_incoming");
};
struct msglay_self {  // closed by this side
  KQ_TERM(msglay_self, "msglay_self");
};
struct msglay_error {
  std::int32_t code = 0;
  std::int32_t detail = 0;
  KQ_TERM(msglay_error, "msglay_error", code, detail);
};
struct CloseKind : facts::Variant<msglay_incoming, msglay_self, msglay_error> {
  using Variant::Variant;
};

// ---- error kinds -----------------------------------------------------------
struct msglay_erreventconnect {  // the connection failed with a socket error
  std::int32_t code = 0;
  KQ_TERM(msglay_erreventconnect, "msglay_erreventconnect", code);
};
struct msglay_errevconnect {  // the host name could not be resolved
  KQ_TERM(msglay_errevconnect, "msglay_errevconnect");
};
struct msglay_errevaccept {
  KQ_TERM(msglay_errevaccept, "msglay_errevaccept");
};
struct msglay_errevwrite {
  KQ_TERM(msglay_errevwrite, "msglay_errevwrite");
};
struct msglay_errevread {
  KQ_TERM(msglay_errevread, "msglay_errevread");
};
struct msglay_errevreadpacked {  // a packed frame's marker did not match
  KQ_TERM(msglay_errevreadpacked, "msglay_errevreadpacked");
};
struct msglay_errevreadlong {  // a frame over kMaxFrame bytes
  KQ_TERM(msglay_errevreadlong, "msglay_errevreadlong");
};
struct msglay_errevlimit {  // a connection accepted past the limits, closed at once
  KQ_TERM(msglay_errevlimit, "msglay_errevlimit");
};
struct msglay_errevtimeout {  // no whole text within Limits::incomplete_ms, closed
  KQ_TERM(msglay_errevtimeout, "msglay_errevtimeout");
};
struct ErrorKind
    : facts::Variant<msglay_erreventconnect, msglay_errevconnect, msglay_errevaccept,
                     msglay_errevwrite, msglay_errevread, msglay_errevreadpacked,
                     msglay_errevreadlong, msglay_errevlimit, msglay_errevtimeout> {
  using Variant::Variant;
};

// ---- events ------------------------------------------------------------------
struct e_connect {  // client: connected; listener: `session` was accepted
  std::uint32_t session = 0;
  KQ_TERM(e_connect, "e_connect", session);
};
struct e_readbin {
  facts::Binary data;
  KQ_TERM(e_readbin, "e_readbin", data);
};
struct e_readstr {
  std::string text;
  KQ_TERM(e_readstr, "e_readstr", text);
};
struct e_close {
  CloseKind kind;
  KQ_TERM(e_close, "e_close", kind);
};
struct e_error {
  ErrorKind kind;
  KQ_TERM(e_error, "e_error", kind);
};
struct e_notify {
  std::int32_t value = 0;
  KQ_TERM(e_notify, "e_notify", value);
};
struct msglay_event
    : facts::Variant<e_connect, e_readbin, e_readstr, e_close, e_error, e_notify> {
  using Variant::Variant;
};

// ---- options -----------------------------------------------------------------
enum class ProcessEvents { manual, automatic };
KQ_ENUM_NAMES(ProcessEvents, "manual", "automatic");
enum class SendStr { packed, unpacked, nullterminated };
KQ_ENUM_NAMES(SendStr, "packed", "unpacked", "nullterminated");
enum class SendBin { packed, unpacked };
KQ_ENUM_NAMES(SendBin, "packed", "unpacked");
enum class Receive { packed_str, unpacked_str, untilnull_str, packed_bin, unpacked_bin };
KQ_ENUM_NAMES(Receive, "packed_str", "unpacked_str", "untilnull_str", "packed_bin",
              "unpacked_bin");

struct msglay_sndbuf {
  std::int32_t bytes = 0;
  KQ_TERM(msglay_sndbuf, "msglay_sndbuf", bytes);
};
struct msglay_rcvbuf {
  std::int32_t bytes = 0;
  KQ_TERM(msglay_rcvbuf, "msglay_rcvbuf", bytes);
};
struct msglay_vpiprocessevents {
  ProcessEvents mode = ProcessEvents::manual;
  KQ_TERM(msglay_vpiprocessevents, "msglay_vpiprocessevents", mode);
};
struct msglay_sndstr {
  SendStr framing = SendStr::unpacked;
  KQ_TERM(msglay_sndstr, "msglay_sndstr", framing);
};
struct msglay_sndbin {
  SendBin framing = SendBin::unpacked;
  KQ_TERM(msglay_sndbin, "msglay_sndbin", framing);
};
struct msglay_rcv {
  Receive kind = Receive::unpacked_str;
  KQ_TERM(msglay_rcv, "msglay_rcv", kind);
};
struct msglay_sndnotify {
  std::int32_t value = 0;
  KQ_TERM(msglay_sndnotify, "msglay_sndnotify", value);
};
struct msglay_option
    : facts::Variant<msglay_sndbuf, msglay_rcvbuf, msglay_vpiprocessevents, msglay_sndstr,
                     msglay_sndbin, msglay_rcv, msglay_sndnotify> {
  using Variant::Variant;
};
using msglay_optlist = std::vector<msglay_option>;

}  // namespace kq::net
