#include "services/textlimits.h"

#include "services/applocalizations.h"

namespace qm::services {
namespace {

bool isContinuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

}  // namespace

std::size_t characterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (const char byte : utf8) {
    count += isContinuation(byte) ? 0 : 1;
  }
  return count;
}

bool isOverlongText(std::string_view utf8) {
  // Every character takes one to four bytes, so most texts are decided by their size alone.
  if (utf8.size() <= kMaxTextChars) {
    return false;
  }
  if (utf8.size() > 4 * kMaxTextChars) {
    return true;
  }
  std::size_t count = 0;
  for (const char byte : utf8) {
    count += isContinuation(byte) ? 0 : 1;
    if (count > kMaxTextChars) {
      return true;
    }
  }
  return false;
}

std::string overlongTextMessage(const AppLocalizations& texts, std::string_view field) {
  const std::string name(field);
  return texts.pick("“" + name + "”超过 100,000 个字符",
                    "\"" + name + "\" is longer than 100,000 characters");
}

std::string overlongEntryMessage(const AppLocalizations& texts) {
  return texts.pick("一段文本最多 100,000 个字符，本次输入未插入",
                    "A text can hold at most 100,000 characters; this input was not inserted");
}

}  // namespace qm::services
