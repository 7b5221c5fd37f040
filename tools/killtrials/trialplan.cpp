/*
 * Gives rows fixed identities and contents, so a later process can recognise them without being
 * told what was written.
 */
#include "tools/killtrials/trialplan.h"

#include <charconv>

namespace qm::tools::trial {

model::UuidBytes rowUuid(char kind, int index) {
  std::vector<std::uint8_t> bytes(16, 0);
  bytes[0] = 0x7a;
  bytes[1] = static_cast<std::uint8_t>(kind);
  // The index fills the last two bytes, high byte first: 299 gives 1 and 43. Indexes from 65536 on
  // would repeat earlier uuids.
  bytes[14] = static_cast<std::uint8_t>(index >> 8);
  bytes[15] = static_cast<std::uint8_t>(index & 0xff);
  return model::UuidBytes(bytes);
}

std::vector<model::UuidBytes> groupUuids() {
  std::vector<model::UuidBytes> out;
  for (int i = 0; i < kGroupSize; ++i) {
    out.push_back(rowUuid('t', i));
  }
  return out;
}

std::string importContent(std::int64_t k, int index) {
  // Long enough that an import writes a few hundred kilobytes.
  return "import " + std::to_string(k) + ": task " + std::to_string(index) + " " +
         std::string(400, 'x');
}

std::int64_t importNumberOf(const std::string& content) {
  constexpr std::string_view prefix = "import ";
  if (!content.starts_with(prefix)) {
    return -1;
  }
  std::int64_t k = -1;
  const char* begin = content.data() + prefix.size();
  const auto [end, error] = std::from_chars(begin, content.data() + content.size(), k);
  // "import 7: task 0" gives 7. The colon is required, so a number cut short, as in "import 7",
  // gives -1; there end points at the string's terminating null, which may be read.
  return error == std::errc() && end != begin && *end == ':' ? k : -1;
}

}  // namespace qm::tools::trial
