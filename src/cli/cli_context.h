#pragma once
// What a lantaro-cli command gets: the run directory, its output streams (UTF-8 text) and the
// session it reads the library through.
// Commands return the process exit code: 0 success, 1 a refusal or failure the user must know
// of (its message on err), 2 arguments that are off.

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/messages.h"
#include "engine/common/run_directory.h"
#include "engine/session/session.h"

namespace lantaro {

struct CliContext {
  RunDirectory run_directory;
  std::ostream& out;
  std::ostream& err;
  std::istream* in = nullptr;          // for questions; none in batch use
  std::unique_ptr<Session> session{};  // made by library_session()
};

// The command's one reading of the library, made at the first call. Every command that reads the
// library takes it from here, so that the program can tell afterwards, in one place, of folders
// the reading could not list.
inline Session& library_session(CliContext& context) {
  if (!context.session) context.session = std::make_unique<Session>(context.run_directory);
  return *context.session;
}

using CliCommand = int (*)(const std::vector<std::string>& args, CliContext& context);

// Says what is off with the arguments; the exit code for it.
inline int bad_arguments(CliContext& context, std::string_view what) {
  context.err << what << "\n";
  return 2;
}

// Says why the command was refused or failed; the exit code for it.
inline int refuse(CliContext& context, Message message) {
  context.err << message_text(message) << "\n";
  return 1;
}
// The same with the refusal's whole text (one that says more than its message, UTF-8).
inline int refuse(CliContext& context, std::string_view text) {
  context.err << text << "\n";
  return 1;
}

}  // namespace lantaro
