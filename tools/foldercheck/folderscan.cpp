#include "tools/foldercheck/folderscan.h"

#include <array>
#include <cctype>

namespace qm::tools {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool isIdentifierChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The floors bottom up, ten apart so that test support fits between two of them. A folder
// includes folders of lower floors and its own, none of another folder of its floor: a page
// folder includes pages/common and pages/tasks, beneath every page, and its own folder only.
struct Floor {
  std::string_view folder;
  int level;
};

constexpr std::array kFloors{
    Floor{"model", 0},         Floor{"data", 10},           Floor{"state", 10},
    Floor{"infer", 10},        Floor{"services", 20},       Floor{"engine", 30},
    Floor{"exchange", 40},     Floor{"pages/common", 50},   Floor{"pages/tasks", 55},
    Floor{"pages/day", 60},    Floor{"pages/plans", 60},    Floor{"pages/progress", 60},
    Floor{"pages/search", 60}, Floor{"pages/settings", 60}, Floor{"app/qt", 70},
    Floor{"app/shell", 80},    Floor{"app/main", 90},       Floor{"tools", 100},
    Floor{"bench", 100},
};
constexpr int kSideBySideFloor = 10;  // data, state, infer
constexpr int kPageFloor = 60;        // day, plans, progress, search, settings
constexpr int kShellFloor = 80;
constexpr int kAppMainFloor = 90;
constexpr int kTopFloor = 100;
constexpr int kCoreTopFloor = 40;

std::optional<int> sourceFloor(std::string_view folder) {
  for (const auto& floor : kFloors) {
    if (floor.folder == folder) {
      return floor.level;
    }
  }
  return std::nullopt;
}

// What a folder is, for the rules.
struct Place {
  std::string folder;
  std::string mirrors;  // the source folder a test folder tests; the folder itself otherwise
  int floor = 0;
  bool core = false;        // links no Qt
  bool test = false;        // under tests/
  bool qtSideTest = false;  // a page, app or scenario test: may use tests/pages/common
};

std::optional<Place> placeOf(std::string_view path) {
  Place place;
  place.folder = folderOf(path);
  if (place.folder.empty()) {
    return std::nullopt;
  }
  const std::string_view folder = place.folder;
  if (!startsWith(folder, "tests")) {
    const auto floor = sourceFloor(folder);
    if (!floor) {
      return std::nullopt;
    }
    place.mirrors = place.folder;
    place.floor = *floor;
    place.core = *floor <= kCoreTopFloor;
    return place;
  }
  place.test = true;
  if (folder == "tests") {
    place.floor = kTopFloor;
    return place;
  }
  const std::string_view tested = folder.substr(6);
  if (tested == "support") {
    // Core test code, shared by every test folder: the fakes and the database fixtures.
    place.floor = kCoreTopFloor + 5;
    place.core = true;
  } else if (tested == "fuzz") {
    place.mirrors = "exchange";
    place.floor = kCoreTopFloor;
    place.core = true;
  } else if (tested == "scenarios") {
    place.mirrors = "app/main";
    place.floor = kAppMainFloor;
    place.qtSideTest = true;
  } else if (const auto floor = sourceFloor(tested)) {
    place.mirrors = std::string(tested);
    place.floor = *floor;
    place.core = *floor <= kCoreTopFloor;
    place.qtSideTest = !place.core && tested != "tools";
    // The page and shell tests mount what they test in the program's window and route table, so
    // they stand on the composition root's floor; tests/pages/common stays beneath every page.
    if (*floor == kPageFloor || *floor == kShellFloor) {
      place.floor = kAppMainFloor;
    }
  } else {
    return std::nullopt;
  }
  return place;
}

bool isQtHeader(const IncludeDirective& include) {
  const std::string_view target = include.target;
  if (target.empty()) {
    return false;
  }
  if (target.front() == 'Q' || startsWith(target, "qt")) {
    return true;
  }
  // Qt's lower-case headers (qglobal.h); no standard header starts with q and ends in .h.
  return include.angled && target.front() == 'q' && endsWith(target, ".h");
}

bool allowedFixture(const Place& from, std::string_view fixtureFolder) {
  if (fixtureFolder == "tests/support") {
    return true;
  }
  if (fixtureFolder == "tests/pages/common") {
    return from.qtSideTest || from.folder == "tests/pages/common" || from.folder == "tools" ||
           from.folder == "bench";
  }
  return from.test && fixtureFolder == from.folder;
}

}  // namespace

std::vector<IncludeDirective> findIncludes(std::string_view source) {
  std::vector<IncludeDirective> includes;
  bool inBlockComment = false;
  std::string rawEnd;  // the )delim" that ends the raw string the scan is in
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start <= source.size()) {
    auto end = source.find('\n', start);
    if (end == std::string_view::npos) {
      end = source.size();
    }
    const std::string_view line = source.substr(start, end - start);
    ++lineNumber;
    start = end + 1;

    if (!inBlockComment && rawEnd.empty()) {
      std::size_t i = line.find_first_not_of(" \t");
      if (i != std::string_view::npos && line[i] == '#') {
        i = line.find_first_not_of(" \t", i + 1);
        if (i != std::string_view::npos && startsWith(line.substr(i), "include")) {
          i = line.find_first_not_of(" \t", i + 7);
          if (i != std::string_view::npos && (line[i] == '"' || line[i] == '<')) {
            const char close = line[i] == '"' ? '"' : '>';
            const auto stop = line.find(close, i + 1);
            if (stop != std::string_view::npos) {
              includes.push_back(
                  {lineNumber, std::string(line.substr(i + 1, stop - i - 1)), close == '>'});
            }
          }
          continue;
        }
      }
    }

    // Follow comments and literals to know whether the next line starts in code.
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (!rawEnd.empty()) {
        const auto stop = line.find(rawEnd, i);
        if (stop == std::string_view::npos) {
          break;
        }
        i = stop + rawEnd.size() - 1;
        rawEnd.clear();
      } else if (inBlockComment) {
        const auto stop = line.find("*/", i);
        if (stop == std::string_view::npos) {
          break;
        }
        i = stop + 1;
        inBlockComment = false;
      } else if (startsWith(line.substr(i), "//")) {
        break;
      } else if (startsWith(line.substr(i), "/*")) {
        inBlockComment = true;
        ++i;
      } else if (line[i] == 'R' && i + 1 < line.size() && line[i + 1] == '"' &&
                 (i == 0 || !isIdentifierChar(line[i - 1]) || line[i - 1] == '8' ||
                  line[i - 1] == 'u' || line[i - 1] == 'U' || line[i - 1] == 'L')) {
        const auto open = line.find('(', i + 2);
        if (open == std::string_view::npos) {
          break;
        }
        rawEnd = ")" + std::string(line.substr(i + 2, open - i - 2)) + "\"";
        i = open;
      } else if (line[i] == '"' ||
                 (line[i] == '\'' && (i == 0 || !isIdentifierChar(line[i - 1])))) {
        // A literal ends on its line; a quote after a digit or letter separates digits (1'000).
        const char quote = line[i];
        for (++i; i < line.size() && line[i] != quote; ++i) {
          if (line[i] == '\\') {
            ++i;
          }
        }
      }
    }
  }
  return includes;
}

std::string folderOf(std::string_view path) {
  while (startsWith(path, "./")) {
    path.remove_prefix(2);
  }
  auto component = [&](std::size_t index) -> std::string_view {
    std::string_view rest = path;
    for (std::size_t i = 0; i < index; ++i) {
      const auto slash = rest.find('/');
      if (slash == std::string_view::npos) {
        return {};
      }
      rest.remove_prefix(slash + 1);
    }
    const auto slash = rest.find('/');
    // The last component is the file's name, not a folder.
    return slash == std::string_view::npos ? std::string_view{} : rest.substr(0, slash);
  };
  const std::string_view first = component(0);
  if (first.empty()) {
    return {};
  }
  if (first == "pages" || first == "app") {
    const std::string_view second = component(1);
    return second.empty() ? std::string{} : std::string(first) + "/" + std::string(second);
  }
  if (first != "tests") {
    return std::string(first);
  }
  const std::string_view second = component(1);
  if (second.empty()) {
    return "tests";
  }
  if (second == "pages" || second == "app") {
    const std::string_view third = component(2);
    return third.empty() ? std::string{}
                         : "tests/" + std::string(second) + "/" + std::string(third);
  }
  return "tests/" + std::string(second);
}

std::optional<FolderRule> brokenRule(std::string_view file, const IncludeDirective& include) {
  const auto from = placeOf(file);
  if (!from) {
    return std::nullopt;
  }
  if (isQtHeader(include)) {
    return from->core ? std::optional(FolderRule::CoreIncludesQt) : std::nullopt;
  }
  if (include.angled) {
    return std::nullopt;
  }
  const std::string toFolder = folderOf(include.target);
  if (startsWith(toFolder, "tests")) {
    if (!from->test && from->folder != "tools" && from->folder != "bench") {
      return FolderRule::SourceIncludesTests;
    }
    if (!allowedFixture(*from, toFolder)) {
      return FolderRule::TestIncludesFixture;
    }
    return std::nullopt;
  }
  const auto toFloor = sourceFloor(toFolder);
  if (!toFloor) {
    return std::nullopt;
  }
  if (from->core && *toFloor > kCoreTopFloor) {
    return FolderRule::CoreIncludesQtSide;
  }
  const std::string_view fromFolder = from->mirrors;
  if (toFolder == "data" && (startsWith(fromFolder, "pages/") || fromFolder == "app/shell") &&
      !from->test) {
    return FolderRule::PageIncludesData;
  }
  // The composition root starts the built-in service through the engine's client too.
  if (toFolder == "infer" && (startsWith(fromFolder, "pages/") || startsWith(fromFolder, "app/")) &&
      !from->test) {
    return FolderRule::QtSideIncludesInfer;
  }
  if (*toFloor > from->floor) {
    return FolderRule::HigherFloor;
  }
  // Only the floors of several folders can break this; a test folder standing on the
  // composition root's floor is not side by side with what it tests.
  if (*toFloor == from->floor && toFolder != fromFolder && !fromFolder.empty() &&
      (*toFloor == kSideBySideFloor || *toFloor == kPageFloor || *toFloor == kTopFloor)) {
    return FolderRule::SideBySide;
  }
  return std::nullopt;
}

std::vector<FolderViolation> checkSource(std::string_view file, std::string_view source) {
  std::vector<FolderViolation> violations;
  const auto from = folderOf(file);
  for (const auto& include : findIncludes(source)) {
    if (const auto rule = brokenRule(file, include)) {
      violations.push_back(
          {include.line, include.target, include.angled, *rule, from, folderOf(include.target)});
    }
  }
  return violations;
}

std::string_view ruleText(FolderRule rule) {
  switch (rule) {
    case FolderRule::CoreIncludesQt:
      return "the core (model, data, state, infer, services, engine, exchange, tests/support) "
             "includes no Qt header";
    case FolderRule::CoreIncludesQtSide:
      return "the core includes nothing from app/, pages/ or tools/";
    case FolderRule::PageIncludesData:
      return "pages/ and app/shell include no data/ header: they go through the engine";
    case FolderRule::QtSideIncludesInfer:
      return "pages/ and app/ include no infer/ header: they ask the engine";
    case FolderRule::SourceIncludesTests:
      return "only tests, tools and benchmarks include test code";
    case FolderRule::TestIncludesFixture:
      return "a test folder includes no other test folder's fixtures but tests/support and (page "
             "and app tests) tests/pages/common";
    case FolderRule::HigherFloor:
      return "a folder includes nothing from a higher floor";
    case FolderRule::SideBySide:
      return "folders of one floor include none of each other (a page folder includes "
             "pages/common, pages/tasks and its own folder only)";
  }
  return "unknown rule";
}

std::string describe(std::string_view file, const FolderViolation& violation) {
  const std::string include =
      violation.angled ? "<" + violation.include + ">" : "\"" + violation.include + "\"";
  const std::string to = violation.rule == FolderRule::CoreIncludesQt ? "Qt" : violation.to;
  return std::string(file) + ":" + std::to_string(violation.line) + ": #include " + include + ": " +
         std::string(ruleText(violation.rule)) + " (" + violation.from + " -> " + to + ")";
}

}  // namespace qm::tools
