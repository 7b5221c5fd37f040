/*
 * Finds connect() calls in C++ text without parsing the language and picks out those that name no
 * context object. A Scanner moves through the text once, passing over comments and literals and
 * counting lines, while findConnectCalls looks for the whole word and hands the same scanner to
 * readArguments, which leaves it behind the closing parenthesis. The choice of contextless calls
 * then rests on the number of arguments and the start of the last one.
 */
#include "tools/connectcheck/connectscan.h"

#include <cctype>

namespace qm::tools {
namespace {

bool isIdentifierChar(char c) {
  // The cast matters: isalnum is undefined for negative values, which bytes of UTF-8 text have
  // where char is signed.
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Walks a source text while telling code from comments and literals.
class Scanner {
 public:
  // Keeps a view only, so the text has to outlive the scanner and its slices.
  explicit Scanner(std::string_view text) : m_text(text) {}

  bool atEnd() const { return m_pos >= m_text.size(); }
  std::size_t pos() const { return m_pos; }
  std::size_t line() const { return m_line; }
  char peek(std::size_t ahead = 0) const {
    // Past the end this gives a null character, so callers can look ahead without checking bounds.
    return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0';
  }

  // Skips a comment or literal starting here; false when code starts here.
  bool skipNonCode() {
    const char c = peek();
    if (c == '/' && peek(1) == '/') {
      while (!atEnd() && peek() != '\n') {
        advance();
      }
      return true;
    }
    if (c == '/' && peek(1) == '*') {
      advance(2);
      while (!atEnd() && !(peek() == '*' && peek(1) == '/')) {
        advance();
      }
      // When the comment is never closed, advance stops at the end of the text.
      advance(2);
      return true;
    }
    if (c == 'R' && peek(1) == '"' &&
        (m_pos == 0 || !isIdentifierChar(m_text[m_pos - 1]) || isStringPrefix(m_pos))) {
      skipRawString();
      return true;
    }
    if (c == '"') {
      skipQuoted('"');
      return true;
    }
    // The hex test also covers 0xAB'CD. In u8'x' a digit stands before the quote too, so the
    // prefix check has to make that one a literal.
    if (c == '\'') {
      // A quote right after a digit separates digits (1'000); otherwise a character literal.
      if (m_pos > 0 && std::isxdigit(static_cast<unsigned char>(m_text[m_pos - 1])) != 0 &&
          !isStringPrefix(m_pos)) {
        advance();
        return true;
      }
      skipQuoted('\'');
      return true;
    }
    return false;
  }

  // Moving only through here keeps the line number right; a jump of m_pos would miss newlines.
  void advance(std::size_t count = 1) {
    for (std::size_t i = 0; i < count && !atEnd(); ++i) {
      if (m_text[m_pos] == '\n') {
        ++m_line;
      }
      ++m_pos;
    }
  }

  std::string_view slice(std::size_t from, std::size_t to) const {
    return m_text.substr(from, to - from);
  }

 private:
  // Whether the literal at pos carries a prefix (u8, u, U, L) that is all the identifier before
  // it.
  bool isStringPrefix(std::size_t pos) const {
    std::size_t start = pos;
    while (start > 0 && isIdentifierChar(m_text[start - 1])) {
      --start;
    }
    const std::string_view prefix = m_text.substr(start, pos - start);
    return prefix == "u8" || prefix == "u" || prefix == "U" || prefix == "L" || prefix == "u8R" ||
           prefix == "uR" || prefix == "UR" || prefix == "LR";
  }

  void skipQuoted(char quote) {
    advance();
    // A newline ends an unclosed literal, so a stray quote costs one line and not the rest of the
    // text. A backslash takes the next character with it, so \" doesn't end the string.
    while (!atEnd() && peek() != quote && peek() != '\n') {
      if (peek() == '\\') {
        advance();
      }
      advance();
    }
    advance();
  }

  void skipRawString() {
    advance(2);
    std::string delimiter;
    while (!atEnd() && peek() != '(') {
      delimiter += peek();
      advance();
    }
    // For R"x(a)x" the delimiter is x and the search is for )x", so a bare )" inside the text
    // doesn't end it.
    const std::string closing = ")" + delimiter + "\"";
    while (!atEnd() && m_text.substr(m_pos, closing.size()) != closing) {
      advance();
    }
    advance(closing.size());
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
  std::size_t m_line = 1;
};

std::string trimmed(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])) != 0) {
    ++begin;
  }
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])) != 0) {
    --end;
  }
  return std::string(text.substr(begin, end - begin));
}

// Reads the arguments of the call whose "(" is at the scanner's position.
std::vector<std::string> readArguments(Scanner& scanner) {
  std::vector<std::string> arguments;
  scanner.advance();  // (
  // One depth serves all three bracket kinds. Angle brackets are counted apart, and only at depth
  // 0.
  int depth = 0;
  int angles = 0;
  std::size_t start = scanner.pos();
  while (!scanner.atEnd()) {
    // Skipped text still belongs to the argument, which is sliced from the source; only its commas
    // and brackets don't count.
    if (scanner.skipNonCode()) {
      continue;
    }
    const char c = scanner.peek();
    if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      if (depth == 0 && c == ')') {
        const std::string last = trimmed(scanner.slice(start, scanner.pos()));
        // Keeps connect() at no arguments instead of a single empty one.
        if (!last.empty() || !arguments.empty()) {
          arguments.push_back(last);
        }
        scanner.advance();
        return arguments;
      }
      --depth;
    } else if (depth == 0 && c == '-' && scanner.peek(1) == '>') {
      // Taken as a pair so that its ">" is not counted as the end of a template list.
      scanner.advance(2);
      continue;
    } else if (depth == 0 && c == '<' && scanner.pos() > 0) {
      // In QOverload<int, bool>::of(&S::v) the count is 1 at the comma, which therefore doesn't
      // split.
      ++angles;
    } else if (depth == 0 && c == '>' && angles > 0) {
      --angles;
    } else if (depth == 0 && angles == 0 && c == ',') {
      arguments.push_back(trimmed(scanner.slice(start, scanner.pos())));
      scanner.advance();
      start = scanner.pos();
      continue;
    }
    scanner.advance();
  }
  // Reached when the text ends before the call closes; the argument being read is left out.
  return arguments;
}

// "::connect" with nothing before the "::" names the socket call of the C library.
bool isGlobalName(std::string_view source, std::size_t at) {
  std::size_t i = at;
  while (i > 0 && std::isspace(static_cast<unsigned char>(source[i - 1])) != 0) {
    --i;
  }
  if (i < 2 || source.substr(i - 2, 2) != "::") {
    return false;
  }
  i -= 2;
  while (i > 0 && std::isspace(static_cast<unsigned char>(source[i - 1])) != 0) {
    --i;
  }
  // In "QObject ::connect" the walk back meets a letter, and in Foo<T>::connect a ">", so both are
  // qualified names. In "(::connect" it meets a parenthesis, which makes the name global.
  return i == 0 || (!isIdentifierChar(source[i - 1]) && source[i - 1] != '>');
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::vector<ConnectCall> findConnectCalls(std::string_view source) {
  std::vector<ConnectCall> calls;
  Scanner scanner(source);
  constexpr std::string_view name = "connect";
  while (!scanner.atEnd()) {
    if (scanner.skipNonCode()) {
      continue;
    }
    const std::size_t at = scanner.pos();
    if (!isIdentifierChar(scanner.peek())) {
      scanner.advance();
      continue;
    }
    // Takes the whole word, so reconnect and disconnect don't match.
    std::size_t end = at;
    while (end < source.size() && isIdentifierChar(source[end])) {
      ++end;
    }
    // Saved before the scanner moves on, since the arguments may span several lines.
    const std::size_t line = scanner.line();
    const std::string_view word = source.substr(at, end - at);
    scanner.advance(end - at);
    if (word != name || isGlobalName(source, at)) {
      continue;
    }
    while (!scanner.atEnd() && std::isspace(static_cast<unsigned char>(scanner.peek())) != 0) {
      scanner.advance();
    }
    // The name alone, as in &QObject::connect, is not a call.
    if (scanner.peek() != '(') {
      continue;
    }
    calls.push_back(ConnectCall{.line = line, .arguments = readArguments(scanner)});
  }
  return calls;
}

bool isContextless(const ConnectCall& call) {
  // Sender, signal and function make three; a receiver or context object makes a fourth.
  if (call.arguments.size() != 3) {
    return false;
  }
  const std::string& last = call.arguments[2];
  // With a SLOT() text the three-argument form connects to the calling object itself, so a
  // receiver exists.
  return !startsWith(last, "SLOT(") && !startsWith(last, "SIGNAL(");
}

std::vector<ConnectCall> findContextlessConnects(std::string_view source) {
  std::vector<ConnectCall> out;
  for (auto& call : findConnectCalls(source)) {
    if (isContextless(call)) {
      out.push_back(std::move(call));
    }
  }
  return out;
}

}  // namespace qm::tools
