#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qm::tools {

// One call of connect() found in a source text.
struct ConnectCall {
  std::size_t line = 0;  // 1-based, where the name stands
  std::vector<std::string> arguments;
};

// Every connect( call of the text, with its top-level arguments, leaving out comments, string
// and character literals. Template arguments at the call's own level (qOverload<int, bool>) stay
// one argument.
std::vector<ConnectCall> findConnectCalls(std::string_view source);

// A connection to a function that names no context object: three arguments, the last not a
// SLOT() or SIGNAL() text. Such a connection lives as long as its sender, even after whatever its
// function uses has gone.
bool isContextless(const ConnectCall& call);

// The contextless calls of the text.
std::vector<ConnectCall> findContextlessConnects(std::string_view source);

}  // namespace qm::tools
